/*
 * Keeps records in the order they were added and deletes them with itself. A row or column out of
 * range gives null or an empty string.
 */
#include "prdata.h"

#include "nxcurlwrapper.h"

#include <algorithm>

PRData::PRData(int dataType, const QStringList &columns)
    : m_dataType(dataType)
    , m_columns(columns)
{
}

PRData::~PRData()
{
    qDeleteAll(m_items);
}

int PRData::count(int filter) const
{
    if (filter != MarkedRecords)
        return m_items.size();
    // A record with both flags counts once.
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const PRAbstractItem *item) {
        return item->flag(PRAbstractItem::Marked) || item->flag(PRAbstractItem::PartlyMarked);
    }));
}

// The load argument is ignored: records are already in memory.
PRAbstractItem *PRData::at(int index, bool) const
{
    return m_items.value(index, nullptr);
}

QString PRData::value(int row, int column) const
{
    const PRAbstractItem *item = at(row, true);
    return item ? item->value(column) : QString();
}

QString PRData::onDowmloadThumbnail(NxCurlWrapper &downloader, const QString &url, QString suffix)
{
    // Local paths stop here; the downloader tests the exact scheme itself.
    if (!url.startsWith(QLatin1String("http")))
        return QString();
    return downloader.download(url, suffix);
}
