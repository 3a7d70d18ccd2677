/*
 * Writes a phone backup, or contents already read, as a folder of contact, call, calendar,
 * bookmark, note, message and chat files with an index and a start page. A run checks the folder,
 * reads the records if it was given a backup, and plans a step for each table row whose kind is
 * present. Steps run in turn or on a thread pool, each in its own stage, which is put in place
 * only on success. The page index follows them, then the summary, the start page and the saved
 * record. One atomic flag, which the progress callbacks pass on, stops the work.
 */
#include "backupexport.h"

#include "contactphotos.h"
#include "conversationpages.h"
#include "exportrecord.h"
#include "mediarefresh.h"
#include "outputfolder.h"
#include "outputstage.h"
#include "phonedatawriter.h"
#include "startpage.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "frame/dataexporter.h"
#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"
#include "host/ioscontact.h"
#include "host/msgsession.h"
#include "host/prdata.h"
#include "host/prwhatsappitem.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <mutex>

namespace {

// What each step runs.
enum Runner {
    PhoneDataFile,
    ContactFile,      // one file of every contact; format, mode 2
    ContactCards,     // one file per contact in a folder; mode 1
    RecordFile,       // a record set's file, named by the library from the owner and the kind
    MessageFile,      // the conversations as one CSV or text file
    MessagePages,     // one page folder per conversation
    ChatPages,        // one page folder per chat
    PageIndex,        // the index of the conversation and chat pages
};

// Every result of the export, in the order they are listed. {owner} is the device name; the
// result is relative to the export folder. A kind's steps run when the source holds the kind.
struct StepRow {
    const char *kind;
    Runner runner;
    // Read only by the steps that hand a format code to an exporter; the phone-data, page and
    // index steps do not look at it.
    DATA_FT format;
    const char *words;     // the tool's command words, which name the result in its lines
    const char *what;      // what it holds, in words; the progress says "writing" and this
    // For the owner "iPhone", "calls/{owner}'s calls.csv" becomes "calls/iPhone's calls.csv".
    const char *result;
};

// The order here is the order of the listed results and, with one job, of the work. The index row
// stands last, so in a one-job run the first unfinished row is the one being written. Its kind is
// messages, though it serves the chat pages too.
const StepRow kSteps[] = {
    {"phone", PhoneDataFile, FT_CSV, "phone data", "the phone-data file", "phone/phone.json"},
    {"contacts", ContactFile, FT_CSV, "contacts export csv", "contacts (CSV)", "contacts/contacts.csv"},
    {"contacts", ContactFile, FT_CSV_AOL, "contacts export csv-aol", "contacts (AOL CSV)", "contacts/contacts-aol.csv"},
    {"contacts", ContactFile, FT_CSV_HOTMAIL, "contacts export csv-hotmail", "contacts (Hotmail CSV)", "contacts/contacts-hotmail.csv"},
    {"contacts", ContactFile, FT_CSV_OUTLOOK, "contacts export csv-outlook", "contacts (Outlook CSV)", "contacts/contacts-outlook.csv"},
    {"contacts", ContactFile, FT_VCARD, "contacts export vcard", "contacts (vCard)", "contacts/contacts.vcf"},
    {"contacts", ContactFile, FT_VCARD_GMAIL, "contacts export vcard-gmail", "contacts (Gmail vCard)", "contacts/contacts-gmail.vcf"},
    {"contacts", ContactFile, FT_VCARD_YAHOO, "contacts export vcard-yahoo", "contacts (Yahoo vCard)", "contacts/contacts-yahoo.vcf"},
    {"contacts", ContactCards, FT_VCARD, "contacts export vcard", "a card per contact", "contacts/cards"},
    {"calls", RecordFile, FT_HTML, "records export html", "the calls page", "calls/{owner}'s calls.html"},
    {"calls", RecordFile, FT_CSV, "records export csv", "calls (CSV)", "calls/{owner}'s calls.csv"},
    {"calendar", RecordFile, FT_ICS, "records export ics", "the calendar (iCalendar)", "calendar/{owner}'s calendar.ics"},
    {"calendar", RecordFile, FT_HTML, "records export html", "the calendar page", "calendar/{owner}'s calendar.html"},
    {"bookmarks", RecordFile, FT_HTML, "records export html", "the bookmarks page", "bookmarks/{owner}'s bookmarks.html"},
    {"bookmarks", RecordFile, FT_CSV, "records export csv", "bookmarks (CSV)", "bookmarks/{owner}'s bookmarks.csv"},
    {"notes", RecordFile, FT_CSV, "records export csv", "notes (CSV)", "notes/{owner}'s notes.csv"},
    {"notes", RecordFile, FT_TXT, "records export txt", "notes (text)", "notes/{owner}'s notes.txt"},
    {"notes", RecordFile, FT_HTML, "records export html", "the notes page", "notes/{owner}'s notes.html"},
    {"messages", MessageFile, FT_CSV, "messages export csv", "messages (CSV)", "messages/csv/messages.csv"},
    {"messages", MessageFile, FT_TXT, "messages export txt", "messages (text)", "messages/txt/messages.txt"},
    {"messages", MessagePages, FT_HTML, "messages export html", "the conversation pages", "messages/html"},
    {"whatsapp", ChatPages, FT_HTML, "records export html", "the chat pages", "whatsapp/html"},
    {"whatsapp", RecordFile, FT_CSV, "records export csv", "chats (CSV)", "whatsapp/{owner}'s whatsapp.csv"},
    {"whatsapp", RecordFile, FT_TXT, "records export txt", "chats (text)", "whatsapp/{owner}'s whatsapp.txt"},
    {"messages", PageIndex, FT_HTML, "conversation index", "the conversation index", "messages/index.html"},
};

// Relative to the export folder. The reader puts its media there directly, the phone-data step
// writes the contact photos to the same place inside its stage, and run removes the parent folder
// again if it stayed empty.
const char kPhoneMedia[] = "phone/phone.media";
// The data type of each kind's record set: a host that names its sets otherwise ("chats") is
// still understood by what the set holds.
struct KindType {
    const char *kind;
    int dataType;
};
// Kinds that are not listed here, such as groups, are found only under their own name.
const KindType kKindTypes[] = {
    {"whatsapp", PRData::Chats},
    {"calls", 3},
    {"calendar", PRData::Calendar},
    {"bookmarks", PRData::Bookmarks},
    {"notes", PRData::Notes},
};

// The kind's record set: the one named by the kind, else the first (by name) of its data type
// that no other kind is named by; null when there is none.
PRData *setOf(const BackupContents &contents, const QString &kind)
{
    // A null stored under the name counts as absent, and the search by data type goes on.
    if (PRData *named = contents.recordSets.value(kind))
        return named;
    for (const KindType &type : kKindTypes) {
        if (kind != QLatin1String(type.kind))
            continue;
        for (auto it = contents.recordSets.constBegin(); it != contents.recordSets.constEnd(); ++it) {
            // When notes are looked for, a set of the notes type named "calls" is passed over,
            // while one named "memos" is taken. Without this test one set could be exported as two
            // kinds.
            bool otherKind = false;
            for (const KindType &other : kKindTypes)
                otherKind = otherKind || it.key() == QLatin1String(other.kind);
            if (!otherKind && it.value() && it.value()->dataType() == type.dataType)
                return it.value();
        }
    }
    return nullptr;
}
// The words of the kinds in the summary: the records, then their items.
struct KindWords {
    const char *kind;
    const char *title;
    const char *one;
    const char *many;
    const char *item;       // what the records hold, or what was left out of them, when counted
    const char *items;
    bool itemsWhenAny;      // the items are named only when there are some
};
// The order of the rows is the order of the summary lines and of the sections on the start page.
const KindWords kKindWords[] = {
    {"contacts", "Contacts", "contact", "contacts", nullptr, nullptr, false},
    {"messages", "Messages", "conversation", "conversations", "message", "messages", false},
    {"whatsapp", "WhatsApp", "chat", "chats", "chat message", "chat messages", false},
    {"calls", "Calls", "call", "calls", nullptr, nullptr, false},
    {"calendar", "Calendar", "event", "events", nullptr, nullptr, false},
    {"bookmarks", "Safari", "bookmark or visit", "bookmarks and visits", nullptr, nullptr, false},
    {"notes", "Notes", "note", "notes", "locked note", "locked notes", true},
    {"groups", "Groups", "group", "groups", nullptr, nullptr, false},
};

// Null for a kind without words, such as phone. A caller may skip the check only when its kind
// came from kKindWords.
const KindWords *wordsOf(const QString &kind)
{
    for (const KindWords &words : kKindWords) {
        if (kind == QLatin1String(words.kind))
            return &words;
    }
    return nullptr;
}

// Only a count of exactly 1 takes the singular: 0 gives "0 chats".
QString counted(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

bool stepCallback(void *context, int total, int current);

// The lock-free progress of one step as the library reports it from a worker thread; a step
// run in the export's own thread tells it on at once (owner set).
struct StepProgress {
    // Written by the thread that runs the step and read by the one that adds up the progress,
    // hence atomic.
    std::atomic<qint64> done{0};
    // The run's stop flag; run sets it for every step before any starts, because stepCallback
    // reads it without a null check when tell is not set.
    const std::atomic<bool> *stop = nullptr;
    void *owner = nullptr;
    bool (*tell)(void *owner) = nullptr;
};

} // namespace

struct BackupExport::Private {
    // Each constructor sets just one of backup and contents. Both are borrowed pointers, so what
    // they point to must outlive the export.
    const IosBackup *backup = nullptr;
    const BackupContents *contents = nullptr;
    // Filled by read() from the backup; it stays empty when the contents came from the caller, and
    // records() picks the right one.
    BackupContents owned;
    QString owner;
    Options options;
    ProgressFunction progress;
    std::atomic<bool> stop{false};

    QList<Step> steps;
    QList<KindSummary> summary;
    QStringList warnings;
    QString startPage;
    QString errorString;

    // One run's state.
    struct Planned {
        const StepRow *row = nullptr;
        int step = 0;                 // its index in steps
        qint64 units = 1;
        StepProgress progress;
        std::atomic<bool> finished{false};
        QStringList placed;           // the files it put in place
        // 0 when the files are in place, -1 when the step could not be prepared, written or
        // placed, -2 when it was not run at all; other values come from the exporters. It starts
        // non-zero, so a step counts as written only once it has said so.
        int status = 1;
        QString problem;
    };
    // Held by pointer because the atomics make a Planned immovable, and because worker threads and
    // progress callbacks keep addresses into it while the vector grows.
    std::vector<std::unique_ptr<Planned>> plan;
    qint64 total = 0;
    int jobs = 1;
    QString folder;
    QMap<QString, QImage> avatars;
    QMap<QString, QImage> pictures;
    std::unique_ptr<ConversationPages> messagePages;
    std::unique_ptr<ConversationPages> chatPages;
    // A standard mutex, which thread checkers see through, unlike one inside Qt's library.
    std::mutex commitLock;
    // Which files belong to which result, by path relative to the folder. Steps change it under
    // commitLock while they run side by side.
    std::unique_ptr<ExportRecord> record;

    const BackupContents &records() const { return contents ? *contents : owned; }
    QString ownerName() const { return owner.isEmpty() ? QStringLiteral("iPhone") : owner; }
    bool report(const QString &step, qint64 done, qint64 total);
    // Tells where the steps stand: the first unfinished one that has begun, done of all.
    bool reportProgress();
    bool present(const QString &kind) const;
    qint64 units(const StepRow &row) const;
    bool checkFolder();
    Outcome read();
    bool keptNothing();
    void writeStartPage();
    int runStep(Planned &planned, QString &problem);
    int write(const StepRow &row, const QString &root, StepProgress &progress, QString &problem);
    void warn(const QString &text);
    void summarise();
};

// Adds up the units of all steps. With one finished step of 10 units and a running one of 5 that
// reports 3, it tells 13 done. A finished step counts in full even if it failed, so the sum still
// reaches the total.
bool BackupExport::Private::reportProgress()
{
    qint64 done = 0;
    QString doing;
    for (const auto &planned : plan) {
        if (planned->finished.load()) {
            done += planned->units;
            continue;
        }
        // The library counts in its own way and may pass the planned units; the cap keeps one step
        // from taking the share of another.
        const qint64 part = qMin(planned->units, planned->progress.done.load());
        done += part;
        // With several jobs a step that has reported nothing may still be waiting for a thread, so
        // it is not named yet. With one job the first unfinished step is the current one even at
        // 0.
        if (doing.isEmpty() && (part > 0 || jobs == 1))
            doing = QStringLiteral("writing ") + QLatin1String(planned->row->what);
    }
    // No step has counted anything yet: name the first unfinished one rather than claim to be
    // done.
    if (doing.isEmpty()) {
        for (const auto &planned : plan) {
            if (!planned->finished.load()) {
                doing = QStringLiteral("writing ") + QLatin1String(planned->row->what);
                break;
            }
        }
    }
    return report(doing.isEmpty() ? QStringLiteral("done") : doing, done, total);
}

namespace {

// Handed to the exporters as a plain function, with the step's StepProgress as context. The
// library's total is ignored, since the share of each step was fixed in the plan. A true answer
// asks the exporter to stop.
bool stepCallback(void *context, int /*total*/, int current)
{
    auto *progress = static_cast<StepProgress *>(context);
    progress->done.store(current, std::memory_order_relaxed);
    if (progress->tell)
        return progress->tell(progress->owner);
    return progress->stop->load(std::memory_order_relaxed);
}

} // namespace

// Once the flag is set it stays set for the run: a later false from the progress function does not
// take a stop back. The flag is also returned when no function is set, so requestStop works
// without one.
bool BackupExport::Private::report(const QString &step, qint64 done, qint64 total)
{
    bool wanted = false;
    if (progress) {
        Progress now;
        now.step = step;
        now.done = done;
        now.total = total;
        wanted = progress(now);
    }
    if (wanted)
        stop.store(true);
    return stop.load();
}

// The phone-data file hangs on its own option and ignores the list of kinds. Contacts and
// conversations must hold at least one entry, while a record set counts as present even when it is
// empty.
bool BackupExport::Private::present(const QString &kind) const
{
    const BackupContents &data = records();
    if (!options.kinds.isEmpty() && !options.kinds.contains(kind) && kind != QLatin1String("phone"))
        return false;
    if (kind == QLatin1String("phone"))
        return options.phoneDataFile;
    if (kind == QLatin1String("contacts"))
        return !data.contacts.isEmpty();
    if (kind == QLatin1String("messages"))
        return !data.sessions.isEmpty();
    return setOf(data, kind) != nullptr;
}

// The weight of a step in the progress: 40 contacts give each of the eight contact steps 40 units,
// 320 in all. An empty set still weighs 1. Call it only for a row whose kind is present, as the
// record set is used without a null check.
qint64 BackupExport::Private::units(const StepRow &row) const
{
    const BackupContents &data = records();
    switch (row.runner) {
    case ContactFile:
    case ContactCards:
        return qMax<qint64>(1, data.contacts.size());
    case MessageFile:
    case MessagePages:
        return qMax<qint64>(1, data.sessions.size());
    case RecordFile:
    case ChatPages:
        return qMax<qint64>(1, setOf(data, QLatin1String(row.kind))->count(PRData::AllRecords));
    case PhoneDataFile:
    case PageIndex:
        break;
    }
    return 1;
}

// The same text is kept once, however many steps or sources raise it.
void BackupExport::Private::warn(const QString &text)
{
    if (!warnings.contains(text))
        warnings.append(text);
}

// The folder is made and written into before anything is read, and never lies inside the
// backup, which stays as it was.
bool BackupExport::Private::checkFolder()
{
    if (backup && !backup->device().folder.isEmpty()) {
        // Tested before the folder is made, so a refused path leaves no new folder inside the
        // backup.
        if (OutputFolder::liesInside(folder, backup->device().folder)) {
            errorString = QStringLiteral("%1 lies inside the backup %2; give a folder outside it")
                              .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(backup->device().folder));
            return false;
        }
    }
    QString problem;
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()) {
        errorString = QStringLiteral("%1 is a file; give a folder to export into").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!OutputFolder::make(folder, problem)) {
        errorString = problem;
        return false;
    }
    problem = OutputFolder::writeProblem(folder, true);
    if (!problem.isEmpty()) {
        errorString = problem;
        return false;
    }
    return true;
}

// Fills owned from the backup, with the media going straight into the export folder, not a stage.
// Once begin has succeeded, each way out ends the media refresh: restore when the records are not
// used, finish when they are.
BackupExport::Outcome BackupExport::Private::read()
{
    BackupReader reader(*backup);
    BackupReader::Options readOptions;
    readOptions.kinds = options.kinds;
    readOptions.since = options.since;
    readOptions.until = options.until;
    readOptions.conversations = options.conversations;
    readOptions.mediaFolder = folder + QLatin1Char('/') + QLatin1String(kPhoneMedia);
    MediaRefresh media(readOptions.mediaFolder);
    if (!media.begin()) {
        errorString = media.problem();
        return CannotWrite;
    }
    // The reader takes a plain function and one context pointer, so this carries both the export
    // and the reader. It also swaps the arguments: the reader gives total before current, report
    // wants done before total.
    struct Relay {
        Private *d;
        BackupReader *reader;
        static bool call(void *context, int total, int current)
        {
            const Relay *relay = static_cast<const Relay *>(context);
            const QString kind = relay->reader->currentKind();
            return relay->d->report(kind.isEmpty() ? QStringLiteral("reading the backup")
                                                   : QStringLiteral("reading %1").arg(kind),
                                    current, total);
        }
    } relay{this, &reader};
    reader.setOptions(readOptions);
    reader.setProgressCallback(&Relay::call, &relay);
    const bool complete = reader.read(owned);
    // Copied out first, because the branches below may clear owned and the caller should still see
    // them.
    for (const QString &warning : qAsConst(owned.warnings))
        warn(warning);
    // An incomplete read is treated as a stop; a stop that came too late for the reader to notice
    // is caught by the flag.
    if (!complete || stop.load()) {
        media.restore();
        owned.clear();
        return Stopped;
    }
    if (keptNothing()) {
        media.restore();
        owned.clear();
        return NothingMatched;
    }
    media.finish();
    return Done;
}

// Writes one result below root, the step's stage, and returns 0 on success, -1 when its own
// preparation or writing failed, or the exporter's status. A -1 may come without a problem text;
// run then words the failure from the status.
int BackupExport::Private::write(const StepRow &row, const QString &root, StepProgress &progress,
                                 QString &problem)
{
    const BackupContents &data = records();
    const QString kind = QLatin1String(row.kind);
    const QString owner = ownerName();
    const QString result = root + QLatin1Char('/') + QString::fromUtf8(row.result).replace(QLatin1String("{owner}"), owner);
    const QString out = root + QLatin1Char('/') + kind;
    switch (row.runner) {
    case PhoneDataFile: {
        if (!QDir().mkpath(QFileInfo(result).absolutePath()))
            return -1;
        // The photos go first, as this map, filled while they are written, is what the phone-data
        // writer takes. It hides the member of the same name, which holds images instead of
        // strings.
        QMap<QString, QString> avatars;
        if (!ContactPhotos::write(data, root + QLatin1Char('/') + QLatin1String(kPhoneMedia), result, avatars)) {
            problem = QStringLiteral("cannot write the contact photos into %1").arg(QLatin1String(kPhoneMedia));
            return -1;
        }
        // QSaveFile writes beside the target and renames on commit, so a write that fails halfway
        // leaves no partial file under the result's name.
        QSaveFile file(result);
        if (!file.open(QIODevice::WriteOnly)
            || !PhoneDataWriter::write(file, data.groups, data.contacts, avatars, data.recordSets, data.sessions)
            || !file.commit()) {
            problem = QStringLiteral("cannot write the file: %1").arg(file.errorString());
            return -1;
        }
        return 0;
    }
    case ContactFile:
    case ContactCards: {
        const QList<const IosContact *> contacts(data.contacts.cbegin(), data.contacts.cend());
        DataExporter exporter(contacts, data.groups);
        exporter.setProgressCallback(&stepCallback, &progress);
        // Both contact runners share this code: mode 1 gets a folder path ending in a slash, mode
        // 2 the path of the single file.
        const bool cards = row.runner == ContactCards;
        if (!QDir().mkpath(cards ? result : QFileInfo(result).absolutePath()))
            return -1;
        const int status = exporter.export2(cards ? result + QLatin1Char('/') : result, row.format, cards ? 1 : 2);
        problem = exporter.failureReason();
        return status;
    }
    case RecordFile: {
        PRData *set = setOf(data, kind);
        if (!QDir().mkpath(out))
            return -1;
        WhatsAppDataExporter exporter;
        exporter.setProgressCallback(&stepCallback, &progress);
        // The exporter makes the file name from the owner and the kind, and result plays no part
        // here. The name in kSteps must therefore match the one the library makes, or the listed
        // path and the record would point elsewhere.
        const int status = exporter.export2(set, root, row.format, owner, kind, set->count(PRData::AllRecords), true);
        problem = exporter.failureReason();
        return status;
    }
    case MessageFile: {
        if (!QDir().mkpath(QFileInfo(result).absolutePath()))
            return -1;
        const QList<const MsgSession *> sessions(data.sessions.cbegin(), data.sessions.cend());
        SMSDataExporter exporter(sessions, avatars);
        // The reader lists each conversation oldest first; the files read it so, as the chats do.
        exporter.setFirstToLast(true);
        exporter.setProgressCallback(&stepCallback, &progress);
        const int status = exporter.export2(result, row.format, 0);
        problem = exporter.failureReason();
        return status;
    }
    case MessagePages:
        // The member object is used, not a local one, because the index step later takes its rows.
        messagePages->setProgressCallback(&stepCallback, &progress);
        messagePages->setJobs(jobs);
        messagePages->setPlacement(root, folder);
        return messagePages->write(out);
    case ChatPages:
        chatPages->setProgressCallback(&stepCallback, &progress);
        chatPages->setJobs(jobs);
        chatPages->setPlacement(root, folder);
        // Chat pages go below whatsapp but are given the messages folder as well, where the index
        // they share with the conversations stands.
        return chatPages->writeChats(*setOf(data, kind), out, owner, root + QStringLiteral("/messages"));
    case PageIndex: {
        // A fresh object that writes no pages itself: it gathers the rows of both page sets,
        // whichever of them exist.
        ConversationPages index(data.sessions, {});
        index.adoptRows(*messagePages);
        index.adoptRows(*chatPages);
        // Links are made from where the index stands now, beside the pages it names.
        index.moveRows(folder, root);
        return index.writeIndex(QFileInfo(result).absolutePath()) ? 0 : -1;
    }
    }
    return -1;
}

// Runs one step into a stage of its own, laid out as the export folder, and puts its files in
// place only when it succeeded.
int BackupExport::Private::runStep(Planned &planned, QString &problem)
{
    // Each step gets its own stage, so steps running side by side do not meet in a half-written
    // folder.
    OutputStage stage(OutputStage::Folder, folder);
    if (!stage.prepare()) {
        problem = stage.problem();
        return -1;
    }
    const QString root = stage.libraryPath();
    const int status = write(*planned.row, root, planned.progress, problem);
    problem = stage.shown(problem);
    // A failed or stopped step leaves the export folder untouched, and what an earlier export
    // wrote there stays.
    if (status != 0) {
        stage.discard();
        return status;
    }
    // Held to the end of the function: changing the page rows, moving the files and updating the
    // record happen for one step at a time. The slow part, write, has run outside it.
    const std::lock_guard<std::mutex> lock(commitLock);
    // Pages name their index and each other by absolute path until they are in place.
    if (planned.row->runner == MessagePages)
        messagePages->moveRows(root, folder);
    else if (planned.row->runner == ChatPages)
        chatPages->moveRows(root, folder);
    if (!stage.commit(&planned.placed)) {
        problem = stage.problem();
        return -1;
    }
    // Reached only after the commit, with the files it really placed. Worker threads may read
    // steps here because run fills the list before it starts them and sets the states after they
    // end.
    record->replace(QDir(folder).relativeFilePath(steps.at(planned.step).path), planned.placed);
    return 0;
}

// A filter that keeps nothing is said once, before anything is written.
bool BackupExport::Private::keptNothing()
{
    // Sets errorString when it answers true. It works on records(), so it serves a fresh read and
    // contents from the caller alike.
    const BackupContents &data = records();
    const PRData *chats = setOf(data, QStringLiteral("whatsapp"));
    const bool noChats = !chats || chats->count(PRData::AllRecords) == 0;
    // Either a conversation or a chat is enough to go on; a chat set that is missing and one that
    // is empty both count as none.
    if (!options.conversations.isEmpty() && data.sessions.isEmpty() && noChats) {
        QStringList quoted;
        for (const QString &text : options.conversations)
            quoted.append(QStringLiteral("\"%1\"").arg(text));
        errorString = QStringLiteral("no conversation or chat matches %1; nothing was written")
                          .arg(quoted.join(QStringLiteral(" or ")));
        return true;
    }
    // Without a date filter empty contents are no error here; the export goes on with whatever
    // kinds are present.
    if (options.since.isNull() && options.until.isNull())
        return false;
    // Single messages are counted, not conversations, so a conversation left without messages does
    // not pass as a match.
    qint64 dated = BackupExport::itemCount(data, QStringLiteral("messages"))
        + BackupExport::itemCount(data, QStringLiteral("whatsapp"));
    // These sets count by record. Contacts, notes and calendar events play no part, so a date
    // range can be refused even though there are some.
    for (const char *kind : {"calls", "bookmarks"}) {
        if (const PRData *set = setOf(data, QLatin1String(kind)))
            dated += set->count(PRData::AllRecords);
    }
    if (dated > 0)
        return false;
    // An open end is put in words: with only a start date the text ends "and the last".
    const QString from = options.since.isNull() ? QStringLiteral("the first day") : options.since.toString(Qt::ISODate);
    const QString to = options.until.isNull() ? QStringLiteral("the last") : options.until.toString(Qt::ISODate);
    errorString = QStringLiteral("no message, chat message, call or visit falls between %1 and %2; nothing was written")
                      .arg(from, to);
    return true;
}

// Needs the summary and the final step states, so run calls it after summarise and before the
// record is saved.
void BackupExport::Private::writeStartPage()
{
    QList<StartPage::Section> sections;
    const auto linkOf = [this](const Step &step) {
        StartPage::Link link;
        // "contacts (CSV)" is shown as "Contacts (CSV)"; only the first letter changes.
        link.text = step.what.left(1).toUpper() + step.what.mid(1);
        link.target = step.path;
        // These two results are folders of many pages, so the link opens the index that both share
        // instead.
        if (step.path.endsWith(QLatin1String("/messages/html")) || step.path.endsWith(QLatin1String("/whatsapp/html")))
            link.target = folder + QStringLiteral("/messages/") + ConversationPages::indexName();
        return link;
    };
    for (const KindSummary &line : qAsConst(summary)) {
        StartPage::Section section;
        // wordsOf cannot be null here, because summarise takes its kinds from the same table.
        section.title = QLatin1String(wordsOf(line.kind)->title);
        section.counted = line.counted;
        section.left = line.left;
        for (const Step &step : qAsConst(steps)) {
            // The index has no link of its own, as the page steps already lead to it.
            if (step.kind == line.kind && step.state == Step::Written && step.words != QLatin1String("conversation index"))
                section.links.append(linkOf(step));
        }
        if (!section.links.isEmpty())
            sections.append(section);
    }
    // The phone-data file has no row in kKindWords and so no summary line; its section is made by
    // hand and comes last.
    StartPage::Section phone;
    phone.title = QStringLiteral("Phone data");
    for (const Step &step : qAsConst(steps)) {
        if (step.kind == QLatin1String("phone") && step.state == Step::Written)
            phone.links.append(linkOf(step));
    }
    if (!phone.links.isEmpty())
        sections.append(phone);
    if (sections.isEmpty())
        return;
    const QString page = folder + QLatin1Char('/') + StartPage::fileName();
    // A page of the person's own by that name stays.
    if (QFileInfo::exists(page) && !record->holds(StartPage::fileName())) {
        warn(QStringLiteral("%1 is not one the export wrote, so it was kept and no start page was written")
                 .arg(QDir::toNativeSeparators(page)));
        return;
    }
    if (!StartPage::write(folder, ownerName(), sections)) {
        warn(QStringLiteral("%1: cannot write the start page").arg(QDir::toNativeSeparators(page)));
        return;
    }
    // Recorded so that the next run knows the page as the export's own and may replace it.
    record->replace(StartPage::fileName(), {page});
    startPage = page;
}

// A negative items means that there is nothing to name. Messages with 1 and 12 give "1
// conversation, 12 messages"; notes with 5 and 0 give just "5 notes", since locked notes are named
// only when there are some. An unknown kind gives the bare number.
QString BackupExport::countWords(const QString &kind, qint64 records, qint64 items)
{
    const KindWords *words = wordsOf(kind);
    if (!words)
        return QString::number(records);
    QString text = counted(records, words->one, words->many);
    if (words->item && items >= 0 && (items > 0 || !words->itemsWhenAny))
        text += QStringLiteral(", ") + counted(items, words->item, words->items);
    return text;
}

// Falls back to the bare number for a kind whose records hold no counted items, such as calls.
QString BackupExport::itemWords(const QString &kind, qint64 items)
{
    const KindWords *words = wordsOf(kind);
    return words && words->item ? counted(items, words->item, words->items) : QString::number(items);
}

// Only a failed step gets a remark: a stopped one reads the same as a written one, so the caller
// has to tell them apart by state.
QString BackupExport::stepLine(const Step &step, const QString &path)
{
    QString line = QStringLiteral("%1 -> %2").arg(step.words, path);
    // A step the library never ran (its input could not be read) has no status to show.
    if (step.state == Step::Failed)
        line += step.status != 0 ? QStringLiteral("  (failed, status %1)").arg(step.status) : QStringLiteral("  (failed)");
    return line;
}

QString BackupExport::stoppedLine(int written, int total)
{
    // Nothing is listed above when no result was whole, so the line says so rather than pointing up.
    return written == 0
        ? QStringLiteral("stopped: none of the %1 results was written; the folder was left as it was").arg(total)
        : QStringLiteral("stopped: %1 of %2 results were written whole (listed above); the others were left as "
                         "they were").arg(written).arg(total);
}

QString BackupExport::writtenWords(qint64 files)
{
    return files == 1 ? QStringLiteral("1 file written") : QStringLiteral("%1 files written").arg(files);
}

// What an item is depends on the kind: locked notes for notes, messages for conversations, chat
// messages for a record set. A kind with nothing to count gives 0.
qint64 BackupExport::itemCount(const BackupContents &contents, const QString &kind)
{
    qint64 items = 0;
    if (kind == QLatin1String("notes")) {
        items = contents.lockedNotes;
    } else if (kind == QLatin1String("messages")) {
        for (const MsgSession *session : contents.sessions)
            items += session->messages.size();
    } else if (const PRData *chats = setOf(contents, kind)) {
        for (int i = 0; i < chats->count(PRData::AllRecords); ++i) {
            // Records of other classes give null and add nothing, so the count for a plain table
            // such as calls is 0.
            if (const auto *chat = dynamic_cast<const PRWhatsappItem *>(chats->at(i)))
                items += chat->detailContent()->messages().size();
        }
    }
    return items;
}

// Opens the lookup of setOf to callers, so they find the same set the export uses, also when the
// host gave it another name.
const PRData *BackupExport::recordSet(const BackupContents &contents, const QString &kind)
{
    return setOf(contents, kind);
}

// The device name becomes the owner; an empty one is replaced by "iPhone" when it is used.
BackupExport::BackupExport(const IosBackup &backup)
    : d(std::make_unique<Private>())
{
    d->backup = &backup;
    d->owner = backup.device().name;
}

// Nothing is copied but the owner: the contents are read in place throughout run and must not
// change meanwhile.
BackupExport::BackupExport(const BackupContents &contents, const QString &owner)
    : d(std::make_unique<Private>())
{
    d->contents = &contents;
    d->owner = owner;
}

BackupExport::~BackupExport() = default;

void BackupExport::setOptions(const Options &options)
{
    d->options = options;
}

const BackupExport::Options &BackupExport::options() const
{
    return d->options;
}

void BackupExport::setProgressFunction(ProgressFunction progress)
{
    d->progress = std::move(progress);
}

// Pictures given here take precedence over the contact photos found under the same key.
void BackupExport::setPictures(const QMap<QString, QImage> &pictures)
{
    d->pictures = pictures;
}

// May be called from another thread while run works, as it only sets the atomic flag. Steps notice
// it at their next progress report or before they start.
void BackupExport::requestStop()
{
    d->stop.store(true);
}

QList<BackupExport::Step> BackupExport::steps() const
{
    return d->steps;
}

QList<BackupExport::KindSummary> BackupExport::summary() const
{
    return d->summary;
}

QStringList BackupExport::warnings() const
{
    return d->warnings;
}

QString BackupExport::startPage() const
{
    return d->startPage;
}

QString BackupExport::errorString() const
{
    return d->errorString;
}

// Runs the whole export and can be called again, as all results of the last run are cleared first.
// When the folder is refused, the reading is stopped or a filter keeps nothing, it returns before
// any step is planned and steps() stays empty.
BackupExport::Outcome BackupExport::run(const QString &folder)
{
    // A stop asked for before the run belongs to no run.
    d->stop.store(false);
    d->steps.clear();
    d->summary.clear();
    d->warnings.clear();
    d->startPage.clear();
    d->errorString.clear();
    d->folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Must be asked before checkFolder, which makes the folder.
    const bool existed = QFileInfo::exists(d->folder);
    // Folders made for an export that then wrote nothing go again.
    const auto unmake = [this, existed]() {
        // rmdir removes only an empty folder, so files that were there before are never lost. The
        // inner folder goes first, or the outer one could not be empty.
        QDir().rmdir(QFileInfo(d->folder + QLatin1Char('/') + QLatin1String(kPhoneMedia)).path());
        if (!existed)
            QDir().rmdir(d->folder);
    };
    if (!d->checkFolder())
        return CannotWrite;
    // Loaded before the steps, so that they and the start page can look up what earlier runs
    // wrote.
    d->record = std::make_unique<ExportRecord>(d->folder);
    d->record->load();
    if (d->backup) {
        d->owned.clear();
        const Outcome read = d->read();
        if (read != Done) {
            unmake();
            return read;
        }
    } else {
        for (const QString &warning : d->contents->warnings)
            d->warn(warning);
        if (d->keptNothing()) {
            unmake();
            return NothingMatched;
        }
    }
    const BackupContents &data = d->records();

    // Every step the records call for, and its share of the work.
    d->plan.clear();
    d->total = 0;
    for (const StepRow &row : kSteps) {
        const QString kind = QLatin1String(row.kind);
        // The index is wanted when either kind of page is made; its own kind alone would leave an
        // export with chats but no conversations without one.
        if (row.runner == PageIndex ? !(d->present(QStringLiteral("messages")) || d->present(QStringLiteral("whatsapp")))
                                    : !d->present(kind))
            continue;
        auto planned = std::make_unique<Private::Planned>();
        planned->row = &row;
        // The position the matching Step takes in the list below; the two lists grow together.
        planned->step = d->steps.size();
        planned->units = d->units(row);
        planned->progress.stop = &d->stop;
        d->total += planned->units;
        Step step;
        step.kind = row.runner == PageIndex ? QStringLiteral("messages") : kind;
        step.words = QLatin1String(row.words);
        step.what = QLatin1String(row.what);
        step.path = d->folder + QLatin1Char('/') + QString::fromUtf8(row.result).replace(QLatin1String("{owner}"), d->ownerName());
        d->steps.append(step);
        d->plan.push_back(std::move(planned));
    }
    // Contact photos are looked up only when there are conversations to show them in. The pictures
    // set by the caller are inserted after them and so replace those with equal keys.
    d->avatars.clear();
    if (!data.sessions.isEmpty())
        d->avatars = ContactPhotos::pictures(data);
    for (auto it = d->pictures.constBegin(); it != d->pictures.constEnd(); ++it)
        d->avatars.insert(it.key(), it.value());
    d->messagePages = std::make_unique<ConversationPages>(data.sessions, d->avatars);
    d->chatPages = std::make_unique<ConversationPages>(data.sessions, QMap<QString, QImage>());
    d->messagePages->setConvertMedia(d->options.convertMedia);
    d->chatPages->setConvertMedia(d->options.convertMedia);

    // Zero or a negative number asks for as many jobs as the machine has processor cores; with 1
    // no pool is made.
    d->jobs = qMax(1, d->options.jobs > 0 ? d->options.jobs : QThread::idealThreadCount());
    // finished is set last, when status and problem are already stored, so the progress never
    // counts a step whose result is still open.
    const auto runOne = [this](Private::Planned &planned) {
        if (d->stop.load())
            planned.status = -2;
        else
            planned.status = d->runStep(planned, planned.problem);
        planned.finished.store(true);
    };
    Private::Planned *index = nullptr;
    if (d->jobs == 1) {
        // One after another in this thread, which then also tells the progress of each.
        for (const auto &planned : d->plan) {
            if (planned->row->runner == PageIndex) {
                index = planned.get();
                continue;
            }
            // With one job nobody else watches the counts, so the callback itself passes each
            // report on to the progress function.
            planned->progress.owner = d.get();
            planned->progress.tell = [](void *owner) { return static_cast<Private *>(owner)->reportProgress(); };
            d->reportProgress();
            runOne(*planned);
        }
    } else {
        // A pool of its own keeps the limit on jobs apart from the global pool, which other code
        // in the program may use.
        QThreadPool pool;
        pool.setMaxThreadCount(d->jobs);
        QList<QFuture<void>> running;
        d->reportProgress();
        for (const auto &planned : d->plan) {
            if (planned->row->runner == PageIndex) {
                index = planned.get();
                continue;
            }
            Private::Planned *step = planned.get();
            // The lambda refers to runOne and to the planned step, both of which outlive it
            // because the loop below waits for every future.
            running.append(QtConcurrent::run(&pool, [&runOne, step]() { runOne(*step); }));
        }
        // The progress is told from this thread, the steps' counts looked at now and then.
        for (;;) {
            bool all = true;
            for (const QFuture<void> &future : qAsConst(running))
                all = all && future.isFinished();
            if (all)
                break;
            d->reportProgress();
            // A short sleep between looks, about 50 a second, keeps the waiting thread from using
            // a core for itself.
            QThread::msleep(20);
        }
    }
    // The index needs the pages' rows, so it comes after every other step, and it is written
    // for the pages that are whole also after a stop.
    if (index) {
        bool paged = false;
        for (const auto &planned : d->plan)
            paged = paged || ((planned->row->runner == MessagePages || planned->row->runner == ChatPages) && planned->status == 0);
        if (paged) {
            d->reportProgress();
            // Calls runStep directly: runOne would skip the index after a stop, and the finished
            // pages would be left without one.
            index->status = d->runStep(*index, index->problem);
        } else {
            // With no whole page set there is nothing to index. That counts as not run instead of
            // failed, so only the page step that caused it is reported.
            index->status = -2;
        }
        index->finished.store(true);
    }
    for (const auto &planned : d->plan) {
        Step &step = d->steps[planned->step];
        // A step that succeeded stays written even if the stop came right after it.
        if (planned->status == 0) {
            step.state = Step::Written;
        } else if (planned->status == -2 || d->stop.load()) {
            // An exporter returns the same status for a stop as for a failure, so any non-zero
            // status after a stop is taken as the stop.
            step.state = Step::Stopped;
        } else {
            step.state = Step::Failed;
            step.status = planned->status;
            step.problem = planned->problem;
        }
    }
    // Fixed before the last progress report: a progress function that asks for a stop at "done" no
    // longer changes the outcome.
    const bool stopped = d->stop.load();
    if (!stopped)
        d->reportProgress();
    // Has to follow the loop above, since it counts the steps in the state Written, and to precede
    // the start page, which is built from its lines.
    d->summarise();
    if (!stopped)
        d->writeStartPage();
    // Saved after a stop too, because the steps that were whole have already put their files in
    // place.
    d->record->save();
    bool failed = false;
    // Each failed step also becomes a warning with its path, worded from the status when it left
    // no reason of its own.
    for (const Step &step : qAsConst(d->steps)) {
        if (step.state == Step::Failed) {
            failed = true;
            d->warn(QStringLiteral("%1: %2").arg(step.path, step.problem.isEmpty()
                                                                 ? QStringLiteral("the export failed (status %1)").arg(step.status)
                                                                 : step.problem));
        }
    }
    // A stop outranks failures: a run that had both returns Stopped, with the failures still in
    // the warnings.
    if (stopped)
        return Stopped;
    return failed ? SomeFailed : Done;
}

// Adds one line for each present kind, with the records read, the results written and what was
// left out. A present kind that is neither contacts nor messages has a record set, so that set
// needs no null check.
void BackupExport::Private::summarise()
{
    const BackupContents &data = records();
    for (const KindWords &words : kKindWords) {
        const QString kind = QLatin1String(words.kind);
        if (!present(kind))
            continue;
        KindSummary line;
        line.kind = kind;
        if (kind == QLatin1String("contacts")) {
            line.read = data.contacts.size();
        } else if (kind == QLatin1String("messages")) {
            line.read = data.sessions.size();
        } else {
            line.read = setOf(data, kind)->count(PRData::AllRecords);
        }
        if (words.item)
            line.items = BackupExport::itemCount(data, kind);
        for (const Step &step : qAsConst(steps)) {
            // The index step carries the kind messages, so it counts as one more result of the
            // conversations.
            if (step.kind == kind && step.state == Step::Written)
                ++line.written;
        }
        // The -1 tells countWords that this kind has no items, as opposed to having 0 of them.
        line.counted = countWords(kind, line.read, words.item ? line.items : -1);
        for (const QString &warning : qAsConst(warnings)) {
            // A warning that opens with the kind's name and a colon tells what was left out of it.
            // For notes the first 5 + 2 characters are cut, so "notes: one was skipped" is listed
            // as "one was skipped".
            if (warning.startsWith(kind + QStringLiteral(": ")))
                line.left.append(warning.mid(kind.size() + 2));
        }
        summary.append(line);
    }
}
