// Runs every benchmark case at each of its sizes, each in a child process of its own so that
// its memory figure is its own, and prints one table (and, with --json, the same as JSON).

#include "benchcase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

// Carries a result from the child process to its parent; the keys must match those read in
// fromJson().
QJsonObject toJson(const BenchResult &result)
{
    return QJsonObject{{QStringLiteral("items"), result.items},
                       {QStringLiteral("bytes"), result.bytes},
                       {QStringLiteral("seconds"), result.seconds},
                       {QStringLiteral("peakMB"), result.peakMB},
                       {QStringLiteral("ok"), result.ok},
                       {QStringLiteral("note"), result.note}};
}

BenchResult fromJson(const QJsonObject &object)
{
    BenchResult result;
    // Goes through QVariant because QJsonValue::toInt() covers only int, and byte counts can be
    // larger. A missing key reads as 0, false or an empty string, so an empty object comes out as
    // not ok.
    result.items = object.value(QStringLiteral("items")).toVariant().toLongLong();
    result.bytes = object.value(QStringLiteral("bytes")).toVariant().toLongLong();
    result.seconds = object.value(QStringLiteral("seconds")).toDouble();
    result.peakMB = object.value(QStringLiteral("peakMB")).toDouble();
    result.ok = object.value(QStringLiteral("ok")).toBool();
    result.note = object.value(QStringLiteral("note")).toString();
    return result;
}

// The returned pointer refers into cases and is valid only while that list lives unchanged;
// nullptr means no case has exactly this name.
const BenchCase *findCase(const QList<BenchCase> &cases, const QString &name)
{
    for (const BenchCase &c : cases) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// The floor: the same number of bytes written with one buffered write loop.
BenchResult floorRun(qint64 bytes, const QDir &work)
{
    const QString path = work.filePath(QStringLiteral("floor.bin"));
    return measure(0, [&]() -> qint64 {
        std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!file)
            return -1;
        static char block[1 << 16];
        // qMin trims the last block: 100000 bytes are written as 65536 and then 34464, after which
        // left is negative and the loop ends.
        for (qint64 left = bytes; left > 0; left -= qint64(sizeof block))
            std::fwrite(block, 1, size_t(qMin<qint64>(left, sizeof block)), file);
        std::fclose(file);
        return bytes;
    });
}

// Does one measurement inside the child process. The exit codes 2 for an unknown case and 3 for a
// case without a peer reach spawn(), which treats every nonzero code as a failed run.
int runChild(const QString &mode, const QString &name, int size, const QString &workPath)
{
    // Kept in a local variable because c below points into it.
    const QList<BenchCase> cases = benchCases();
    const QDir work(workPath);
    BenchResult result;
    // In this mode size is a number of bytes, not of items, and name is unused.
    if (mode == QLatin1String("--floor")) {
        result = floorRun(size, work);
    } else {
        const BenchCase *c = findCase(cases, name);
        if (!c)
            return 2;
        if (mode == QLatin1String("--child"))
            result = c->run(size, work);
        else if (c->peer)
            result = c->peer(size, work);
        else
            return 3;
    }
    // The result must be the last line on standard output and must stay on one line, hence the
    // compact form: spawn() parses only that line, so a case may print others before it.
    QTextStream(stdout) << QJsonDocument(toJson(result)).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}

// Starts this same executable in a child mode and reads the result back. The temporary folder is
// removed on return, so each run begins with an empty one and its files do not outlive it.
BenchResult spawn(const QString &mode, const QString &name, qint64 size)
{
    QTemporaryDir work;
    QProcess child;
    // Error messages of the child go straight to the terminal, while its standard output stays
    // captured for parsing.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {mode, name, QString::number(size), work.path()});
    BenchResult failed;
    // With -1 there is no time limit, as large cases may run long. The call also returns false
    // when the program could not be started.
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        failed.note = QStringLiteral("failed");
        return failed;
    }
    const QByteArray out = child.readAllStandardOutput().trimmed();
    // Without a line break lastIndexOf() gives -1, so the cut starts at 0 and takes the whole
    // output.
    const QByteArray last = out.mid(out.lastIndexOf('\n') + 1);
    return fromJson(QJsonDocument::fromJson(last).object());
}

// The best of several runs: the shortest time stands for the work, the other runs having been
// slowed by whatever else the machine did; the peak memory is the largest any run took.
BenchResult best(const QString &mode, const QString &name, qint64 size, int runs)
{
    BenchResult kept;
    double peak = 0;
    for (int run = 0; run < runs; ++run) {
        const BenchResult result = spawn(mode, name, size);
        // One failed run ends the series and is returned as it is, so its note reaches the table.
        if (!result.ok)
            return result;
        peak = qMax(peak, result.peakMB);
        if (run == 0 || result.seconds < kept.seconds)
            kept = result;
    }
    // Time and memory may therefore stem from different runs: 1.2 s with 40 MB and 1.0 s with 55
    // MB are reported as 1.0 s and 55 MB.
    kept.peakMB = peak;
    return kept;
}

// Cores, processor model and memory, for reading a table from another machine.
QString machine()
{
    QString model;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            // The file repeats this entry for each logical processor, so the first is enough; if
            // there is none, the text below says "unknown processor".
            if (line.startsWith("model name")) {
                model = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    qint64 memoryKB = 0;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        // The first line of meminfo is MemTotal, in kilobytes: 16384000 is printed as 15.6 GB.
        const QByteArray line = meminfo.readLine();
        memoryKB = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return QStringLiteral("%1 cores, %2, %3 GB memory")
        .arg(QThread::idealThreadCount())
        .arg(model.isEmpty() ? QStringLiteral("unknown processor") : model)
        .arg(memoryKB / 1024.0 / 1024.0, 0, 'f', 1);
}

QString cell(double value, int precision = 2)
{
    return QString::number(value, 'f', precision);
}

} // namespace

// Plays both roles: started with a child mode it performs one measurement and exits, otherwise it
// walks through the cases, spawning a child for each run, and prints the table.
int main(int argc, char *argv[])
{
    // Has to be set before QGuiApplication is constructed, since that is when the platform plugin
    // is chosen. Children inherit this variable and the one below.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt warns once per child process, which clutters the table.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/pdexport-bench-runtime";
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        // Qt also warns when the runtime folder is open to other users, so access is limited to
        // the owner.
        QFile::setPermissions(QString::fromLocal8Bit(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList childModes = {QStringLiteral("--child"), QStringLiteral("--peer"),
                                    QStringLiteral("--floor")};
    // The five are program, mode, name, size and work folder, in the order spawn() passes them.
    // For the floor the name is empty but still takes its place, so the count holds.
    if (args.size() == 5 && childModes.contains(args.at(1)))
        return runChild(args.at(1), args.at(2), args.at(3).toInt(), args.at(4));

    QString jsonPath;
    QString only;
    bool quick = false;
    int largest = 0;
    int repeat = 2;
    // An option with a value consumes it through ++i. Unknown options, and a value option standing
    // last without its value, are skipped silently. A repeat count below 1 or not a number becomes
    // 1, which best() needs to run at all.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--json") && i + 1 < args.size())
            jsonPath = args.at(++i);
        else if (args.at(i) == QLatin1String("--only") && i + 1 < args.size())
            only = args.at(++i);
        else if (args.at(i) == QLatin1String("--quick"))
            quick = true;
        else if (args.at(i) == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--largest") && i + 1 < args.size())
            largest = args.at(++i).toInt();
    }

    QTextStream out(stdout);
    QJsonArray json;
    // Adds one JSON entry. The peer may be another library's time or the floor's; if it is invalid
    // or zero, both peer and ratio are written as null, which also avoids dividing by zero.
    auto record = [&](const QString &name, qint64 size, double ours, const QVariant &peer,
                      const QString &unit) {
        const bool hasPeer = peer.isValid() && peer.toDouble() > 0;
        json.append(QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("size"), size},
            {QStringLiteral("ours"), ours},
            {QStringLiteral("peer"), hasPeer ? QJsonValue(peer.toDouble()) : QJsonValue()},
            {QStringLiteral("ratio"), hasPeer ? QJsonValue(ours / peer.toDouble()) : QJsonValue()},
            {QStringLiteral("unit"), unit}});
    };

    out << QStringLiteral("machine: %1\n").arg(machine());
    // The widths must agree with those of the rows printed further down; a negative width aligns
    // to the left.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("case"), -30)
               .arg(QStringLiteral("size"), 8)
               .arg(QStringLiteral("items/s"), 11)
               .arg(QStringLiteral("MB/s"), 8)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("x floor"), 8)
               .arg(QStringLiteral("x peer"), 8)
               .arg(QStringLiteral("peer"));
    out.flush();

    for (const BenchCase &c : benchCases()) {
        // A case-sensitive substring match, so one word can select several cases.
        if (!only.isEmpty() && !c.name.contains(only))
            continue;
        QList<int> sizes = c.sizes;
        // Works on a copy of the sizes and never goes below 1: 5000 becomes 50 and 50 becomes 1.
        // The --largest limit is applied afterwards, to the reduced sizes.
        if (quick) {
            for (int &size : sizes)
                size = qMax(1, size / 100);
        }
        if (largest > 0) {
            QList<int> kept;
            for (int size : qAsConst(sizes)) {
                if (size <= largest)
                    kept << size;
            }
            sizes = kept;
        }
        // Gets one entry per size, with 0 for a failed run, so that its positions line up with
        // sizes when scaling is worked out.
        QList<double> times;
        for (int size : sizes) {
            const BenchResult ours = best(QStringLiteral("--child"), c.name, size, repeat);
            if (!ours.ok) {
                out << QStringLiteral("%1 %2 %3\n").arg(c.name, -30).arg(size, 8)
                           .arg(ours.note.isEmpty() ? QStringLiteral("failed") : ours.note);
                out.flush();
                times << 0;
                continue;
            }
            times << ours.seconds;
            double floorRatio = 0;
            if (c.hasFloor && ours.bytes > 0) {
                // The floor writes as many bytes as the case itself reported, so the ratio
                // compares equal volumes.
                const BenchResult floor = best(QStringLiteral("--floor"), QString(), ours.bytes, repeat);
                if (floor.ok && floor.seconds > 0)
                    floorRatio = ours.seconds / floor.seconds;
                record(c.name + QStringLiteral(" / floor"), size, ours.seconds,
                       floor.ok ? QVariant(floor.seconds) : QVariant(), QStringLiteral("s"));
            }
            QString peerText = QStringLiteral("-");
            double peerRatio = 0;
            QVariant peerSeconds;
            if (c.peer) {
                const BenchResult peer = best(QStringLiteral("--peer"), c.name, size, repeat);
                // A peer that fails or is missing does not spoil the row: its ratio stays "-" and
                // its note is shown beside its name.
                if (peer.ok && peer.seconds > 0) {
                    peerRatio = ours.seconds / peer.seconds;
                    peerSeconds = peer.seconds;
                    peerText = c.peerName;
                } else {
                    peerText = c.peerName + QStringLiteral(": ")
                        + (peer.note.isEmpty() ? QStringLiteral("not available") : peer.note);
                }
            }
            // A case without a peer may say more of its run, such as what its memory held.
            if (!c.peer && !ours.note.isEmpty())
                peerText = ours.note;
            record(c.name, size, ours.seconds, peerSeconds, QStringLiteral("s"));
            record(c.name + QStringLiteral(" peak memory"), size, ours.peakMB, QVariant(),
                   QStringLiteral("MB"));
            const double itemsPerSecond = ours.seconds > 0 ? ours.items / ours.seconds : 0;
            // A megabyte is 1e6 bytes here, whereas the peak memory column comes from kilobytes
            // divided by 1024.
            const double megabytesPerSecond =
                ours.seconds > 0 ? ours.bytes / 1e6 / ours.seconds : 0;
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                       .arg(c.name, -30)
                       .arg(size, 8)
                       .arg(cell(itemsPerSecond, 0), 11)
                       .arg(cell(megabytesPerSecond, 1), 8)
                       .arg(cell(ours.peakMB, 1), 8)
                       .arg(floorRatio > 0 ? cell(floorRatio) : QStringLiteral("-"), 8)
                       .arg(peerRatio > 0 ? cell(peerRatio) : QStringLiteral("-"), 8)
                       .arg(peerText);
            out.flush();
        }
        // Compares the last two sizes and needs a nonzero time for the smaller as divisor. With
        // 0.1 s at 1000 items and 1.0 s at 10000 it prints 10.00, the same factor as the size,
        // which means linear growth.
        if (times.size() >= 2 && times.at(times.size() - 2) > 0) {
            const double scaling = times.last() / times.at(times.size() - 2);
            out << QStringLiteral("%1 scaling %2 over %3: %4\n")
                       .arg(c.name, -30)
                       .arg(sizes.last())
                       .arg(sizes.at(sizes.size() - 2))
                       .arg(cell(scaling));
            record(c.name + QStringLiteral(" scaling"), sizes.last(), scaling, QVariant(),
                   QStringLiteral("ratio"));
        }
    }

    if (!jsonPath.isEmpty()) {
        QFile file(jsonPath);
        // flush() is checked as well because QFile buffers writes, and an error such as a full
        // disk may only show when the buffer is emptied.
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QJsonDocument(json).toJson()) < 0 || !file.flush()) {
            QTextStream(stderr) << "cannot write " << jsonPath << '\n';
            return 1;
        }
    }
    return 0;
}
