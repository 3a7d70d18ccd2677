/*
 * Turns the phone's calendar database into one record set of events, a row of text cells with
 * typed sort values for each event. The read first loads repeat rules, alarms and removed
 * occurrences into hashes keyed by the owning event's row id. It then walks the events in start
 * order with a single joined query and looks up each id in those hashes. Optional tables and
 * columns are probed beforehand, so a database without them still gives events with fewer cells
 * filled. Counting uses a simpler query on the same table and builds no records.
 */
#include "calendarreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"

#include "host/prcalendaritem.h"
#include "host/prdata.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// Availability codes of CalendarItem and the cell text for each.
struct AvailabilityRow {
    int code;
    const char *text;
};

// A code that is not in this table leaves the Availability cell empty, as does a NULL.
const AvailabilityRow kAvailability[] = {
    {-1, "not supported"},
    {0, "busy"},
    {1, "free"},
    {2, "tentative"},
    {3, "unavailable"},
};

// Serves both as the kind name in warnings and as the key of the record set in the contents, so
// the two stay in step.
const QString kKind = QStringLiteral("calendar");
const QString kDomain = QStringLiteral("HomeDomain");
const QString kPath = QStringLiteral("Library/Calendar/Calendar.sqlitedb");
const QString kItems = QStringLiteral("CalendarItem");

// The order must match the column names given to PRData in read(), because the cells are filled by
// these indexes. A new cell needs a name there at the same position; kExceptions then moves along
// with CellCount.
enum Cell { Title, Start, Repeat, RepeatEnd, End, Location, CalendarName, Attendees, Alarm,
            Availability, Notes, CellCount };
// The removed occurrences: a sort value past the cells, so the tables and the UIDs stay as they are.
constexpr int kExceptions = CellCount;

// What read() needs of a series: the rule in the record's form, and when it ends. An empty text
// means the event is treated as not repeating.
struct Rule {
    QString text;
    double end = 0;          // seconds from 2001; 0 for none
};

// Gives a select expression for a column that may be absent: "r.interval" when the table has it,
// else "NULL". The result keeps its place in the select list either way, so the fixed column
// numbers used by the readers stay right.
QString column(const BackupDatabase &database, const QString &table, const char *name,
               const char *alias)
{
    const QString found = database.pickColumn(table, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : QLatin1String(alias) + QLatin1Char('.') + found;
}

// Floating and all-day times are wall-clock readings stored as if UTC: shown as they are.
QDateTime eventTime(double seconds, bool wallClock)
{
    const QDateTime utc = BackupDates::fromApple(seconds);
    if (!utc.isValid())
        return QDateTime();
    // The wall-clock branch keeps the digits and only relabels them as local: a stored 09:00 stays
    // 09:00. Otherwise the moment is converted, so 09:00 UTC becomes 11:00 on a computer two hours
    // ahead.
    return wallClock ? QDateTime(utc.date(), utc.time(), Qt::LocalTime) : BackupDates::toLocal(utc);
}

// Maps an event's row id to its repeat rule. Without the owner or frequency column no rule can be
// formed, so the hash stays empty and the events are read as single ones.
QHash<qint64, Rule> readRules(const BackupDatabase &database)
{
    QHash<qint64, Rule> rules;
    const QString table = QStringLiteral("Recurrence");
    if (!database.hasTable(table) || database.pickColumn(table, {QStringLiteral("owner_id")}).isEmpty()
        || database.pickColumn(table, {QStringLiteral("frequency")}).isEmpty())
        return rules;
    BackupQuery query(database, QStringLiteral("SELECT r.owner_id, r.frequency, %1, %2, %3, %4, %5 "
                                               "FROM Recurrence r ORDER BY r.ROWID")
                                    .arg(column(database, table, "interval", "r"),
                                         column(database, table, "specifier", "r"),
                                         column(database, table, "end_date", "r"),
                                         column(database, table, "count", "r"),
                                         column(database, table, "cached_end_date", "r")));
    while (query.next()) {
        const qint64 owner = query.integer(0);
        // One rule per event: the rows come in ROWID order, so the first one is kept and later
        // ones are ignored.
        if (rules.contains(owner))
            continue;
        Rule rule;
        rule.text = CalendarRules::ruleText(query.integer(1), query.integer(2), query.text(3));
        // An explicit end date wins. A series limited by a number of repeats takes the cached end
        // date instead, since the record has a cell for an end but none for a count. With neither,
        // end stays 0 and the cached date is not used.
        if (query.real(4) != 0)
            rule.end = query.real(4);
        else if (query.integer(5) > 0)
            rule.end = query.real(6);
        rules.insert(owner, rule);
    }
    return rules;
}

// The earliest alarm of each event, in seconds from its start (negative before).
QMultiHash<qint64, QPair<double, double>> readAlarms(const BackupDatabase &database)
{
    // Every usable alarm of an event is kept here; read() picks the earliest, because a trigger
    // date can only be turned into an offset once the event's start is known.
    QMultiHash<qint64, QPair<double, double>> alarms;   // owner -> (interval or NaN, trigger date)
    const QString table = QStringLiteral("Alarm");
    if (!database.hasTable(table)
        || database.pickColumn(table, {QStringLiteral("calendaritem_owner_id")}).isEmpty())
        return alarms;
    BackupQuery query(database, QStringLiteral("SELECT a.calendaritem_owner_id, %1, %2 FROM Alarm a "
                                               "WHERE a.calendaritem_owner_id IS NOT NULL ORDER BY a.ROWID")
                                    .arg(column(database, table, "trigger_interval", "a"),
                                         column(database, table, "trigger_date", "a")));
    while (query.next()) {
        // An interval takes precedence over a date. NaN marks the missing interval, as 0 is a real
        // value: an alarm at the very start. A row with neither says nothing about time and is
        // skipped.
        const bool relative = !query.isNull(1);
        if (!relative && query.isNull(2))
            continue;
        alarms.insert(query.integer(0),
                           qMakePair(relative ? query.real(1) : qQNaN(), query.real(2)));
    }
    return alarms;
}

// The starts a series no longer has, by series: the removed occurrences, and the ones an
// edited occurrence replaces (that one is read as an event of its own).
QHash<qint64, QVector<double>> readExceptions(const BackupDatabase &database)
{
    // Both sources append to the same list under the id of the series, and each is skipped on its
    // own when its columns are missing. The list is unsorted and may hold duplicates;
    // exceptionText() deals with both.
    QHash<qint64, QVector<double>> exceptions;
    const QString table = QStringLiteral("ExceptionDate");
    if (database.hasTable(table) && !database.pickColumn(table, {QStringLiteral("owner_id")}).isEmpty()
        && !database.pickColumn(table, {QStringLiteral("date")}).isEmpty()) {
        BackupQuery query(database, QStringLiteral("SELECT e.owner_id, e.date FROM ExceptionDate e "
                                                   "WHERE e.owner_id IS NOT NULL AND e.date IS NOT NULL"));
        while (query.next())
            exceptions[query.integer(0)].append(query.real(1));
    }
    if (!database.pickColumn(kItems, {QStringLiteral("orig_item_id")}).isEmpty()
        && !database.pickColumn(kItems, {QStringLiteral("orig_date")}).isEmpty()) {
        // An edited occurrence is a row of its own that names its series and the start it had
        // there. Without this entry the series would show the old occurrence beside the edited
        // one.
        BackupQuery query(database, QStringLiteral("SELECT c.orig_item_id, c.orig_date FROM CalendarItem c "
                                                   "WHERE c.orig_item_id > 0 AND c.orig_date IS NOT NULL"));
        while (query.next())
            exceptions[query.integer(0)].append(query.real(1));
    }
    return exceptions;
}

// The sort value of a series' exceptions: its date-times in the phone-data file's form, ascending,
// joined by commas; empty when none is a valid time.
QString exceptionText(QVector<double> seconds, bool wallClock)
{
    // Sorting puts equal times next to each other, so comparing with the last text added is enough
    // to drop duplicates, including values that differ only by a fraction of a second.
    std::sort(seconds.begin(), seconds.end());
    QStringList times;
    for (const double value : qAsConst(seconds)) {
        const QDateTime time = eventTime(value, wallClock);
        // The C locale keeps the digits and the form independent of the computer's language
        // settings.
        const QString text = time.isValid()
            ? QLocale::c().toString(time, QStringLiteral("yyyy-MM-ddThh:mm:ss")) : QString();
        if (!text.isEmpty() && (times.isEmpty() || times.constLast() != text))
            times.append(text);
    }
    return times.join(QLatin1Char(','));
}

// Events without a start are not read.
qint64 datedItems(const BackupDatabase &database)
{
    BackupQuery query(database, QStringLiteral("SELECT count(*) FROM CalendarItem WHERE start_date IS NOT NULL"));
    return query.next() ? query.integer(0) : 0;
}

} // namespace

namespace CalendarRules {

// Builds the rule by splitting the specifier at semicolons: the weekday goes first, other parts
// keep their order, and the position goes last. Frequency 3, interval 1 and "D=2TU" give
// "1*3*D=0TU;S=2"; frequency 2, interval 2 and "D=0MO,0WE" give "2*2*D=0WE". A frequency outside 1
// to 4 gives an empty text, which read() takes as no repeat.
QString ruleText(qint64 frequency, qint64 interval, const QString &specifier)
{
    if (frequency < 1 || frequency > 4)
        return QString();
    QStringList details;
    QString position;
    for (const QString &token : specifier.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!token.startsWith(QLatin1String("D="))) {
            if (token.startsWith(QLatin1String("S=")))
                position = token;
            else
                details.append(token);
            continue;
        }
        // The export reads one weekday: the last one named, its position as S=.
        const QString day = token.mid(2).section(QLatin1Char(','), -1).trimmed();
        // Too short to hold a two-letter weekday code.
        if (day.size() < 2)
            continue;
        const QString code = day.right(2).toUpper();
        // The number before the weekday is its position, negative ones included: "-1FR" gives -1.
        // An empty prefix or 0 gives 0, meaning no position.
        const int n = day.left(day.size() - 2).toInt();
        details.prepend(QStringLiteral("D=0") + code);
        // A position given as its own S= part wins over the weekday's number, whichever comes
        // first: an earlier one blocks this line, a later one overwrites its result.
        if (n != 0 && position.isEmpty())
            position = QStringLiteral("S=%1").arg(n);
    }
    if (!position.isEmpty())
        details.append(position);
    // An interval of 0 or less is written as 1. The details are filled in last, so a percent sign
    // in them cannot be taken for a place marker.
    return QStringLiteral("%1*%2*%3").arg(qMax<qint64>(1, interval)).arg(frequency)
        .arg(details.join(QLatin1Char(';')));
}

} // namespace CalendarRules

// Gives -1 when the backup has no calendar file, and 0 when the file cannot be opened or holds no
// dated event.
qint64 CalendarReader::count(BackupReader &reader)
{
    const IosBackup::File file = reader.backup().file(kDomain, kPath);
    if (!file.exists())
        return -1;
    // Takes the warnings openDatabase() may add; they are dropped with it, so counting leaves no
    // messages behind.
    BackupContents scratch;
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {kItems}, scratch);
    return database ? datedItems(*database) : 0;
}

BackupReader::KindCount CalendarReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    // When this gives null, the reason is already in result.missing and records stays 0.
    std::unique_ptr<BackupDatabase> database = reader.openForCount(reader.backup().file(kDomain, kPath), {kItems}, result.missing);
    if (database)
        result.records = datedItems(*database);
    return result;
}

// False means only that a stop was requested. A database that cannot be used gives true with
// nothing added to the contents.
bool CalendarReader::read(BackupReader &reader, BackupContents &contents)
{
    const IosBackup::File file = reader.backup().file(kDomain, kPath);
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {kItems}, contents);
    // These two columns are named directly in the query below, without the NULL fallback of
    // column(), so they must exist.
    if (!database
        || !reader.requireColumns(*database, kItems, {QStringLiteral("summary"), QStringLiteral("start_date")},
                                  kKind, contents))
        return true;
    const BackupDatabase &db = *database;
    const QHash<qint64, Rule> rules = readRules(db);
    const auto alarms = readAlarms(db);
    const QHash<qint64, QVector<double>> exceptions = readExceptions(db);

    const bool locations = db.hasTable(QStringLiteral("Location"))
        && !db.pickColumn(kItems, {QStringLiteral("location_id")}).isEmpty();
    const bool calendars = db.hasTable(QStringLiteral("Calendar"))
        && !db.pickColumn(kItems, {QStringLiteral("calendar_id")}).isEmpty();
    // A store is reached only through its calendar, so this join needs the Calendar join as well
    // as the columns on both sides.
    const bool stores = calendars && db.hasTable(QStringLiteral("Store"))
        && !db.pickColumn(QStringLiteral("Calendar"), {QStringLiteral("store_id")}).isEmpty()
        && !db.pickColumn(QStringLiteral("Store"), {QStringLiteral("disabled")}).isEmpty();
    const QString birthday = db.pickColumn(kItems, {QStringLiteral("birthday_id")});
    QStringList joins;
    QStringList filters{QStringLiteral("c.start_date IS NOT NULL")};
    if (locations)
        joins.append(QStringLiteral("LEFT JOIN Location l ON l.ROWID = c.location_id"));
    if (calendars)
        joins.append(QStringLiteral("LEFT JOIN Calendar k ON k.ROWID = c.calendar_id"));
    if (stores) {
        joins.append(QStringLiteral("LEFT JOIN Store s ON s.ROWID = k.store_id"));
        // The left joins give NULL for an event without a calendar or store; the NULL test keeps
        // such events.
        filters.append(QStringLiteral("(s.disabled IS NULL OR s.disabled = 0)"));
    }
    // The Birthdays calendar repeats the address book's birthdays.
    if (!birthday.isEmpty())
        filters.append(QStringLiteral("(c.birthday_id IS NULL OR c.birthday_id <= 0)"));
    // The first call fills %1 to %8 at once, the second %9 and %10. The loop reads by position: 3
    // time zone, 4 end, 5 all-day, 6 notes, 7 and 8 place and address, 9 calendar, 10
    // availability.
    const QString sql = QStringLiteral("SELECT c.ROWID, c.summary, c.start_date, %1, %2, %3, %4, %5, %6, %7, %8 "
                                       "FROM CalendarItem c %9 WHERE %10 ORDER BY c.start_date, c.ROWID")
        .arg(column(db, kItems, "start_tz", "c"), column(db, kItems, "end_date", "c"),
             column(db, kItems, "all_day", "c"), column(db, kItems, "description", "c"),
             locations ? column(db, QStringLiteral("Location"), "title", "l") : QStringLiteral("NULL"),
             locations ? column(db, QStringLiteral("Location"), "address", "l") : QStringLiteral("NULL"),
             calendars ? column(db, QStringLiteral("Calendar"), "title", "k") : QStringLiteral("NULL"),
             column(db, kItems, "availability", "c"))
        .arg(joins.join(QLatin1Char(' ')), filters.join(QStringLiteral(" AND ")));

    // Counts every row, also those the filters leave out, so done may end below total; the last
    // progress call closes the gap.
    BackupQuery count(db, QStringLiteral("SELECT count(*) FROM CalendarItem"));
    const qint64 total = count.next() ? count.integer(0) : 0;
    qint64 done = 0;
    if (reader.progress(0, total))
        return false;
    auto set = std::make_unique<PRData>(PRData::Calendar, QStringList{
        QStringLiteral("Title"), QStringLiteral("Start"), QStringLiteral("Repeat"),
        QStringLiteral("Repeat end"), QStringLiteral("End"), QStringLiteral("Location"),
        QStringLiteral("Calendar"), QStringLiteral("Attendees"), QStringLiteral("Alarm"),
        QStringLiteral("Availability"), QStringLiteral("Notes")});
    qint64 records = 0;
    int badDates = 0;
    BackupQuery query(db, sql);
    while (query.next()) {
        // Returning here frees the partly filled set, and nothing of it reaches the contents.
        if (reader.progress(++done, total))
            return false;
        const qint64 id = query.integer(0);
        const bool allDay = query.integer(5) == 1;
        // All-day events and those with the time zone "_float" belong to no zone; their end,
        // repeat end and exceptions are read the same way as the start.
        const bool wallClock = allDay || query.text(3).compare(QLatin1String("_float"), Qt::CaseInsensitive) == 0;
        const QDateTime start = eventTime(query.real(2), wallClock);
        // Such a row is counted for one warning after the loop instead of one warning per event.
        if (!start.isValid()) {
            ++badDates;
            continue;
        }
        const QDateTime end = query.isNull(4) ? QDateTime() : eventTime(query.real(4), wallClock);
        QStringList values;
        for (int i = 0; i < CellCount; ++i)
            values.append(QString());
        values[Title] = query.text(1);
        values[Start] = BackupDates::cellText(start, true);
        values[End] = BackupDates::cellText(end, true);
        values[Notes] = query.text(6);
        const QString place = query.text(7).trimmed();
        const QString address = query.text(8).trimmed();
        // Joins the two with a comma only when both are present and differ: "Office" and "1 Main
        // St" give "Office, 1 Main St", while equal texts appear once.
        values[Location] = address.isEmpty() || address == place ? place
            : place.isEmpty() ? address : place + QStringLiteral(", ") + address;
        values[CalendarName] = query.text(9);
        if (!query.isNull(10)) {
            for (const AvailabilityRow &row : kAvailability) {
                if (row.code == query.integer(10))
                    values[Availability] = QLatin1String(row.text);
            }
        }
        auto *item = new PRCalendarItem(QStringList(), allDay ? 1 : 0);
        item->setFlags(PRAbstractItem::Marked);
        // The cell holds display text; the sort value keeps the date-time itself.
        item->setSortValue(Start, start);
        if (end.isValid())
            item->setSortValue(End, end);
        const auto rule = rules.constFind(id);
        // The repeat end and the exceptions are set only inside this branch, since they mean
        // nothing without a rule.
        if (rule != rules.constEnd() && !rule->text.isEmpty()) {
            values[Repeat] = rule->text;
            item->setSortValue(Repeat, rule->text);
            const QDateTime ruleEnd = rule->end != 0 ? eventTime(rule->end, wallClock) : QDateTime();
            if (ruleEnd.isValid()) {
                values[RepeatEnd] = BackupDates::cellText(ruleEnd, true);
                item->setSortValue(RepeatEnd, ruleEnd);
            }
            const auto removed = exceptions.constFind(id);
            if (removed != exceptions.constEnd()) {
                const QString text = exceptionText(removed.value(), wallClock);
                if (!text.isEmpty())
                    item->setSortValue(kExceptions, text);
            }
        }
        bool haveAlarm = false;
        double earliest = 0;
        // Entries with the same key lie next to each other in a QMultiHash, so the walk ends at
        // the first other key. Their order does not matter, as the smallest offset is taken.
        for (auto alarm = alarms.constFind(id); alarm != alarms.constEnd() && alarm.key() == id; ++alarm) {
            // A trigger date becomes an offset by subtracting the start: a trigger at 400 for a
            // start at 1000 gives -600. Beside an interval of -900, the result is -900.
            const double offset = qIsNaN(alarm->first) ? alarm->second - query.real(2) : alarm->first;
            // The limit, about 31 years, also keeps the value inside the range of the int it is
            // cast to below.
            if (!std::isfinite(offset) || qAbs(offset) > 1e9)
                continue;
            // The flag is needed because the initial 0 would otherwise hide an alarm that comes
            // after the start.
            if (!haveAlarm || offset < earliest)
                earliest = offset;
            haveAlarm = true;
        }
        if (haveAlarm) {
            values[Alarm] = QString::number(qint64(earliest));
            item->setSortValue(Alarm, int(earliest));
        }
        item->setValues(values);
        set->addItem(item);
        ++records;
    }
    // Events read before the failure are kept; the warning tells that the rest may be missing.
    if (query.failed())
        reader.warn(contents, kKind, QStringLiteral("Calendar.sqlitedb stopped reading: %1").arg(query.errorString()));
    if (badDates > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 events with a start out of range were left out").arg(badDates));
    // The set is handed over only when it has events; otherwise the unique_ptr frees it and the
    // kind gets no entry.
    if (records > 0)
        contents.recordSets.insert(kKind, set.release());
    // Reports completion even when rows were filtered out; a stop requested at this point still
    // makes the read return false.
    return !reader.progress(total, total);
}
