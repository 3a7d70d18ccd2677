#pragma once

#include "contactcsvwriter.h"

#include <QHash>

#include <vector>

// The generic contact CSV: one column per member, repeated numbered column groups for the
// list-valued members, as many groups as the longest such list among the contacts.
class Data2CSV : public ContactCsvWriter
{
public:
    Data2CSV(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    ~Data2CSV() override;

    // The first group name, in ascending order, that maps to the id; empty when none does.
    QString groupName(qint64 id);

    // What an expanded header names: its entry number (0 for none) and its sub-field, as a
    // place in the layout's list of sub-field words (-1 for none).
    struct HeaderParts {
        int entry = 0;
        int field = -1;
    };
    // Read once per export for the running export's own columns, so no cell parses its header.
    const HeaderParts &headerParts(const QString &header)
    {
        if (m_column >= 0 && m_column < m_headerParts.size()
            && size_t(m_column) < m_columns.size() && &header == m_columns[size_t(m_column)].header)
            return m_headerParts.at(m_column);
        m_otherParts = partsOf(header);
        return m_otherParts;
    }
    // The contact's group ids in ascending order, sorted once per contact.
    const std::vector<qint64> &sortedGroupIds(const IosContact *contact);

protected:
    QStringList headerList() override;
    void writeRow(TextSink &out, const IosContact *contact) override;

private:
    static HeaderParts partsOf(const QString &header);

    static ColumnWriterMap s_columnWriters;
    QHash<qint64, QString> m_groupNames;
    bool m_groupNamesBuilt = false;
    QVector<HeaderParts> m_headerParts;
    HeaderParts m_otherParts;
    // The column of the row being written; -1 between rows.
    int m_column = -1;
    const IosContact *m_groupContact = nullptr;
    std::vector<qint64> m_groupIds;
};
