/*
 * Carries out the backup commands info, read and export. Each finds the device folder that the
 * first argument means and opens it, asking for a password where one is needed; read and export
 * check their filter options before that. info then prints the device and its counts, read writes
 * a phone-data file with a media folder beside it, and export hands the open backup to a
 * BackupExport job. Arguments, output streams, progress and exit status travel in the
 * CommandContext. A refusal leaves through fail() with 2, while finished or stopped work in read
 * and export ends in reportStatus().
 */
#include "backupcommands.h"

#include "backuppassword.h"
#include "commandcontext.h"
#include "exportlines.h"
#include "job/backupexport.h"
#include "job/contactphotos.h"
#include "job/mediarefresh.h"
#include "job/outputfolder.h"
#include "job/phonedatawriter.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"

#include "host/prdata.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <dirent.h>

namespace {

// Shown in the computer's own time zone, with the C locale so that the digits do not change with
// the user's language.
QString localDate(const QDateTime &utc)
{
    return utc.isValid() ? QLocale::c().toString(utc.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm"))
                         : QStringLiteral("unknown");
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

// The labels are padded to eleven columns, the width that info also gives its kind names, so both
// blocks line up.
void printDevice(CommandContext &context, const IosBackup::Device &device)
{
    context.out() << "folder     " << QDir::toNativeSeparators(device.folder) << '\n'
                  << "device     " << orUnknown(device.name) << '\n'
                  << "model      " << orUnknown(device.model) << '\n'
                  << "iOS        " << orUnknown(device.iosVersion) << '\n'
                  << "date       " << localDate(device.date) << '\n'
                  << "encrypted  " << (device.encrypted ? "yes" : "no") << '\n';
}

// Unlike printDevice(), this leaves the folder out and keeps unknown values empty instead of
// writing "unknown", so a script can test for them.
QJsonObject deviceObject(const IosBackup::Device &device)
{
    QJsonObject object;
    object.insert(QStringLiteral("device"), device.name);
    object.insert(QStringLiteral("model"), device.model);
    object.insert(QStringLiteral("iosVersion"), device.iosVersion);
    // Local time without an offset. An invalid date gives an empty string, so the key is present
    // either way.
    object.insert(QStringLiteral("date"), device.date.isValid()
                      ? QLocale::c().toString(device.date.toLocalTime(), QStringLiteral("yyyy-MM-ddThh:mm:ss"))
                      : QString());
    object.insert(QStringLiteral("encrypted"), device.encrypted);
    return object;
}

// Why a folder cannot be listed, in the system's words and with the one step that helps on a
// Mac; empty when it can.
QString unreadable(const QString &folder)
{
    // Opening the folder is the test, because permission bits do not show a refusal by the
    // system's privacy settings.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir) {
        ::closedir(dir);
        return QString();
    }
    // Copied at once: the string calls below may make system calls of their own that change errno.
    const int error = errno;
    QString text = QStringLiteral("%1: cannot read the folder: %2").arg(QDir::toNativeSeparators(folder), qt_error_string(error));
    // macOS privacy refusals arrive as a permission error, so the hint is added for these two
    // codes and left off for others, such as a failing disk.
    if (error == EACCES || error == EPERM)
        text += QStringLiteral(" (on a Mac, give the terminal Full Disk Access in System Settings > Privacy & Security, "
                               "then open it again)");
    return text;
}

// The device folder BACKUP names: itself, the one a file inside it (Manifest.db) lies in, or
// the only device folder inside it. Several are listed, each refused one with its reason, and
// refused, so the user can name one. 0 when opened, else the exit status.
int locate(CommandContext &context, IosBackup &backup, bool info = false)
{
    // The path is kept as typed for the messages, while folder moves to the device folder found.
    const QString path = context.argument(0);
    QString folder = path;
    const QFileInfo given(path);
    if (!given.exists())
        return context.fail(QStringLiteral("%1: no such folder").arg(path));
    if (!given.isDir()) {
        // Climbs from the file to the nearest device folder: for B/3d/3dab it tries B/3d, then B.
        // At the root, path() returns the root itself, which ends the loop.
        QString up = given.absolutePath();
        while (!IosBackup::isDeviceFolder(up) && QFileInfo(up).path() != up)
            up = QFileInfo(up).path();
        // The loop also ends at the root without a find, so the result is tested once more.
        if (!IosBackup::isDeviceFolder(up)) {
            return context.fail(QStringLiteral("%1 is a file, not a backup; name the backup's folder").arg(path));
        }
        folder = up;
    }
    // Comes before the search for device folders, so that a folder the system refuses is reported
    // with the system's reason and not as one without a backup.
    const QString problem = unreadable(folder);
    if (!problem.isEmpty())
        return context.fail(problem);
    // With no device folder inside, folder stays as given and BackupPassword::open() words the
    // refusal.
    if (!IosBackup::isDeviceFolder(folder)) {
        const QStringList devices = IosBackup::deviceFolders(folder);
        if (devices.size() > 1) {
            QString list;
            for (const QString &device : devices) {
                // Within this loop the name info means the device record and hides the bool
                // parameter.
                const IosBackup::Device info = IosBackup::readDevice(device);
                list += QStringLiteral("\n  %1  %2, iOS %3, %4")
                            .arg(QDir::toNativeSeparators(device), orUnknown(info.name),
                                 orUnknown(info.iosVersion), localDate(info.date));
                // A fresh object for each device, opened without a password callback, just to
                // learn whether and why it would be refused.
                IosBackup probe;
                // An encrypted one opens with its password; only the others are refused here.
                if (!probe.open(device) && probe.refusal() == IosBackup::Encrypted) {
                    list += QStringLiteral("  (encrypted)");
                } else if (probe.refusal() != IosBackup::Accepted) {
                    // The reason without the folder it names, which the line begins with.
                    const QString reason = probe.errorString();
                    // With the reason "/b/X: no manifest" and the device /b/X, the prefix "/b/X: "
                    // is cut and "no manifest" remains; a reason that begins otherwise is shown
                    // whole.
                    const QString prefix = QDir::toNativeSeparators(device) + QStringLiteral(": ");
                    list += QStringLiteral("  (refused: %1)").arg(reason.startsWith(prefix) ? reason.mid(prefix.size()) : reason);
                }
            }
            // Each entry in the list brings its own leading line break, so nothing stands between
            // the colon and %3.
            return context.fail(QStringLiteral("%1 holds %2 backups; name one of them:%3")
                                    .arg(path).arg(devices.size()).arg(list));
        }
        if (devices.size() == 1)
            folder = devices.first();
    }
    // read and export want a plain refusal when the password is lacking; info passes a callback
    // that prints the device first. The exit status is the refusal's in both cases.
    if (!info)
        return BackupPassword::open(context, backup, folder);
    // Without a password, info still shows what the plists tell.
    return BackupPassword::open(context, backup, folder, [&context](const IosBackup::Device &device) {
        if (context.isSet(QStringLiteral("--json")))
            context.out() << QJsonDocument(deviceObject(device)).toJson(QJsonDocument::Indented);
        else
            printDevice(context, device);
    });
}

// False means that fail() has already printed the reason, so the caller has only to return 2. The
// options may then be partly filled and must not be used.
bool parseOptions(CommandContext &context, BackupReader::Options &options)
{
    if (context.isSet(QStringLiteral("--only"))) {
        const QStringList known = BackupReader::kindNames();
        // Empty parts are skipped, so "messages,,notes" gives two kinds and a lone "," gives none,
        // which the check after the loop catches.
        for (const QString &kind : context.value(QStringLiteral("--only")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString given = kind.trimmed();
            // Like format names, kind names are taken in any case.
            const QString name = given.toLower();
            if (!known.contains(name)) {
                context.fail(QStringLiteral("--only: unknown kind \"%1\" (kinds: %2)")
                                 .arg(given, known.join(QStringLiteral(", "))));
                return false;
            }
            options.kinds.append(name);
        }
        // An empty list of kinds stands for every kind further on, so letting "--only=," through
        // would widen the choice instead of narrowing it.
        if (options.kinds.isEmpty()) {
            context.fail(QStringLiteral("--only needs a comma list of kinds"));
            return false;
        }
    }
    for (const char *name : {"--since", "--until"}) {
        const QString option = QLatin1String(name);
        if (!context.isSet(option))
            continue;
        // The text must fit the pattern and be a real day: 2024-02-30 is refused just as
        // "yesterday" is.
        const QDate date = QDate::fromString(context.value(option), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            context.fail(QStringLiteral("%1 needs a date as yyyy-MM-dd, not \"%2\"").arg(option, context.value(option)));
            return false;
        }
        (option == QLatin1String("--since") ? options.since : options.until) = date;
    }
    // Compared only when both are given. The same day for both passes, and a single option leaves
    // the other end open.
    if (!options.since.isNull() && !options.until.isNull() && options.since > options.until) {
        context.fail(QStringLiteral("--since %1 is later than --until %2, so no day is left")
                         .arg(options.since.toString(Qt::ISODate), options.until.toString(Qt::ISODate)));
        return false;
    }
    // The option may be repeated, so values() is used; value() would give just the last text. An
    // empty text is an error and is not quietly dropped.
    for (const QString &text : context.values(QStringLiteral("--conversation"))) {
        if (text.trimmed().isEmpty()) {
            context.fail(QStringLiteral("--conversation needs a text to look for"));
            return false;
        }
        options.conversations.append(text.trimmed());
    }
    return true;
}

QString picturePath(const QString &dataFile)
{
    QString base = dataFile;
    if (base.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        base.chop(5);
    return base + QStringLiteral(".media");
}

// Reads the backup and writes OUT.json and OUT.media; on a stop or a failure neither is left
// and an earlier OUT.media is as it was. Returns the exit status; 0 when written.
int readInto(CommandContext &context, const IosBackup &backup, const BackupReader::Options &given,
             const QString &dataFile, BackupContents &contents)
{
    // A copy, because the media folder is set here while the caller's options stay as they were
    // parsed.
    BackupReader::Options options = given;
    // The file names what it refers to from its own folder, whatever folder the tool runs in.
    const QString dataPath = QFileInfo(dataFile).absoluteFilePath();
    const QString mediaDir = picturePath(dataPath);
    options.mediaFolder = mediaDir;
    // Found out before the backup is read, not after; the backup itself is never written.
    QString problem;
    if (OutputFolder::liesInside(dataPath, backup.device().folder) || OutputFolder::liesInside(mediaDir, backup.device().folder))
        return context.fail(QStringLiteral("%1 lies inside the backup %2; give a file outside it")
                                .arg(dataFile, QDir::toNativeSeparators(backup.device().folder)));
    // The slash test catches "out/" even when no such folder exists yet; isDir() catches an
    // existing folder named without the slash.
    if (dataFile.endsWith(QLatin1Char('/')) || QFileInfo(dataPath).isDir())
        return context.fail(QStringLiteral("%1 is a folder; give the name of a file").arg(dataFile));
    // The folder is made only after the refusals above, so a name that is turned down leaves no
    // new folder behind.
    if (!OutputFolder::make(QFileInfo(dataPath).absolutePath(), problem))
        return context.fail(problem);
    // Needs the parent folder in place, hence after make(). The false says that the target is a
    // file and not a folder.
    problem = OutputFolder::writeProblem(dataPath, false);
    if (!problem.isEmpty())
        return context.fail(problem);
    // From begin() on, the earlier media folder is in this object's care: each way out below must
    // call restore(), or finish() on success. A new early return has to do the same.
    MediaRefresh media(mediaDir);
    if (!media.begin())
        return context.fail(media.problem());
    BackupReader reader(backup);
    reader.setOptions(options);
    reader.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    const bool complete = reader.read(contents);
    // Printed even when the reading was stopped. qAsConst keeps the loop from detaching the shared
    // list.
    for (const QString &warning : qAsConst(contents.warnings))
        context.err() << "pdexport: warning: " << warning << '\n';
    context.err().flush();
    // The media folder is put back first, then the progress line is closed so that the message
    // starts on a line of its own. reportStatus() prints the status line here and returns 130
    // after Ctrl-C, otherwise 1.
    const auto stopped = [&]() {
        media.restore();
        context.progress().finish();
        context.tell(QStringLiteral("stopped while reading the backup; nothing was written"));
        return context.reportStatus(1);
    };
    if (!complete)
        return stopped();
    QMap<QString, QString> avatars;
    // QSaveFile writes to a temporary file and replaces the target in commit(). Until then an
    // earlier OUT.json is untouched, and returning without commit() drops the new one.
    QSaveFile file(dataPath);
    // The order matters: the photos are written first, because the avatars map handed to them is
    // what the writer then takes to refer to them.
    if (!ContactPhotos::write(contents, mediaDir, dataPath, avatars)
        || !file.open(QIODevice::WriteOnly)
        || !PhoneDataWriter::write(file, contents.groups, contents.contacts, avatars, contents.recordSets,
                                   contents.sessions)) {
        media.restore();
        return context.fail(QStringLiteral("%1: cannot write the file: %2").arg(dataFile, file.errorString()));
    }
    // Ctrl-C while the file was written stops it too: it is whole, but no longer asked for.
    if (ProgressReporter::interrupted()) {
        // Gives up the temporary file, so the earlier OUT.json, if there was one, stays.
        file.cancelWriting();
        return stopped();
    }
    // Committed while the media can still be restored, so a failure here leaves both outputs as
    // they were.
    if (!file.commit()) {
        media.restore();
        return context.fail(QStringLiteral("%1: cannot write the file: %2").arg(dataFile, file.errorString()));
    }
    // Only now, with the data file in place, is the new media folder kept for good.
    media.finish();
    return 0;
}

// A kind's count in the words backup info, backup read and the export's summary share, or why
// the backup lacks it.
QString countText(const QString &kind, const BackupReader::KindCount &count)
{
    // A reason for a missing kind wins over its numbers, so callers may leave the counts as they
    // are.
    return count.missing.isEmpty() ? BackupExport::countWords(kind, count.records, count.items)
                                   : QStringLiteral("missing: ") + count.missing;
}

// What was read of each kind asked for, in the words backup info uses; a kind read for nothing
// is named as missing with the reason.
void printCounts(CommandContext &context, const IosBackup &backup, const BackupReader::Options &options,
                 const BackupContents &contents)
{
    // This reader is consulted only for kinds of which nothing was read; the other numbers come
    // from contents and so reflect the filters.
    BackupReader reader(backup);
    for (const QString &kind : BackupReader::kindNames()) {
        if (!options.kinds.isEmpty() && !options.kinds.contains(kind))
            continue;
        BackupReader::KindCount count;
        // A starting value for each kind; the branches below set it to -1, meaning that no item
        // count applies, where the kind has none to show.
        count.items = BackupExport::itemCount(contents, kind);
        if (kind == QLatin1String("contacts")) {
            count.records = contents.contacts.size();
            count.items = -1;
        } else if (kind == QLatin1String("messages")) {
            // For messages the records are the conversations, and the item count from above is
            // kept.
            count.records = contents.sessions.size();
        } else if (const PRData *set = contents.recordSets.value(kind)) {
            // Of the kinds held as record sets, whatsapp and notes keep their item count. A kind
            // without a set comes through here unchanged.
            count.records = set->count(PRData::AllRecords);
            if (kind != QLatin1String("whatsapp") && kind != QLatin1String("notes"))
                count.items = -1;
        }
        // Contacts with nothing but groups, and notes that are all locked, have no records and yet
        // were read; without these two cases they would be looked up as if nothing had been found.
        const bool read = count.records > 0 || (kind == QLatin1String("contacts") && !contents.groups.isEmpty())
            || (kind == QLatin1String("notes") && contents.lockedNotes > 0);
        if (!read) {
            // Nothing read: an empty kind counts zero, a missing one says why.
            const BackupReader::KindCount held = reader.kindCount(kind);
            count.missing = held.missing;
            // Keeps a count of items only where the reader has one for this kind, so that an empty
            // kind is worded as info words it.
            count.items = held.items < 0 ? -1 : count.items;
        }
        QString words = countText(kind, count);
        if (kind == QLatin1String("contacts") && count.missing.isEmpty())
            words += QStringLiteral(", ") + BackupExport::countWords(QStringLiteral("groups"), contents.groups.size());
        context.out() << kind << ": " << words << '\n';
    }
}

// The options and the device folder every command but info needs; 0, else the exit status.
int prepare(CommandContext &context, BackupReader::Options &options, IosBackup &backup)
{
    // The options go first, so that a mistyped one is reported before a password is asked for. The
    // 2 matches what fail() returned inside parseOptions().
    return parseOptions(context, options) ? locate(context, backup) : 2;
}

} // namespace

namespace BackupCommands {

int info(CommandContext &context)
{
    IosBackup backup;
    // The true makes a locked backup print its device details before it is refused.
    if (const int status = locate(context, backup, true))
        return status;
    const IosBackup::Device &device = backup.device();
    BackupReader reader(backup);
    // Gathered once and used by both the JSON and the plain form.
    const QMap<QString, BackupReader::KindCount> kinds = reader.kindCounts();
    if (context.isSet(QStringLiteral("--json"))) {
        QJsonObject object = deviceObject(device);
        QJsonObject countObject;
        const QMap<QString, qint64> counts = reader.counts();
        // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53, far above a
        // count of records.
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            countObject.insert(it.key(), double(it.value()));
        object.insert(QStringLiteral("counts"), countObject);
        QJsonObject kindObject;
        // A kind has either records, with items where they apply, or the reason it is missing. The
        // words are added in both cases, so a reader of the JSON can show the same text as the
        // plain form.
        for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
            QJsonObject one;
            if (it->missing.isEmpty()) {
                one.insert(QStringLiteral("records"), double(it->records));
                if (it->items >= 0)
                    one.insert(QStringLiteral("items"), double(it->items));
            } else {
                one.insert(QStringLiteral("missing"), it->missing);
            }
            one.insert(QStringLiteral("words"), countText(it.key(), it.value()));
            kindObject.insert(it.key(), one);
        }
        object.insert(QStringLiteral("kinds"), kindObject);
        context.out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
        // Returns without reportStatus(), whose status line would follow the object on the same
        // stream and break the JSON.
        return 0;
    }
    printDevice(context, device);
    // Goes by kindNames() and not by the map, which would sort the kinds alphabetically. Ten
    // columns and a space match the labels of printDevice().
    for (const QString &kind : BackupReader::kindNames())
        context.out() << kind.leftJustified(10) << ' ' << countText(kind, kinds.value(kind)) << '\n';
    return 0;
}

int read(CommandContext &context)
{
    // A second argument is taken for an output file given without -o, and the message spells out
    // the command: "backup read B out.json" is answered with "pdexport backup read B -o out.json".
    if (context.argumentCount() > 1)
        return context.fail(QStringLiteral("backup read writes the file that -o names: pdexport backup read %1 -o %2")
                                .arg(context.argument(0), context.argument(1)));
    if (!context.isSet(QStringLiteral("-o")))
        return context.fail(QStringLiteral("backup read needs -o OUT.json"));
    BackupReader::Options options;
    IosBackup backup;
    if (const int status = prepare(context, options, backup))
        return status;
    BackupContents contents;
    const QString dataFile = context.value(QStringLiteral("-o"));
    const int status = readInto(context, backup, options, dataFile, contents);
    // A stop has already printed its status line, and a refusal through fail() has none; leaving
    // here avoids a second line and counts for a file that was not written.
    if (status != 0 || context.statusReported())
        return status;
    printCounts(context, backup, options, contents);
    context.out() << "written: " << dataFile << '\n';
    // A Ctrl-C that arrives after the file was committed still turns the exit status into 130.
    return context.reportStatus(0);
}

int exportAll(CommandContext &context)
{
    const QString media = context.isSet(QStringLiteral("--media")) ? context.value(QStringLiteral("--media"))
                                                                  : QStringLiteral("converted");
    // Checked before the backup is opened, so that a typing error does not cost a password prompt
    // first.
    if (media != QLatin1String("converted") && media != QLatin1String("original"))
        return context.fail(QStringLiteral("--media takes converted or original, not \"%1\"").arg(media));
    BackupReader::Options options;
    IosBackup backup;
    if (const int status = prepare(context, options, backup))
        return status;
    // Stays 0 when --jobs is absent. A user cannot give 0, since the smallest number accepted is
    // 1.
    int jobs = 0;
    if (context.isSet(QStringLiteral("--jobs")) && !context.integerOption(QStringLiteral("--jobs"), 1, jobs))
        return 2;
    // Tidies the path used from here on: "out//a/../b/" becomes "out/b".
    const QString dir = QDir::cleanPath(context.argument(1));
    BackupExport job(backup);
    BackupExport::Options exportOptions;
    // Copied one by one because the reader and the export have options types of their own.
    exportOptions.kinds = options.kinds;
    exportOptions.since = options.since;
    exportOptions.until = options.until;
    exportOptions.conversations = options.conversations;
    exportOptions.jobs = jobs;
    exportOptions.convertMedia = media == QLatin1String("converted");
    job.setOptions(exportOptions);
    ProgressReporter &reporter = context.progress();
    // Connected before run(), so that the progress is followed from the start; finish() below
    // comes before an outcome is worded.
    ExportLines::follow(job, reporter);
    const BackupExport::Outcome outcome = job.run(dir);
    ExportLines::finish(context, job, reporter);
    // The first three outcomes leave without a status line, with 2 for a failure and 1 when
    // nothing matched. The rest produced a result worth summing up, so they go on to print(), and
    // reportStatus() makes the exit status from what it returns.
    switch (outcome) {
    case BackupExport::CannotWrite:
    case BackupExport::ReadFailed:
        return context.fail(job.errorString());
    case BackupExport::NothingMatched:
        context.tell(job.errorString());
        return 1;
    case BackupExport::Done:
    case BackupExport::SomeFailed:
    case BackupExport::Stopped:
        break;
    }
    return context.reportStatus(ExportLines::print(context, job, outcome, dir));
}

} // namespace BackupCommands
