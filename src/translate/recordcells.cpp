#include "recordcells.h"

#include "frame/host/prabstractitem.h"
#include "frame/host/prdata.h"

const QString &RecordCells::cell(const PRAbstractItem *item, int column)
{
    static const QString none;
    const QStringList &values = item->values();
    return column >= 0 && column < values.size() ? values.at(column) : none;
}

namespace {

template <class RecordAt>
void preloadRun(int count, const RecordAt &recordAt)
{
    // Each loop's reads do not depend on one another, so they wait for memory at once.
    qsizetype sum = 0;
    for (int i = 0; i < count; ++i) {
        if (const PRAbstractItem *record = recordAt(i))
            sum += record->values().size();
    }
    for (int i = 0; i < count; ++i) {
        if (const PRAbstractItem *record = recordAt(i)) {
            // A unit of each cache line a text spans.
            for (const QString &value : record->values()) {
                for (int at = 0; at < value.size(); at += 32)
                    sum += value.at(at).unicode();
            }
        }
    }
    // A use of the sum, so the reads stay.
    volatile qsizetype kept = sum;
    (void)kept;
}

} // namespace

void RecordCells::preload(const QList<PRAbstractItem *> &records, int from, int count)
{
    count = qMin(count, records.size() - from);
    preloadRun(count, [&](int i) { return records.at(from + i); });
}

void RecordCells::preload(const PRData *data, int fromRow, int count)
{
    count = qMin(count, data->count(PRData::AllRecords) - fromRow);
    preloadRun(count, [&](int i) { return data->at(fromRow + i, true); });
}
