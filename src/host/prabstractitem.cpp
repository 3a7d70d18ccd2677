/*
 * Keeps a record's typed sort values as a list of column and value pairs in ascending column
 * order, so that both the lookup and the insert find their place by binary search.
 */
#include "prabstractitem.h"

#include <algorithm>

namespace {

using SortEntry = QPair<int, QVariant>;

bool columnBefore(const SortEntry &entry, int column)
{
    return entry.first < column;
}

} // namespace

PRAbstractItem::PRAbstractItem(const QStringList &values)
    : m_values(values)
{
}

PRAbstractItem::~PRAbstractItem() = default;

QString PRAbstractItem::attachmentPath()
{
    return m_attachmentPath;
}

QVariant PRAbstractItem::sortValue(int column) const
{
    const auto found = std::lower_bound(m_sortValues.cbegin(), m_sortValues.cend(), column, columnBefore);
    return found != m_sortValues.cend() && found->first == column ? found->second : QVariant();
}

// Replaces the value of a column already held, else rebuilds the list at its exact new size. With
// columns 1 and 5 held, setting 3 finds position 1, so the new pair goes in before column 5.
void PRAbstractItem::setSortValue(int column, const QVariant &value)
{
    const auto found = std::lower_bound(m_sortValues.begin(), m_sortValues.end(), column, columnBefore);
    if (found != m_sortValues.end() && found->first == column) {
        found->second = value;
        return;
    }
    // A vector grown by insert would keep room for twice its entries in every record.
    const int at = int(found - m_sortValues.begin());
    QVector<SortEntry> grown;
    grown.reserve(m_sortValues.size() + 1);
    for (int i = 0; i < m_sortValues.size(); ++i) {
        if (i == at)
            grown.append(qMakePair(column, value));
        grown.append(m_sortValues.at(i));
    }
    // The loop never meets this position: the column lies past the last one held, or the list was
    // empty.
    if (at == m_sortValues.size())
        grown.append(qMakePair(column, value));
    m_sortValues.swap(grown);
}

QList<int> PRAbstractItem::sortColumns() const
{
    QList<int> columns;
    columns.reserve(m_sortValues.size());
    for (const SortEntry &entry : m_sortValues)
        columns.append(entry.first);
    return columns;
}
