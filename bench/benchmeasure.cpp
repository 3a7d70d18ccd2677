/*
 * Times a piece of work and records how far resident memory rose above its starting level, read
 * from Linux's /proc; it also sums file sizes. The peak covers the whole process, so other
 * threads' memory would count as well.
 */
#include "benchcase.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// Resident and peak resident memory of this process, in kilobytes.
qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The field must include its colon: for "VmRSS:", the line "VmRSS:   20480 kB" leaves "20480
    // kB", of which the first word is parsed.
    const QByteArray key(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    // Writing 5 resets the peak resident size to the current one.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace

BenchResult measure(qint64 items, const std::function<qint64()> &work)
{
    // Must precede the work, or an earlier, higher peak would be reported as its own.
    resetPeak();
    const qint64 before = statusField("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    BenchResult result;
    result.bytes = work();
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.items = items;
    // Kilobytes become MB: from 20480 to a peak of 51200 gives 30.
    result.peakMB = qMax<qint64>(0, statusField("VmHWM:") - before) / 1024.0;
    result.ok = result.bytes >= 0;
    return result;
}

double residentMB()
{
    return statusField("VmRSS:") / 1024.0;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

qint64 folderSize(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}
