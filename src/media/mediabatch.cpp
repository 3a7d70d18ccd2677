/*
 * Collects conversion jobs and runs them on several threads, each result landing at the index
 * add() returned. Jobs are added first, then run() fills the results, and result() is read after
 * it. The stem helpers give the names that keep jobs from writing over each other or over files
 * already in the folder.
 */
#include "mediabatch.h"

#include <QDir>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

MediaBatch::MediaBatch(const MediaEntry::Options &options)
    : m_options(options)
{
}

int MediaBatch::add(const QString &source, const QString &folder, const QString &stem)
{
    m_jobs.append({source, folder, stem});
    return int(m_jobs.size()) - 1;
}

QSet<QString> MediaBatch::takenStems(const QString &folder)
{
    QSet<QString> taken;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Cut at the first dot, so m1.tar.gz takes m1.
        QString stem = name.section(QLatin1Char('.'), 0, 0);
        if (stem.endsWith(QLatin1String("-poster")))
            stem.chop(7);
        taken.insert(stem);
    }
    return taken;
}

QString MediaBatch::freeStem(const QSet<QString> &taken, const QString &prefix, int &counter)
{
    for (;;) {
        // The counter ends past the number used: with m1 and m2 taken, 1 gives m3 and leaves 4.
        const QString stem = prefix + QString::number(counter++);
        if (!taken.contains(stem))
            return stem;
    }
}

void MediaBatch::run(int workers)
{
    m_results = QVector<MediaEntry::Result>(m_jobs.size());
    if (m_jobs.isEmpty())
        return;
    if (workers <= 0)
        workers = qMax(1, QThread::idealThreadCount());
    workers = qMin(workers, int(m_jobs.size()));
    std::atomic<int> next{0};
    // Each worker writes only its own files' rows.
    MediaEntry::Result *results = m_results.data();
    const auto work = [&] {
        // The atomic increment hands each index to one worker.
        for (int index = next++; index < m_jobs.size(); index = next++) {
            const Job &job = m_jobs.at(index);
            results[index] = MediaEntry::prepare(job.source, job.folder, job.stem, m_options);
        }
    };
    if (workers == 1) {
        work();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int i = 1; i < workers; ++i)
        threads.emplace_back(work);
    // The calling thread works too, hence one thread fewer is started.
    work();
    for (std::thread &thread : threads)
        thread.join();
}
