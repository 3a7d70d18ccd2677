#include "democommand.h"

#include "commandcontext.h"
#include "job/outputfolder.h"
#include "tool.h"
#include "toolstep.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// The demo's exports besides the contact ones. In the command line {data} is the sample
// phone-data file, {dir} the demo folder and {out} its folder for the kind.
const ToolStep kSteps[] = {
    {"messages", "messages export csv {data} {out}/csv/messages.csv", "{out}/csv/messages.csv"},
    {"messages", "messages export txt {data} {out}/txt/messages.txt", "{out}/txt/messages.txt"},
    {"messages", "messages export html {data} {out}/html", "{out}/html/Messages.html"},
    {"notes", "records export csv {data} notes {dir} --owner Ann --kind notes", "{out}/Ann's notes.csv"},
    {"notes", "records export txt {data} notes {dir} --owner Ann --kind notes", "{out}/Ann's notes.txt"},
    {"calendar", "records export ics {data} calendar {dir} --owner Ann --kind calendar", "{out}/Ann's calendar.ics"},
    {"chats", "records export html {data} chats {dir} --owner Ann --kind chats", "{out}/Ann's chats.html"},
    {"chats", "records export csv {data} chats {dir} --owner Ann --kind chats", "{out}/Ann's chats.csv"},
    {"chats", "records export txt {data} chats {dir} --owner Ann --kind chats", "{out}/Ann's chats.txt"},
    {"bookmarks", "records export html {data} bookmarks {dir} --owner Ann --kind bookmarks", "{out}/Ann's bookmarks.html"},
    {"notes", "records export html {data} notes {dir} --owner Ann --kind notes", "{out}/Ann's notes.html"},
    {"calls", "records export html {data} calls {dir} --owner Ann --kind calls", "{out}/Ann's calls.html"},
    {nullptr, nullptr, nullptr}
};

const ToolStep *const kTables[] = {ToolStep::kContactSteps, kSteps};

const char kSampleFolder[] = "sample";
const char kSampleFile[] = "phone.json";
// Left in DIR by a demo run: the files it wrote, one a line, so that the next run removes
// those and nothing else.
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

// Removes what the earlier demo run wrote, so attachment numbering starts afresh; a file the
// demo did not write is never touched, nor a folder that still holds one.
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
    // The command words, "contacts export csv", name each result; one column for the arrows.
    const QString sampleLabel = QStringLiteral("sample phone");
    int width = sampleLabel.size();
    for (const ToolStep *table : kTables) {
        for (const ToolStep *step = table; step->kind; ++step)
            width = qMax(width, step->words().size());
    }
    context.out() << sampleLabel.leftJustified(width) << " -> " << data << '\n';
    context.out().flush();

    CommandContext::Settings settings;
    settings.printStatus = false;
    settings.barOnlyOnTerminal = true;
    settings.written = &written;
    int failures = 0;
    for (const ToolStep *table : kTables) {
        for (const ToolStep *step = table; step->kind; ++step) {
            const QString out = dir + QLatin1Char('/') + QLatin1String(step->kind);
            if (!OutputFolder::make(out, problem))
                return failed(problem);
            const ToolStep::Values values{{QStringLiteral("data"), data}, {QStringLiteral("dir"), dir},
                                          {QStringLiteral("out"), out}};
            int status = 0;
            const int exitStatus = step->run(context, settings, values, QStringList(), &status);
            QString line = QStringLiteral("%1 -> %2").arg(step->words().leftJustified(width), step->resultPath(values));
            if (exitStatus != 0) {
                ++failures;
                line += status != 0 ? QStringLiteral("  (failed, status %1)").arg(status) : QStringLiteral("  (failed)");
            }
            context.out() << line << '\n';
            context.out().flush();
            if (!writeMarker(dir, written, problem))
                return failed(problem);
            if (ProgressReporter::interrupted())
                return exitStatus;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace DemoCommand
