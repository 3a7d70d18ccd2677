#pragma once

#include "contactcsvwriter.h"

#include <QHash>

// The generic contact CSV: one column per member, repeated numbered column groups for the
// list-valued members, as many groups as the longest such list among the contacts.
class Data2CSV : public ContactCsvWriter
{
public:
    Data2CSV(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    ~Data2CSV() override;

    // The first group name, in ascending order, that maps to the id; empty when none does.
    QString groupName(qint64 id);

protected:
    QStringList headerList() override;
    void writeRow(TextSink &out, const IosContact *contact) override;

private:
    static ColumnWriterMap s_columnWriters;
    QHash<qint64, QString> m_groupNames;
    bool m_groupNamesBuilt = false;
};
