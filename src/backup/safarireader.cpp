/*
 * Gathers Safari's bookmarks and history visits into one PRData set of title, URL and label.
 * SafariReader::read runs readBookmarks first, then readHistory for each file that historyFiles
 * finds; both build their rows with bookmark() and add to one running count of records. The set of
 * seen visits spans the history files, so a visit stored twice is added once. A false from either
 * function means progress asked to stop, and the set is then dropped; a database that cannot be
 * used is passed over. The count and tally methods look in the same places but only count rows.
 */
#include "safarireader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"

#include "host/prdata.h"
#include "host/prsafaribookmarkitem.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace {

// Where Safari keeps its history: the place moved between iOS versions and profiles add more.
struct HistoryPlace {
    const char *domain;
    const char *pattern;
};

const HistoryPlace kHistoryPlaces[] = {
    {"HomeDomain", "Library/Safari/%History.db"},
    {"AppDomain-com.apple.mobilesafari", "Library/Safari/%History.db"},
};

// Folder titles the phone gives its own folders, and how the page shows them.
struct FolderRow {
    const char *stored;
    const char *shown;      // empty: the folder's bookmarks stand at the top level
};

// Titles are compared exactly as stored; one not listed here is shown unchanged.
const FolderRow kFolders[] = {
    {"BookmarksBar", "Favorites"},
    {"BookmarksMenu", ""},
};

const QString kKind = QStringLiteral("bookmarks");
const QString kDomain = QStringLiteral("HomeDomain");
const QString kBookmarks = QStringLiteral("Library/Safari/Bookmarks.db");
const QString kReadingList = QStringLiteral("com.apple.ReadingList");
const QString kReadingListGroup = QStringLiteral("Reading List");
const QString kHistoryGroup = QStringLiteral("History");

// Rows are held in memory because a folder's path needs its parents, which may come later in the
// query than their children.
struct Row {
    qint64 id = 0;
    qint64 parent = 0;
    // Keeps a null parent apart from a parent numbered 0; the parent field means nothing when this
    // is false.
    bool hasParent = false;
    QString title;
    QString url;
    // Used only for the label of reading list entries.
    bool read = false;
    bool deleted = false;
};

// An absent column becomes the literal NULL, so the query still prepares and the positions of its
// results do not shift.
QString column(const BackupDatabase &database, const QString &table, const char *name)
{
    const QString found = database.pickColumn(table, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : found;
}

QString folderTitle(const QString &title)
{
    for (const FolderRow &row : kFolders) {
        if (title == QLatin1String(row.stored))
            return QLatin1String(row.shown);
    }
    return title;
}

// The cells follow the headings set in read. The label differs by source: the folder or the
// reading state for a bookmark, the local time for a visit.
PRSafariBookmarkItem *bookmark(const QString &title, const QString &url, const QString &label,
                               const QString &group, bool deleted)
{
    auto *item = new PRSafariBookmarkItem({title, url, label}, group);
    item->setFlags(PRAbstractItem::Marked | (deleted ? PRAbstractItem::Deleted : 0));
    return item;
}

QList<IosBackup::File> historyFiles(const IosBackup &backup)
{
    QList<IosBackup::File> files;
    QSet<QString> seen;
    for (const HistoryPlace &place : kHistoryPlaces) {
        for (const IosBackup::File &file : backup.files(QLatin1String(place.domain), QLatin1String(place.pattern))) {
            // The pattern also lets through names that merely end in History.db, such as
            // "OldHistory.db"; the slash here demands the exact name. The file identifier drops a
            // file that was already listed.
            if (!file.relativePath.endsWith(QLatin1String("/History.db")) || seen.contains(file.fileId))
                continue;
            seen.insert(file.fileId);
            files.append(file);
        }
    }
    return files;
}

// Loads the whole table first, then adds the rows that are bookmarks. It returns true when the
// table cannot be used, so the history is still read.
bool readBookmarks(BackupReader &reader, PRData &set, BackupContents &contents, qint64 &records)
{
    const IosBackup::File file = reader.backup().file(kDomain, kBookmarks);
    const QString table = QStringLiteral("bookmarks");
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {table}, contents);
    if (!database
        || !reader.requireColumns(*database, table,
                                  {QStringLiteral("id"), QStringLiteral("parent"), QStringLiteral("title"),
                                   QStringLiteral("url")},
                                  kKind, contents))
        return true;
    const BackupDatabase &db = *database;
    const QString order = db.pickColumn(table, {QStringLiteral("order_index")});
    // With order_index the rows sort by "parent, order_index, id", otherwise by "id" alone.
    BackupQuery query(db, QStringLiteral("SELECT id, parent, title, url, %1, %2 FROM bookmarks ORDER BY %3id")
                              .arg(column(db, table, "read"), column(db, table, "deleted"),
                                   order.isEmpty() ? QString() : QStringLiteral("parent, %1, ").arg(order)));
    QVector<Row> rows;
    // Holds positions in rows, not pointers, since appending may move the rows in memory.
    QHash<qint64, int> byId;
    // The identifiers that some row names as its parent, which marks those rows as folders.
    QSet<qint64> parents;
    while (query.next()) {
        Row row;
        row.id = query.integer(0);
        row.hasParent = !query.isNull(1);
        row.parent = query.integer(1);
        row.title = query.text(2);
        // Trimmed so that a URL of blanks counts as none.
        row.url = query.text(3).trimmed();
        row.read = query.integer(4) == 1;
        row.deleted = !query.isNull(5) && query.integer(5) != 0;
        if (row.hasParent)
            parents.insert(row.parent);
        // The size before the append is the position the row is about to get.
        byId.insert(row.id, rows.size());
        rows.append(row);
    }
    // The rows read up to the failure are still used.
    if (query.failed())
        reader.warn(contents, kKind, QStringLiteral("Bookmarks.db stopped reading: %1").arg(query.errorString()));

    // A folder's path of titles from the top, for its group; a loop in the parents stops it.
    QHash<qint64, QString> paths;
    const auto pathOf = [&](qint64 folder) {
        // Paths are kept by folder, so bookmarks in the same folder climb the tree once.
        const auto known = paths.constFind(folder);
        if (known != paths.constEnd())
            return known.value();
        QStringList titles;
        QSet<qint64> visited;
        qint64 at = folder;
        bool readingList = false;
        // Also ends the climb at a parent that has no row; the titles found so far then make the
        // path.
        while (byId.contains(at) && !visited.contains(at)) {
            visited.insert(at);
            const Row &row = rows.at(byId.value(at));
            // The reading list title anywhere on the way up replaces the whole path with the one
            // group name.
            if (row.title == kReadingList)
                readingList = true;
            const QString shown = folderTitle(row.title).trimmed();
            // Prepending puts the topmost folder first: "Recipes" inside "BookmarksBar", with no
            // titled folder above, gives "Favorites / Recipes". A title shown as empty is left
            // out, so no stray separator appears.
            if (!shown.isEmpty())
                titles.prepend(shown);
            if (!row.hasParent || row.parent == at)
                break;
            at = row.parent;
        }
        const QString path = readingList ? kReadingListGroup : titles.join(QStringLiteral(" / "));
        paths.insert(folder, path);
        return path;
    };

    const qint64 total = rows.size();
    qint64 done = 0;
    for (const Row &row : qAsConst(rows)) {
        if (reader.progress(++done, total))
            return false;
        // Folders are skipped here, though they count towards the progress total. A row that
        // others name as parent is a folder even if it has a URL.
        if (row.url.isEmpty() || parents.contains(row.id))
            continue;
        const QString group = row.hasParent ? pathOf(row.parent) : QString();
        QString label;
        // In the reading list the label tells whether the entry was read; elsewhere it is the
        // title of the nearest folder alone, while the group holds the full path.
        if (group == kReadingListGroup)
            label = row.read ? QStringLiteral("Read") : QString();
        else if (row.hasParent && byId.contains(row.parent))
            label = folderTitle(rows.at(byId.value(row.parent)).title);
        set.addItem(bookmark(row.title.isEmpty() ? row.url : row.title, row.url, label, group, row.deleted));
        ++records;
    }
    return true;
}

// Adds the visits of one history file. The seen keys, the record count and the bad date count come
// in by reference because they run on across the files.
bool readHistory(BackupReader &reader, const IosBackup::File &file, PRData &set,
                 BackupContents &contents, QSet<QString> &seen, qint64 &records, int &badDates)
{
    const QString items = QStringLiteral("history_items");
    const QString visits = QStringLiteral("history_visits");
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {items, visits}, contents);
    if (!database
        || !reader.requireColumns(*database, items, {QStringLiteral("id"), QStringLiteral("url")}, kKind, contents)
        || !reader.requireColumns(*database, visits, {QStringLiteral("history_item"), QStringLiteral("visit_time")},
                                  kKind, contents))
        return true;
    // Counts all visits, while the query below yields only those whose history item exists; the
    // progress call at the end makes up the difference.
    BackupQuery count(*database, QStringLiteral("SELECT count(*) FROM history_visits"));
    const qint64 total = count.next() ? count.integer(0) : 0;
    qint64 done = 0;
    const QString title = database->pickColumn(visits, {QStringLiteral("title")});
    BackupQuery query(*database, QStringLiteral("SELECT i.url, v.visit_time, %1 FROM history_visits v "
                                                "JOIN history_items i ON i.id = v.history_item "
                                                "ORDER BY v.visit_time, v.id")
                                     .arg(title.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("v.") + title));
    while (query.next()) {
        if (reader.progress(++done, total))
            return false;
        const QString url = query.text(0);
        const QDateTime utc = BackupDates::fromAppleOrUnix(query.real(1));
        // Counted before the date filter, so a visit that the filter then leaves out is still in
        // the warning's number.
        if (!utc.isValid())
            ++badDates;
        if (!reader.inDateRange(utc))
            continue;
        // The same visit may sit in the History.db of both places.
        const QString key = url + QLatin1Char('\n') + QString::number(query.real(1), 'f', 3);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A visit without a title shows its URL instead.
        const QString visitTitle = query.text(2).trimmed();
        set.addItem(bookmark(visitTitle.isEmpty() ? url : visitTitle, url,
                             BackupDates::cellText(BackupDates::toLocal(utc)), kHistoryGroup, false));
        ++records;
    }
    if (query.failed())
        reader.warn(contents, kKind, QStringLiteral("History.db stopped reading: %1").arg(query.errorString()));
    return !reader.progress(total, total);
}

} // namespace

// Returns -1 when no bookmark or history file exists, and at least 0 otherwise, even if a file
// cannot be opened. The number can exceed what read adds, since read also drops repeated visits
// and those outside the date range.
qint64 SafariReader::count(BackupReader &reader)
{
    qint64 total = -1;
    // Collects the warnings of opening so they do not reach the real contents.
    BackupContents scratch;
    const IosBackup::File bookmarks = reader.backup().file(kDomain, kBookmarks);
    if (bookmarks.exists()) {
        total = 0;
        std::unique_ptr<BackupDatabase> database =
            reader.openDatabase(bookmarks, kKind, {QStringLiteral("bookmarks")}, scratch);
        if (database) {
            BackupQuery query(*database, QStringLiteral("SELECT count(*) FROM bookmarks WHERE url IS NOT NULL AND url <> ''"));
            total += query.next() ? query.integer(0) : 0;
        }
    }
    for (const IosBackup::File &file : historyFiles(reader.backup())) {
        if (!file.exists())
            continue;
        total = qMax<qint64>(total, 0);
        std::unique_ptr<BackupDatabase> database =
            reader.openDatabase(file, kKind, {QStringLiteral("history_visits")}, scratch);
        if (database) {
            BackupQuery query(*database, QStringLiteral("SELECT count(*) FROM history_visits"));
            total += query.next() ? query.integer(0) : 0;
        }
    }
    return total;
}

BackupReader::KindCount SafariReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    bool found = false;
    // Counts one file into the result; a file that does not open adds nothing but may leave its
    // reason in the missing list.
    const auto add = [&](const IosBackup::File &file, const QString &table, const QString &sql) {
        std::unique_ptr<BackupDatabase> database = reader.openForCount(file, {table}, result.missing);
        if (!database)
            return;
        found = true;
        BackupQuery query(*database, sql);
        result.records += query.next() ? query.integer(0) : 0;
    };
    add(reader.backup().file(kDomain, kBookmarks), QStringLiteral("bookmarks"),
        QStringLiteral("SELECT count(*) FROM bookmarks WHERE url IS NOT NULL AND url <> ''"));
    for (const IosBackup::File &file : historyFiles(reader.backup()))
        add(file, QStringLiteral("history_visits"), QStringLiteral("SELECT count(*) FROM history_visits"));
    // One usable database is enough, so what the others lacked is no longer reported.
    if (found)
        result.missing.clear();
    return result;
}

bool SafariReader::read(BackupReader &reader, BackupContents &contents)
{
    auto set = std::make_unique<PRData>(PRData::Bookmarks, QStringList{QStringLiteral("Title"),
                                                                       QStringLiteral("URL"),
                                                                       QStringLiteral("Label")});
    qint64 records = 0;
    if (!readBookmarks(reader, *set, contents, records))
        return false;
    // Declared outside the loop so that a visit found in one file is recognised in the next.
    QSet<QString> seen;
    int badDates = 0;
    for (const IosBackup::File &file : historyFiles(reader.backup())) {
        if (!readHistory(reader, file, *set, contents, seen, records, badDates))
            return false;
    }
    if (badDates > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 visits with a time out of range have no time").arg(badDates));
    // The set is handed over only when it holds something; release() keeps the pointer from
    // deleting it. Without records it is freed on return, and the read still succeeds.
    if (records > 0)
        contents.recordSets.insert(kKind, set.release());
    return true;
}
