#include "backupcommands.h"

#include "backuppassword.h"
#include "commandcontext.h"
#include "conversationpages.h"
#include "phonedatawriter.h"
#include "toolstep.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/contactmatcher.h"
#include "backup/iosbackup.h"

#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"
#include "host/ioscontact.h"
#include "host/msgsession.h"
#include "host/prdata.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

namespace {

// The exports of backup export besides the contact ones, each run when the phone holds the
// record set. In the command line {data} is the phone-data file, {dir} the export folder,
// {out} its folder for the kind and {owner} the device name.
const ToolStep kSteps[] = {
    {"calls", "records export html {data} calls {dir} --owner {owner} --kind calls", "{out}/{owner}'s calls.html"},
    {"calls", "records export csv {data} calls {dir} --owner {owner} --kind calls", "{out}/{owner}'s calls.csv"},
    {"calendar", "records export ics {data} calendar {dir} --owner {owner} --kind calendar", "{out}/{owner}'s calendar.ics"},
    {"calendar", "records export html {data} calendar {dir} --owner {owner} --kind calendar", "{out}/{owner}'s calendar.html"},
    {"bookmarks", "records export html {data} bookmarks {dir} --owner {owner} --kind bookmarks", "{out}/{owner}'s bookmarks.html"},
    {"bookmarks", "records export csv {data} bookmarks {dir} --owner {owner} --kind bookmarks", "{out}/{owner}'s bookmarks.csv"},
    {"notes", "records export csv {data} notes {dir} --owner {owner} --kind notes", "{out}/{owner}'s notes.csv"},
    {"notes", "records export txt {data} notes {dir} --owner {owner} --kind notes", "{out}/{owner}'s notes.txt"},
    {"notes", "records export html {data} notes {dir} --owner {owner} --kind notes", "{out}/{owner}'s notes.html"},
    {nullptr, nullptr, nullptr}
};

const ToolStep *const kTables[] = {ToolStep::kContactSteps, kSteps};

// Conversations and chats are exported from the records just read, not from the phone-data
// file again: a phone's millions of messages are then held once. {out} is the kind's folder.
struct DirectStep {
    const char *kind;
    DATA_FT format;
    const char *command;    // how the line names it, as the other steps are named
    const char *result;
};

const DirectStep kDirectSteps[] = {
    {"messages", FT_CSV, "messages export csv", "{out}/csv/messages.csv"},
    {"messages", FT_TXT, "messages export txt", "{out}/txt/messages.txt"},
    {"messages", FT_HTML, "messages export html", "{out}/html"},
    {"whatsapp", FT_HTML, "records export html", "{out}/html"},
    {"whatsapp", FT_CSV, "records export csv", "{out}/{owner}'s whatsapp.csv"},
    {"whatsapp", FT_TXT, "records export txt", "{out}/{owner}'s whatsapp.txt"},
    {nullptr, FT_CSV, nullptr, nullptr}
};

// The index of the conversation and chat pages stands in this kind's folder.
const char kIndexKind[] = "messages";
const char kPhoneFolder[] = "phone";
const char kPhoneFile[] = "phone.json";

QString localDate(const QDateTime &utc)
{
    return utc.isValid() ? QLocale::c().toString(utc.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm"))
                         : QStringLiteral("unknown");
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

void printDevice(CommandContext &context, const IosBackup::Device &device)
{
    context.out() << "folder     " << QDir::toNativeSeparators(device.folder) << '\n'
                  << "device     " << orUnknown(device.name) << '\n'
                  << "model      " << orUnknown(device.model) << '\n'
                  << "iOS        " << orUnknown(device.iosVersion) << '\n'
                  << "date       " << localDate(device.date) << '\n'
                  << "encrypted  " << (device.encrypted ? "yes" : "no") << '\n';
}

QJsonObject deviceObject(const IosBackup::Device &device)
{
    QJsonObject object;
    object.insert(QStringLiteral("device"), device.name);
    object.insert(QStringLiteral("model"), device.model);
    object.insert(QStringLiteral("iosVersion"), device.iosVersion);
    object.insert(QStringLiteral("date"), device.date.isValid()
                      ? QLocale::c().toString(device.date.toLocalTime(), QStringLiteral("yyyy-MM-ddThh:mm:ss"))
                      : QString());
    object.insert(QStringLiteral("encrypted"), device.encrypted);
    return object;
}

// The device folder BACKUP names: itself, or the only device folder inside it. Several are
// listed and refused, so the user can name one. 0 when opened, else the exit status.
int locate(CommandContext &context, IosBackup &backup, bool info = false)
{
    const QString path = context.argument(0);
    QString folder = path;
    if (!QFileInfo(path).isDir())
        return context.fail(QStringLiteral("%1: no such folder").arg(path));
    if (!IosBackup::isDeviceFolder(path)) {
        const QStringList devices = IosBackup::deviceFolders(path);
        if (devices.size() > 1) {
            QString list;
            for (const QString &device : devices) {
                const IosBackup::Device info = IosBackup::readDevice(device);
                list += QStringLiteral("\n  %1  %2, iOS %3, %4")
                            .arg(QDir::toNativeSeparators(device), orUnknown(info.name),
                                 orUnknown(info.iosVersion), localDate(info.date));
            }
            return context.fail(QStringLiteral("%1 holds %2 backups; name one of them:%3")
                                    .arg(path).arg(devices.size()).arg(list));
        }
        if (devices.size() == 1)
            folder = devices.first();
    }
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

bool parseOptions(CommandContext &context, BackupReader::Options &options)
{
    if (context.isSet(QStringLiteral("--only"))) {
        const QStringList known = BackupReader::kindNames();
        for (const QString &kind : context.value(QStringLiteral("--only")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = kind.trimmed();
            if (!known.contains(name)) {
                context.fail(QStringLiteral("--only: unknown kind \"%1\" (kinds: %2)")
                                 .arg(name, known.join(QStringLiteral(", "))));
                return false;
            }
            options.kinds.append(name);
        }
        if (options.kinds.isEmpty()) {
            context.fail(QStringLiteral("--only needs a comma list of kinds"));
            return false;
        }
    }
    for (const char *name : {"--since", "--until"}) {
        const QString option = QLatin1String(name);
        if (!context.isSet(option))
            continue;
        const QDate date = QDate::fromString(context.value(option), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            context.fail(QStringLiteral("%1 needs a date as yyyy-MM-dd, not \"%2\"").arg(option, context.value(option)));
            return false;
        }
        (option == QLatin1String("--since") ? options.since : options.until) = date;
    }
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

// Each contact with a photo under every number and address it is known by: its own, and the
// conversations' handles that the matching rule gives to it, which the pages look pictures up by.
QMap<QString, const IosContact *> photoAddresses(const QList<IosContact *> &contacts,
                                                 const QList<MsgSession *> &sessions)
{
    QMap<QString, const IosContact *> owners;
    ContactMatcher matcher;
    for (int i = 0; i < contacts.size(); ++i) {
        const IosContact *contact = contacts.at(i);
        if (contact->photo.isEmpty())
            continue;
        for (const auto *list : {&contact->phones, &contact->emails}) {
            for (const IosContactSimpleProperty *property : *list) {
                if (property->value.isEmpty())
                    continue;
                if (!owners.contains(property->value))
                    owners.insert(property->value, contact);
                matcher.addAddress(property->value, QString::number(i));
            }
        }
    }
    for (const MsgSession *session : sessions) {
        for (const MsgHandle *handle : session->handles) {
            if (!handle || handle->address.isEmpty() || owners.contains(handle->address))
                continue;
            bool found = false;
            const int index = matcher.nameFor(handle->address).toInt(&found);
            if (found)
                owners.insert(handle->address, contacts.at(index));
        }
    }
    return owners;
}

// Writes each contact's photo into the media folder once, keyed by every number and address
// of the contact; only pictures Qt reads, since the loader opens each one.
bool writeAvatars(const BackupContents &contents, const QString &mediaDir,
                  const QString &dataFile, QMap<QString, QString> &avatars)
{
    const QDir base = QFileInfo(dataFile).absoluteDir();
    QHash<const IosContact *, QString> written;
    bool madeFolder = false;
    const QMap<QString, const IosContact *> owners = photoAddresses(contents.contacts, contents.sessions);
    for (auto it = owners.constBegin(); it != owners.constEnd(); ++it) {
        const IosContact *contact = it.value();
        if (!written.contains(contact)) {
            QBuffer buffer;
            buffer.setData(contact->photo);
            QImageReader reader(&buffer);
            QString relative;
            if (reader.canRead()) {
                if (!madeFolder && !QDir().mkpath(mediaDir))
                    return false;
                madeFolder = true;
                const QString path = QDir(mediaDir).filePath(
                    QStringLiteral("contact-%1.%2").arg(contact->id).arg(QString::fromLatin1(reader.format())));
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(contact->photo) != contact->photo.size())
                    return false;
                relative = base.relativeFilePath(path);
            }
            written.insert(contact, relative);
        }
        const QString &relative = written.value(contact);
        if (!relative.isEmpty())
            avatars.insert(it.key(), relative);
    }
    return true;
}

// Reads the backup and writes OUT.json and OUT.media; on a stop or a failure neither is left.
// Returns the exit status; 0 when written.
int readInto(CommandContext &context, const IosBackup &backup, const BackupReader::Options &given,
             const QString &dataFile, BackupContents &contents)
{
    BackupReader::Options options = given;
    // The file names what it refers to from its own folder, whatever folder the tool runs in.
    const QString dataPath = QFileInfo(dataFile).absoluteFilePath();
    const QString mediaDir = picturePath(dataPath);
    options.mediaFolder = mediaDir;
    const bool mediaExisted = QFileInfo::exists(mediaDir);
    BackupReader reader(backup);
    reader.setOptions(options);
    reader.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    const bool complete = reader.read(contents);
    for (const QString &warning : qAsConst(contents.warnings))
        context.err() << "pdexport: warning: " << warning << '\n';
    context.err().flush();
    const auto discard = [&]() {
        if (!mediaExisted)
            QDir(mediaDir).removeRecursively();
    };
    if (!complete) {
        discard();
        return context.reportStatus(1);
    }
    QMap<QString, QString> avatars;
    QSaveFile file(dataPath);
    if (!QDir().mkpath(QFileInfo(dataPath).absolutePath())
        || !writeAvatars(contents, mediaDir, dataPath, avatars)
        || !file.open(QIODevice::WriteOnly)
        || !PhoneDataWriter::write(file, contents.groups, contents.contacts, avatars, contents.recordSets,
                                   contents.sessions)
        || !file.commit()) {
        discard();
        return context.fail(QStringLiteral("%1: cannot write the file: %2").arg(dataFile, file.errorString()));
    }
    return 0;
}

void printCounts(CommandContext &context, const BackupContents &contents)
{
    context.out() << "contacts: " << contents.contacts.size() << ", groups: " << contents.groups.size() << '\n';
    for (auto it = contents.recordSets.constBegin(); it != contents.recordSets.constEnd(); ++it)
        context.out() << it.key() << ": " << it.value()->count(PRData::AllRecords) << '\n';
}

// The contact photos as the conversation pages take them, keyed by every number and address.
QMap<QString, QImage> avatarPictures(const BackupContents &contents)
{
    QMap<QString, QImage> avatars;
    QHash<const IosContact *, QImage> pictures;
    const QMap<QString, const IosContact *> owners = photoAddresses(contents.contacts, contents.sessions);
    for (auto it = owners.constBegin(); it != owners.constEnd(); ++it) {
        if (!pictures.contains(it.value()))
            pictures.insert(it.value(), QImage::fromData(it.value()->photo));
        const QImage &picture = pictures.value(it.value());
        if (!picture.isNull())
            avatars.insert(it.key(), picture);
    }
    return avatars;
}

ToolStep::Values values(const QString &data, const QString &dir, const QString &out, const QString &owner)
{
    return {{QStringLiteral("data"), data}, {QStringLiteral("dir"), dir}, {QStringLiteral("out"), out},
            {QStringLiteral("owner"), owner}};
}

// Prints the line of one result, with the status of a failed one, which it counts.
void printLine(CommandContext &context, const QString &words, const QString &result, bool failed, int status,
               int &failures)
{
    QString line = QStringLiteral("%1 -> %2").arg(words, result);
    if (failed) {
        ++failures;
        // A step the library never ran (its input could not be read) has no status to show.
        line += status != 0 ? QStringLiteral("  (failed, status %1)").arg(status) : QStringLiteral("  (failed)");
    }
    context.out() << line << '\n';
    context.out().flush();
}

// Runs one direct step; the exporters' own codes: 0 done, -2 stopped, anything else failed.
int runDirect(CommandContext &context, const DirectStep &step, BackupContents &contents, const QString &dir,
              const QString &owner, const QMap<QString, QImage> &avatars, ConversationPages &pages)
{
    const ProgressCallback callback = CommandContext::progressCallback();
    const QString out = dir + QLatin1Char('/') + QLatin1String(step.kind);
    PRData *set = contents.recordSets.value(QLatin1String(step.kind));
    if (step.format == FT_HTML) {
        pages.setProgressCallback(callback, context.progressContext());
        return set ? pages.writeChats(*set, out, owner, dir + QLatin1Char('/') + QLatin1String(kIndexKind))
                   : pages.write(out);
    }
    if (!set) {
        const QString file = ToolStep::expand(QLatin1String(step.result), values(QString(), dir, out, owner));
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return -1;
        const QList<const MsgSession *> sessions(contents.sessions.cbegin(), contents.sessions.cend());
        SMSDataExporter exporter(sessions, avatars);
        exporter.setProgressCallback(callback, context.progressContext());
        return exporter.export2(file, step.format, 0);
    }
    WhatsAppDataExporter exporter;
    exporter.setProgressCallback(callback, context.progressContext());
    return exporter.export2(set, dir, step.format, owner, QLatin1String(step.kind), set->count(PRData::AllRecords), true);
}

// The options and the device folder every command but info needs; 0, else the exit status.
int prepare(CommandContext &context, BackupReader::Options &options, IosBackup &backup)
{
    return parseOptions(context, options) ? locate(context, backup) : 2;
}

} // namespace

namespace BackupCommands {

int info(CommandContext &context)
{
    IosBackup backup;
    if (const int status = locate(context, backup, true))
        return status;
    const IosBackup::Device &device = backup.device();
    BackupReader reader(backup);
    const QMap<QString, qint64> counts = reader.counts();
    if (context.isSet(QStringLiteral("--json"))) {
        QJsonObject object = deviceObject(device);
        QJsonObject countObject;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            countObject.insert(it.key(), double(it.value()));
        object.insert(QStringLiteral("counts"), countObject);
        context.out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return 0;
    }
    printDevice(context, device);
    for (const QString &kind : BackupReader::kindNames()) {
        QString shown;
        if (!BackupReader::isReadable(kind))
            shown = QStringLiteral("not read by this version");
        else if (counts.contains(kind))
            shown = QString::number(counts.value(kind));
        else
            shown = QStringLiteral("not in this backup");
        context.out() << kind.leftJustified(10) << ' ' << shown << '\n';
    }
    return 0;
}

int read(CommandContext &context)
{
    if (!context.isSet(QStringLiteral("-o")) || context.value(QStringLiteral("-o")).isEmpty())
        return context.fail(QStringLiteral("backup read needs -o OUT.json"));
    BackupReader::Options options;
    IosBackup backup;
    if (const int status = prepare(context, options, backup))
        return status;
    BackupContents contents;
    const QString dataFile = context.value(QStringLiteral("-o"));
    const int status = readInto(context, backup, options, dataFile, contents);
    if (status != 0 || context.statusReported())
        return status;
    printCounts(context, contents);
    context.out() << "written: " << dataFile << '\n';
    return context.reportStatus(0);
}

int exportAll(CommandContext &context)
{
    BackupReader::Options options;
    IosBackup backup;
    if (const int status = prepare(context, options, backup))
        return status;
    const QString dir = QDir::cleanPath(context.argument(1));
    const QString data = dir + QLatin1Char('/') + QLatin1String(kPhoneFolder) + QLatin1Char('/')
        + QLatin1String(kPhoneFile);
    BackupContents contents;
    const int status = readInto(context, backup, options, data, contents);
    if (status != 0 || context.statusReported())
        return status;
    context.out() << "phone data -> " << data << '\n';
    const QString owner = backup.device().name.isEmpty() ? QStringLiteral("iPhone") : backup.device().name;

    CommandContext::Settings settings;
    settings.printStatus = false;
    settings.barOnlyOnTerminal = true;
    int failures = 0;
    const QStringList quiet = context.isSet(QStringLiteral("--quiet")) ? QStringList{QStringLiteral("--quiet")}
                                                                        : QStringList();
    for (const ToolStep *table : kTables) {
        for (const ToolStep *step = table; step->kind; ++step) {
            const QString kind = QLatin1String(step->kind);
            const bool present = kind == QLatin1String("contacts") ? !contents.contacts.isEmpty()
                                                                    : contents.recordSets.contains(kind);
            if (!present)
                continue;
            const QString out = dir + QLatin1Char('/') + kind;
            if (!QDir().mkpath(out))
                return context.fail(QStringLiteral("cannot create %1").arg(out));
            int stepStatus = 0;
            const int exitStatus = step->run(context, settings, values(data, dir, out, owner), quiet, &stepStatus);
            printLine(context, step->words(), step->resultPath(values(data, dir, out, owner)), exitStatus != 0,
                      stepStatus, failures);
        }
    }
    QMap<QString, QImage> avatars;
    if (!contents.sessions.isEmpty())
        avatars = avatarPictures(contents);
    ConversationPages pages(contents.sessions, avatars);
    bool paged = false;
    for (const DirectStep *step = kDirectSteps; step->kind; ++step) {
        const QString kind = QLatin1String(step->kind);
        if (kind == QLatin1String("messages") ? contents.sessions.isEmpty() : !contents.recordSets.contains(kind))
            continue;
        const QString out = dir + QLatin1Char('/') + kind;
        if (!QDir().mkpath(out))
            return context.fail(QStringLiteral("cannot create %1").arg(out));
        const int result = runDirect(context, *step, contents, dir, owner, avatars, pages);
        if (result == -2)
            return context.reportStatus(1);
        paged = paged || step->format == FT_HTML;
        printLine(context, QLatin1String(step->command),
                  ToolStep::expand(QLatin1String(step->result), values(data, dir, out, owner)), result != 0, result,
                  failures);
    }
    if (paged) {
        const QString index = dir + QLatin1Char('/') + QLatin1String(kIndexKind);
        printLine(context, QStringLiteral("conversation index"), index + QLatin1Char('/') + ConversationPages::indexName(),
                  !pages.writeIndex(index), 0, failures);
    }
    return context.reportStatus(failures == 0 ? 0 : 1);
}

} // namespace BackupCommands
