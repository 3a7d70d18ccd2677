/*
 * Runs an export in a fixed order: header, opening part, the selected chats, closing part. An
 * empty selection succeeds right after the header. A failed step or a stop request returns false
 * at once, without the closing part.
 */
#include "cwhatsapptranslate.h"

#include "host/prdata.h"
#include "host/prwhatsappitem.h"
#include "output/cidataexporter.h"

// The record set is not owned and must outlive this object.
CWhatsappTranslate::CWhatsappTranslate(PRData *data)
    : m_data(data)
{
}

void CWhatsappTranslate::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

bool CWhatsappTranslate::reportProgress(int total, int current)
{
    return m_progress.report(total, current);
}

bool CWhatsappTranslate::translate(CIDataExporter *target, const QString &title, int itemCount,
                                   bool allItems)
{
    if (!translateHeader(target, title))
        return false;
    const int total = m_data->count(allItems ? PRData::AllRecords : PRData::MarkedRecords);
    if (total == 0)
        return true;
    // Marked chats can stand at any index, so the walk covers the full set, while total serves the
    // progress reports.
    const int n = m_data->count(PRData::AllRecords);
    if (!translateDataBefore(target))
        return false;

    int written = 0;
    int remaining = itemCount;
    for (int index = 0; index < n; ++index) {
        auto *item = dynamic_cast<PRWhatsappItem *>(m_data->at(index, true));
        if (!item)
            continue;
        if (!allItems && !item->flag(PRAbstractItem::Marked)
            && !item->flag(PRAbstractItem::PartlyMarked))
            continue;
        // Skipped records don't count against itemCount. With itemCount 2 and total 5, writing two
        // chats reports (5, 0), (5, 1) and at the end (5, 2).
        if (remaining < 1)
            break;
        if (reportProgress(total, written))
            return false;
        if (!translateDataItem(target, item))
            return false;
        --remaining;
        ++written;
    }

    if (!translateDataAfter(target))
        return false;
    reportProgress(total, itemCount);
    return true;
}
