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

// Records between the stages of a prefetch: enough for a fetch to arrive before the next
// stage reads what it fetched.
const int PREFETCH_STEP = 6;
const int CACHE_LINE = 64;

// The pointer a one-pointer Qt container holds, read without following it.
template <class Container>
const char *heldPointer(const Container &container)
{
    static_assert(sizeof(Container) == sizeof(void *), "a container is one pointer");
    return *reinterpret_cast<const char *const *>(&container);
}

void prefetchLines(const char *from, qsizetype bytes)
{
    for (qsizetype at = 0; at < bytes; at += CACHE_LINE)
        __builtin_prefetch(from + at);
}

} // namespace

void RecordCells::prefetch(const QList<PRAbstractItem *> &records, int at)
{
    const int size = records.size();
    // Each stage reads only what an earlier step fetched and asks for the next level.
    if (at + 4 * PREFETCH_STEP < size)
        __builtin_prefetch(records.at(at + 4 * PREFETCH_STEP));
    if (at + 3 * PREFETCH_STEP < size) {
        if (const PRAbstractItem *record = records.at(at + 3 * PREFETCH_STEP))
            prefetchLines(heldPointer(record->values()), 2 * CACHE_LINE);
    }
    if (at + 2 * PREFETCH_STEP < size) {
        if (const PRAbstractItem *record = records.at(at + 2 * PREFETCH_STEP)) {
            for (const QString &value : record->values())
                prefetchLines(heldPointer(value), 2 * CACHE_LINE);
        }
    }
    if (at + PREFETCH_STEP < size) {
        if (const PRAbstractItem *record = records.at(at + PREFETCH_STEP)) {
            for (const QString &value : record->values()) {
                const char *units = reinterpret_cast<const char *>(value.constData());
                const qsizetype fetched = heldPointer(value) + 2 * CACHE_LINE - units;
                const qsizetype bytes = value.size() * qsizetype(sizeof(QChar));
                if (bytes > fetched)
                    prefetchLines(units + fetched, bytes - fetched);
            }
        }
    }
}

void RecordCells::prefetchRecord(const PRData *data, int row)
{
    if (const PRAbstractItem *record = data->at(row + 4 * PREFETCH_STEP, true))
        prefetchLines(reinterpret_cast<const char *>(record), qsizetype(sizeof(PRAbstractItem)) + CACHE_LINE);
}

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
