#pragma once

#include "mediaentry.h"

#include <QSet>
#include <QString>
#include <QVector>


// The attachments of one page prepared side by side before the page is written: each worker
// takes the next file, so no more files are open at once than there are workers.
class MediaBatch
{
public:
    explicit MediaBatch(const MediaEntry::Options &options);

    // Adds a file; its result is at the returned index after run().
    int add(const QString &source, const QString &folder, const QString &stem);
    int size() const { return int(m_jobs.size()); }
    // The stems the files of folder are named after ("m1" of m1.jpg and m1-poster.jpg), read
    // once per page.
    static QSet<QString> takenStems(const QString &folder);
    // The first prefix + number, from counter on, that is not taken, so an earlier export's
    // copies into the same folder are never written over.
    static QString freeStem(const QSet<QString> &taken, const QString &prefix, int &counter);
    // Prepares every file added, on up to workers threads (0: as many as the machine has cores).
    void run(int workers = 0);
    const MediaEntry::Result &result(int index) const { return m_results.at(index); }

private:
    struct Job {
        QString source;
        QString folder;
        QString stem;
    };
    MediaEntry::Options m_options;
    QVector<Job> m_jobs;
    QVector<MediaEntry::Result> m_results;
};
