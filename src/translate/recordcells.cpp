#include "recordcells.h"

#include "host/prabstractitem.h"
#include "host/prdata.h"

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

// Records between the stages of a prefetch: enough for a fetch to arrive before the next
// stage reads what it fetched.
const int PREFETCH_STEP = 12;
const int CACHE_LINE = 64;

// Where a list's cells lie, through its own iterator. The read of the block's header that this
// takes brings the block in as a prefetch would: nothing waits on its result but the prefetch.
const char *heldPointer(const QStringList &list)
{
    return reinterpret_cast<const char *>(&*list.constBegin());
}

// Where a string's header and first units lie, found without reading them.
const char *heldPointer(const QString &text)
{
    // data_ptr() hands over the pointer itself; nothing is detached or written.
    return reinterpret_cast<const char *>(const_cast<QString &>(text).data_ptr());
}

void prefetchLines(const char *from, qsizetype bytes)
{
#if defined(__GNUC__)
    for (qsizetype at = 0; at < bytes; at += CACHE_LINE)
        __builtin_prefetch(from + at);
#else
    Q_UNUSED(from);
    Q_UNUSED(bytes);
#endif
}

template <class RecordAt>
void prefetchAhead(int at, int size, const RecordAt &recordAt,
                   bool (*wantsCells)(const PRAbstractItem *))
{
    // Each stage reads only what an earlier step fetched and asks for the next level.
    if (at + 4 * PREFETCH_STEP < size) {
        if (const PRAbstractItem *record = recordAt(at + 4 * PREFETCH_STEP))
            prefetchLines(reinterpret_cast<const char *>(record), CACHE_LINE + CACHE_LINE / 2);
    }
    const auto cellsAt = [&](int step) -> const PRAbstractItem * {
        if (at + step * PREFETCH_STEP >= size)
            return nullptr;
        const PRAbstractItem *record = recordAt(at + step * PREFETCH_STEP);
        return record && (!wantsCells || wantsCells(record)) ? record : nullptr;
    };
    if (const PRAbstractItem *record = cellsAt(3))
        prefetchLines(heldPointer(record->values()), 2 * CACHE_LINE);
    if (const PRAbstractItem *record = cellsAt(2)) {
        for (const QString &value : record->values())
            prefetchLines(heldPointer(value), 2 * CACHE_LINE);
    }
    if (const PRAbstractItem *record = cellsAt(1)) {
        for (const QString &value : record->values()) {
            const char *units = reinterpret_cast<const char *>(value.constData());
            const qsizetype fetched = heldPointer(value) + 2 * CACHE_LINE - units;
            const qsizetype bytes = value.size() * qsizetype(sizeof(QChar));
            if (bytes > fetched)
                prefetchLines(units + fetched, bytes - fetched);
        }
    }
}

} // namespace

void RecordCells::prefetch(const QList<PRAbstractItem *> &records, int at)
{
    prefetchAhead(at, records.size(), [&](int i) { return records.at(i); }, nullptr);
}

void RecordCells::prefetch(const PRData *data, int row, bool (*wantsCells)(const PRAbstractItem *))
{
    prefetchAhead(row, data->count(PRData::AllRecords), [&](int i) { return data->at(i, true); },
                  wantsCells);
}

void RecordCells::preload(const PRData *data, int fromRow, int count)
{
    count = qMin(count, data->count(PRData::AllRecords) - fromRow);
    preloadRun(count, [&](int i) { return data->at(fromRow + i, true); });
}
