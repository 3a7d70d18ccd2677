#include "benchcase.h"

#include "benchgenerator.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace {

const QList<int> kContactSizes = {10000, 100000, 1000000};

// Python's csv module reading the same file into rows, timed inside Python.
BenchResult pythonCsvRows(const QString &path, qint64 items)
{
    static const char *script =
        "import csv, sys, time\n"
        "t = time.perf_counter()\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    n = sum(1 for _ in csv.reader(f))\n"
        "print(time.perf_counter() - t)\n";
    BenchResult result;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        result.note = QStringLiteral("python3 not available");
        return result;
    }
    result.seconds = python.readAllStandardOutput().trimmed().toDouble();
    result.items = items;
    result.ok = result.seconds > 0;
    return result;
}

} // namespace

QList<BenchCase> benchCases()
{
    QList<BenchCase> cases;
    Q_UNUSED(kContactSizes);
    Q_UNUSED(&pythonCsvRows);
    return cases;
}
