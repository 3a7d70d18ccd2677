#pragma once

#include <QDir>
#include <QList>
#include <QString>

#include <functional>

// What one timed run did: how many items, how many output bytes, how long, and how much
// memory it took beyond its input.
struct BenchResult
{
    qint64 items = 0;
    qint64 bytes = 0;
    double seconds = 0;
    double peakMB = 0;
    bool ok = false;
    QString note;
};

struct BenchCase
{
    QString name;
    QList<int> sizes;
    // Generates the input outside the timed part, then times the work through measure().
    std::function<BenchResult(int size, const QDir &work)> run;
    // The peer doing the same job on the same data; empty when there is none.
    std::function<BenchResult(int size, const QDir &work)> peer;
    QString peerName;
    // Whether the floor (one buffered write loop of the same bytes) applies.
    bool hasFloor = true;
};

QList<BenchCase> benchCases();

// Times work() (which returns the output bytes it wrote) and the memory it held beyond
// what was resident when it started.
BenchResult measure(qint64 items, const std::function<qint64()> &work);

// This process's resident memory now.
double residentMB();
qint64 fileSize(const QString &path);
qint64 folderSize(const QString &path);
