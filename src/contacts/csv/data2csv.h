#pragma once

#include "contactcsvwriter.h"

#include <QHash>

#include <vector>

// What the generic layout's group columns take from a contact, once per contact.
struct GenericPicks {
    // The contact's group ids in ascending order.
    std::vector<qint64> groupIds;
    // The first group name, in ascending order, of each id of the group map.
    const QHash<qint64, QString> *groupNames = nullptr;
};

// The generic contact CSV: one column per member, repeated numbered column groups for the
// list-valued members, as many groups as the longest such list among the contacts.
class Data2CSV : public CsvLayout<GenericPicks>
{
public:
    Data2CSV(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    ~Data2CSV() override;

protected:
    QStringList headerList() override;
    CsvHeader headerOf(const QString &text) const override;
    void pick(const IosContact &contact, GenericPicks &picks) override;
    void writeRow(TextSink &out, const IosContact &contact) override;

private:
    QHash<qint64, QString> m_groupNames;
};
