#include "democommand.h"

#include "commandcontext.h"
#include "exportlines.h"
#include "progressreporter.h"

#include "backup/backupcontents.h"
#include "job/backupexport.h"
#include "job/outputfolder.h"
#include "job/phonedata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace {

// What a Ctrl-C'd command exits with.
constexpr int kInterruptedExit = 130;

const char kSampleFolder[] = "sample";
const char kSampleFile[] = "phone.json";
// Left in DIR by a demo run: the sample files it wrote, one a line, so that the next run
// removes those and nothing else; the export keeps its own list of the results it wrote.
const char kMarkerFile[] = ".pdexport-demo";
const char kMarkerHeader[] = "# Written by pdexport demo: the files it wrote, which its next run replaces.";

// A line of the list names a file inside DIR; anything else is not the demo's to remove.
bool isOwnEntry(const QString &entry)
{
    return !entry.isEmpty() && !QDir::isAbsolutePath(entry)
        && !entry.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The demo writes into a folder that is new, empty or one it wrote before (its list is there):
// any other holds a person's files, or another export, which the sample must not replace.
bool isDemoFolder(const QString &dir, QString &problem)
{
    const QFileInfo info(dir);
    if (!info.isDir())
        return true;
    QFile marker(QDir(dir).filePath(QLatin1String(kMarkerFile)));
    if (marker.open(QIODevice::ReadOnly) && marker.readLine().trimmed() == QByteArray(kMarkerHeader))
        return true;
    if (QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return true;
    problem = QStringLiteral("%1 holds files the demo did not write; give it an empty or new folder").arg(dir);
    return false;
}

// Removes the files an earlier demo run listed (a list older than the export's own names its
// results too); a file the demo did not write is never touched, nor a folder that still holds one.
bool clearEarlierRun(const QString &dir, QString &problem)
{
    QFile marker(QDir(dir).filePath(QLatin1String(kMarkerFile)));
    if (!marker.open(QIODevice::ReadOnly))
        return true;
    const QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'),
                                                                        Qt::SkipEmptyParts);
    if (lines.value(0) != QLatin1String(kMarkerHeader))
        return true;
    QStringList folders;
    for (const QString &entry : lines.mid(1)) {
        if (!isOwnEntry(entry))
            continue;
        const QString path = QDir(dir).filePath(entry);
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && !QFile::remove(path)) {
            problem = QStringLiteral("cannot remove %1 of an earlier demo run").arg(path);
            return false;
        }
        for (QString folder = QFileInfo(entry).path(); folder != QLatin1String(".");
             folder = QFileInfo(folder).path())
            folders.append(folder);
    }
    // Deepest first, so a folder emptied of its subfolders goes too; rmdir keeps a full one.
    folders.removeDuplicates();
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString &folder : folders)
        QDir(dir).rmdir(folder);
    return true;
}

bool writeMarker(const QString &dir, const QStringList &written, QString &problem)
{
    QStringList lines{QLatin1String(kMarkerHeader)};
    const QDir root(dir);
    for (const QString &path : written)
        lines << root.relativeFilePath(path);
    QFile marker(root.filePath(QLatin1String(kMarkerFile)));
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (!marker.open(QIODevice::WriteOnly) || marker.write(text) != text.size()) {
        problem = QStringLiteral("cannot write into %1").arg(dir);
        return false;
    }
    return true;
}

// Copies the compiled-in sample phone into a real folder, where the library can read the
// attachments and the user can try the commands on it.
bool extractSample(const QString &target, QStringList &written, QString &problem)
{
    const QString source = QStringLiteral(":/demo");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = from.mid(source.size() + 1);
        const QString to = QDir(target).filePath(relative);
        if (!OutputFolder::make(QFileInfo(to).path(), problem))
            return false;
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            problem = QStringLiteral("cannot write %1").arg(to);
            return false;
        }
        written << to;
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                      | QFile::ReadOther);
    }
    return true;
}

} // namespace

namespace DemoCommand {

int run(CommandContext &context)
{
    const QString dir = QDir::cleanPath(context.argumentCount() > 0 ? context.argument(0)
                                                                    : QStringLiteral("demo-export"));
    const QString sampleDir = dir + QLatin1Char('/') + QLatin1String(kSampleFolder);
    // Only a person at a terminal watches the bar; a script reads the lines. Made first, so a
    // Ctrl-C while the sample is written stops the export too.
    ProgressReporter reporter(isatty(STDERR_FILENO) ? ProgressReporter::Automatic : ProgressReporter::Quiet);
    QString problem;
    QStringList written;
    // Like an export's, a folder or file the demo cannot write is a failure, not a usage error.
    const auto failed = [&context](const QString &why) {
        context.tell(why);
        return 1;
    };
    if (!isDemoFolder(dir, problem) || !clearEarlierRun(dir, problem) || !OutputFolder::make(dir, problem)
        || !extractSample(sampleDir, written, problem) || !writeMarker(dir, written, problem))
        return failed(problem);
    const QString data = sampleDir + QLatin1Char('/') + QLatin1String(kSampleFile);
    context.out() << "sample phone -> " << data << '\n';
    context.out().flush();

    PhoneData phone;
    if (!context.load(data, phone))
        return 2;
    BackupContents contents;
    phone.handOver(contents);
    BackupExport job(contents, QStringLiteral("Ann"));
    BackupExport::Options options;
    // The sample file in sample/ is the phone's data; a second one would only repeat it.
    options.phoneDataFile = false;
    job.setOptions(options);
    job.setPictures(phone.avatars);
    ExportLines::follow(job, reporter);
    const BackupExport::Outcome outcome = job.run(dir);
    ExportLines::finish(context, job, reporter);
    if (outcome == BackupExport::CannotWrite || outcome == BackupExport::ReadFailed
        || outcome == BackupExport::NothingMatched)
        return failed(job.errorString());
    const int status = ExportLines::print(context, job, outcome, dir);
    if (ProgressReporter::interrupted())
        return kInterruptedExit;
    return status;
}

} // namespace DemoCommand
