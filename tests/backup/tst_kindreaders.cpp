/*
 * Builds small synthetic iOS backups in temporary folders, reads them through the real backup
 * reader and compares the resulting records and warnings with fixed expectations. Most tests go
 * the same way: SQL statements on top of a schema go into a SyntheticBackup, readBackup opens its
 * folder and fills a BackupContents, and the test takes a record set out by its kind name. Contact
 * matching, rule text and local time conversion are tested directly, without a backup. Stored
 * dates are seconds counted from 2001-01-01 UTC, so 700000000 is 2023-03-08 20:26:40, the base
 * from which most expected times follow. Each test builds its own data, so none depends on another
 * having run.
 */
#include "backup/backupcontents.h"
#include "backup/backupdates.h"
#include "backup/backupreader.h"
#include "backup/calendarreader.h"
#include "backup/contactmatcher.h"
#include "backup/iosbackup.h"
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "host/prsafaribookmarkitem.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


namespace {

const QString kHome = QStringLiteral("HomeDomain");

// Adds one person and one number joined to it by record_id 1. The number is stored with brackets,
// a space and a dash, so a call from +15550100100 gets the name only if the matcher compares
// digits instead of text.
QStringList contactRows()
{
    return BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Smith')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 1, 3, '(555) 010-0100')")};
}

// Reads the kinds named; the test environment runs in UTC, so local times equal stored ones.
bool readBackup(const QString &folder, const QStringList &kinds, BackupContents &contents,
                const QDate &since = QDate())
{
    // Failure comes back as false because the QVERIFY macros return without a value and so can't
    // be used in a bool function; callers wrap the call in QVERIFY instead. The backup and the
    // reader are both destroyed on return, so the records in contents must stay usable without
    // them.
    IosBackup backup;
    if (!backup.open(folder))
        return false;
    BackupReader reader(backup);
    BackupReader::Options options;
    // An empty list of kinds doesn't mean nothing is read: corruptDatabase passes one and expects
    // warnings from both calls and calendar. Likewise a null since date sets no lower limit.
    options.kinds = kinds;
    options.since = since;
    reader.setOptions(options);
    return reader.read(contents);
}

} // namespace

// Qt Test runs the private slots as tests and needs Q_OBJECT to find them. A slot whose name ends
// in _data isn't a test itself: it runs before its namesake and supplies the rows, and the
// namesake then runs once per row. Renaming one of a pair without the other breaks that link.
class TestKindReaders : public QObject
{
    Q_OBJECT

private slots:
    void matcher_data();
    void matcher();
    void calls();
    void callsSince();
    void calendar();
    void ruleText_data();
    void ruleText();
    void calendarExceptions_data();
    void calendarExceptions();
    void bookmarks();
    void walOnlyRows();
    void corruptDatabase();
    void localTimeAcrossChange();
};

void TestKindReaders::matcher_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("matches");
    // Both sides come down to the same digits, 5550100100, once brackets, dots, spaces and dashes
    // are ignored.
    QTest::newRow("formatting") << "(555) 010-0100" << "555.010.0100" << true;
    QTest::newRow("country code") << "(555) 010-0100" << "+1 555 010 0100" << true;
    // 00 counts as an international prefix like +, and the leading 0 of the national form stands
    // where the country code would be. So 0044 171 555 0102 and 0171 555 0102 share 171 555 0102
    // and match. The next row checks the same with the two sides swapped.
    QTest::newRow("00 prefix and trunk 0") << "0171 555 0102" << "0044 171 555 0102" << true;
    QTest::newRow("plus and trunk 0") << "+44 171 555 0102" << "0171 5550102" << true;
    // A shared ending isn't enough when both numbers carry a country code: 44 and 49 differ, so
    // the two must stay apart although the rest is identical.
    QTest::newRow("other country same end") << "+44 171 555 0102" << "+49 171 555 0102" << false;
    // The asked number ends in all seven stored digits but has five more in front, too many to
    // pass as a country code.
    QTest::newRow("too many extra digits") << "555 0102" << "+12345 555 0102" << false;
    QTest::newRow("short code exact") << "1234" << "1234" << true;
    // Short codes must match whole. If endings counted here, the stored 1234 would put its name on
    // every longer number that happens to end in 1234.
    QTest::newRow("short code inside a number") << "1234" << "+1 555 1234" << false;
    QTest::newRow("e-mail without case") << "Ann@Example.ORG" << "ann@example.org" << true;
    QTest::newRow("e-mail not a number") << "ann@example.org" << "5550100" << false;
}

void TestKindReaders::matcher()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, matches);
    ContactMatcher matcher;
    matcher.addAddress(stored, QStringLiteral("Ann"));
    // No match is expected as an empty name. QString compares null and empty as equal, so this
    // doesn't tell the two apart.
    QCOMPARE(matcher.nameFor(asked), matches ? QStringLiteral("Ann") : QString());
}

void TestKindReaders::calls()
{
    // The folder is removed when dir goes out of scope, so dir must live as long as anything still
    // reads the backup. It is declared first and therefore destroyed last.
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    // The four rows cover an outgoing call, an unanswered incoming one, one with its own ZNAME,
    // and one with neither name nor address. Addresses are cast to BLOB, so the reader has to turn
    // bytes into text. Row 4 gets a service provider afterwards, and its expected service is that
    // identifier, unchanged.
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZNAME, ZUNIQUE_ID, ZADDRESS) "
                       "VALUES (1, 1, 1, 1, 700000000, 3725.4, NULL, 'a', CAST('+15550100100' AS BLOB)), "
                       "(2, 0, 1, 0, 700003600.5, 0, NULL, 'b', CAST('+44 20 7946 0000' AS BLOB)), "
                       "(3, 1, 16, 0, 700086400, 61, 'Bo Chen', 'c', CAST('bo@example.org' AS BLOB)), "
                       "(4, 1, 0, 0, 700200000, 5, NULL, 'd', NULL)"),
        QStringLiteral("UPDATE ZCALLRECORD SET ZSERVICE_PROVIDER = 'net.whatsapp.WhatsApp' WHERE Z_PK = 4")});
    // The second call database repeats the call with unique id 'a' and adds 'e'. Four rows plus
    // two, less the repeated one, give the five records expected below; without merging by id the
    // outgoing call would be listed twice.
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistoryTemp.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZUNIQUE_ID, ZADDRESS) "
                       "VALUES (1, 1, 1, 1, 700000000, 3725.4, 'a', CAST('+15550100100' AS BLOB)), "
                       "(2, 1, 8, 1, 701000000, 10, 'e', CAST('5550100100' AS BLOB))")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("calls")}, contents));
    // Only calls were asked for, so the address book supplies names without its people turning up
    // as contacts of their own.
    QVERIFY(contents.contacts.isEmpty());
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    const PRData *set = contents.recordSets.value(QStringLiteral("calls"));
    QVERIFY(set);
    QCOMPARE(set->dataType(), 3);
    QCOMPARE(set->count(PRData::AllRecords), 5);
    // The cells are name, address, start, duration, direction and service, with the calls in
    // ascending order of start. A duration of 3725.4 seconds loses its fraction and becomes
    // 1:02:05, that is 3600 + 2 * 60 + 5. Row 2 is neither answered nor originated, hence Missed,
    // and its name stays empty because no contact has that number.
    const QList<QStringList> expected = {
        {"John Smith", "+15550100100", "2023-03-08 20:26", "1:02:05", "Outgoing", "Phone"},
        {"", "+44 20 7946 0000", "2023-03-08 21:26", "0:00:00", "Missed", "Phone"},
        {"Bo Chen", "bo@example.org", "2023-03-09 20:26", "0:01:01", "Incoming", "FaceTime audio"},
        {"", "", "2023-03-11 04:00", "0:00:05", "Incoming", "net.whatsapp.WhatsApp"},
        {"John Smith", "5550100100", "2023-03-20 10:13", "0:00:10", "Outgoing", "FaceTime video"},
    };
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(set->at(i)->values(), expected.at(i));
    // The cell stops at the minute, but the sort value keeps the seconds, 20:26:40, so calls
    // within one minute can still be ordered. The duration likewise sorts as a number of seconds
    // and not as text.
    QCOMPARE(set->at(0)->sortValue(2).toDateTime(), QDateTime(QDate(2023, 3, 8), QTime(20, 26, 40)));
    QCOMPARE(set->at(0)->sortValue(3).toLongLong(), 3725);
}

void TestKindReaders::callsSince()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    // With the limit at 2023-03-09, row 1 (March 8) falls before it and row 2 (March 20) stays.
    // Rows 3 and 4 have no usable date and are left out too, since they can't be shown to lie
    // after the limit.
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZDATE, ZADDRESS) VALUES (1, 700000000, '1'), (2, 701000000, '2'), "
                       "(3, 1e300, '3'), (4, NULL, '4')")});
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("calls")}, contents, QDate(2023, 3, 9)));
    const PRData *set = contents.recordSets.value(QStringLiteral("calls"));
    QVERIFY(set);
    QCOMPARE(set->count(PRData::AllRecords), 1);
    QCOMPARE(set->at(0)->value(1), QStringLiteral("2"));
    // Only 1e300 is counted. A NULL date is simply absent and raises no warning, and neither does
    // the address book this backup lacks.
    QCOMPARE(contents.warnings, QStringList{QStringLiteral("calls: 1 dates out of range were left empty (iOS 17.2)")});
}

void TestKindReaders::calendar()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    // Six items go in and three come out. Item 4 drops out because its calendar belongs to a
    // disabled store, item 5 because it has no start, and item 6 because it has a birthday_id.
    // None of these omissions may cause a warning, as the check after reading shows.
    made.addDatabase(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), BackupSchemas::kCalendar + QStringList{
        QStringLiteral("INSERT INTO Store (ROWID, name, disabled) VALUES (1, 'iCloud', 0), (2, 'Old', 1)"),
        QStringLiteral("INSERT INTO Calendar (ROWID, store_id, title) VALUES (1, 1, 'Home'), (2, 2, 'Gone')"),
        QStringLiteral("INSERT INTO Location (ROWID, title, address) VALUES (1, 'Room 4', '1 Main St')"),
        QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, location_id, description, start_date, start_tz, end_date, "
                       "all_day, calendar_id, availability) VALUES "
                       "(1, 'Stand-up', 1, 'Agenda', 700000000, 'Europe/Berlin', 700003600, 0, 1, 0), "
                       "(2, 'Floating', NULL, NULL, 699984000, '_float', 699987600, 0, 1, 1), "
                       "(3, 'Holiday', NULL, NULL, 699926400, 'UTC', 700012799, 1, 1, NULL), "
                       "(4, 'Hidden store', NULL, NULL, 700000000, 'UTC', 700003600, 0, 2, 0), "
                       "(5, 'No start', NULL, NULL, NULL, NULL, NULL, 0, 1, 0)"),
        QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, start_date, calendar_id, birthday_id) VALUES (6, 'Ann birthday', 700000000, 1, 3)"),
        QStringLiteral("INSERT INTO Recurrence (frequency, interval, count, end_date, cached_end_date, specifier, owner_id) VALUES "
                       "(2, 1, 0, 700600000, NULL, 'D=0MO,0WE', 1), (3, 2, 4, NULL, 701000000, 'D=-1FR', 2)"),
        QStringLiteral("INSERT INTO Alarm (trigger_date, trigger_interval, calendaritem_owner_id) VALUES "
                       "(NULL, -300, 1), (NULL, -900, 1), (699983400, NULL, 2)")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("calendar")}, contents));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    const PRData *set = contents.recordSets.value(QStringLiteral("calendar"));
    QVERIFY(set);
    QCOMPARE(set->dataType(), int(PRData::Calendar));
    QCOMPARE(set->count(PRData::AllRecords), 3);
    // Ordered by start: the all-day event (2023-03-08 00:00), the floating one, the stand-up.
    auto *holiday = dynamic_cast<PRCalendarItem *>(set->at(0));
    auto *floating = dynamic_cast<PRCalendarItem *>(set->at(1));
    auto *standUp = dynamic_cast<PRCalendarItem *>(set->at(2));
    // dynamic_cast gives null for a record of another type, so this check has to come before the
    // pointers are used.
    QVERIFY(holiday && floating && standUp);
    QCOMPARE(holiday->getAllDay(), 1);
    QCOMPARE(holiday->values().mid(0, 5), (QStringList{"Holiday", "2023-03-08 00:00:00", "", "", "2023-03-08 23:59:59"}));
    QCOMPARE(floating->value(1), QStringLiteral("2023-03-08 16:00:00"));
    QCOMPARE(floating->sortValue(1).toDateTime().timeSpec(), Qt::LocalTime);
    // The rule text puts the interval before the frequency: interval 2 and frequency 3 become
    // 2*3*. The end shown next is the cached_end_date, 701000000, used because this rule has a
    // count of 4 and a NULL end_date.
    QCOMPARE(floating->value(2), QStringLiteral("2*3*D=0FR;S=-1"));
    QCOMPARE(floating->value(3), QStringLiteral("2023-03-20 10:13:20"));
    // This alarm is stored as a fixed time, but the cell holds seconds relative to the start:
    // 699983400 - 699984000 = -600.
    QCOMPARE(floating->value(8), QStringLiteral("-600"));
    QCOMPARE(floating->value(9), QStringLiteral("free"));
    // Of the two alarms at -300 and -900 the cell keeps -900, and of the two weekdays MO and WE
    // the rule keeps WE. Location title and address are joined with a comma, and availability 0
    // reads as busy, where 1 gave free above.
    QCOMPARE(standUp->values(), (QStringList{"Stand-up", "2023-03-08 20:26:40", "1*2*D=0WE", "2023-03-15 19:06:40",
                                             "2023-03-08 21:26:40", "Room 4, 1 Main St", "Home", "", "-900", "busy",
                                             "Agenda"}));
    QCOMPARE(standUp->sortValue(2).toString(), QStringLiteral("1*2*D=0WE"));
    QCOMPARE(standUp->sortValue(8).toInt(), -900);
    QCOMPARE(standUp->sortValue(3).toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(19, 6, 40)));
}

void TestKindReaders::ruleText_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("specifier");
    QTest::addColumn<QString>("text");
    // The text is interval*frequency*specifier, and the last part may be empty while both
    // asterisks stay.
    QTest::newRow("daily") << 1 << 1 << "" << "1*1*";
    QTest::newRow("interval 0 reads as 1") << 1 << 0 << "" << "1*1*";
    QTest::newRow("weekly one day") << 2 << 1 << "D=0TU" << "1*2*D=0TU";
    QTest::newRow("monthly day") << 3 << 1 << "M=15" << "1*3*M=15";
    QTest::newRow("yearly day and month") << 4 << 1 << "M=30;O=11" << "1*4*M=30;O=11";
    // A position written before the weekday moves into a separate S part and leaves 0 behind: -1FR
    // becomes 0FR;S=-1, and +2TU becomes 0TU;S=2 without its plus sign.
    QTest::newRow("last Friday") << 3 << 1 << "D=-1FR" << "1*3*D=0FR;S=-1";
    QTest::newRow("second Tuesday") << 3 << 1 << "D=+2TU" << "1*3*D=0TU;S=2";
    // When several days are listed, only the last one survives, here TU. A position that already
    // stands in its own S part is kept as it is.
    QTest::newRow("position given apart") << 3 << 1 << "D=0MO,0TU;S=3" << "1*3*D=0TU;S=3";
    // A frequency outside the known ones gives an empty text, not a rule with a number in it that
    // nobody can read.
    QTest::newRow("unknown frequency") << 9 << 1 << "" << "";
}

void TestKindReaders::ruleText()
{
    QFETCH(int, frequency);
    QFETCH(int, interval);
    QFETCH(QString, specifier);
    QFETCH(QString, text);
    QCOMPARE(CalendarRules::ruleText(frequency, interval, specifier), text);
}

void TestKindReaders::calendarExceptions_data()
{
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<bool>("repeats");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("exceptions");
    // The series starts 2023-03-08 20:26:40 UTC (700000000), weekly; the tests run in UTC.
    const QString removed = QStringLiteral("INSERT INTO ExceptionDate (owner_id, date) VALUES %1");
    const QString edited = QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, start_date, start_tz, calendar_id, "
                                          "orig_item_id, orig_date) VALUES (2, 'Moved', 700608400, 'UTC', 1, 1, %1)");
    // The rows go in newest first, and the expected list is ascending, so the order in the table
    // must not matter. 700604800 is the start plus 604800 seconds, exactly one week, and 701209600
    // is two weeks on.
    QTest::newRow("removed occurrences, ascending")
        << false << true << QStringList{removed.arg("(1, 701209600), (1, 700604800)")}
        << "2023-03-15T20:26:40,2023-03-22T20:26:40";
    // The edited item starts at 700608400, an hour after the slot it replaces. The exception must
    // name the original slot, orig_date, or the series would still show the old occurrence beside
    // the moved one.
    QTest::newRow("an edited occurrence replaces its start") << false << true
        << QStringList{edited.arg(700604800)} << "2023-03-15T20:26:40";
    QTest::newRow("removed and edited alike count once") << false << true
        << QStringList{removed.arg("(1, 700604800)"), edited.arg(700604800)} << "2023-03-15T20:26:40";
    // 700531200 is midnight a week after the all-day start 699926400.
    QTest::newRow("all-day series: the stored wall clock") << true << true
        << QStringList{removed.arg("(1, 700531200)")} << "2023-03-15T00:00:00";
    // Unlike a call's date, an exception date out of range is dropped without a warning; the test
    // requires the warnings to be empty for each of these rows.
    QTest::newRow("out of range and NULL left out") << false << true
        << QStringList{removed.arg("(1, 1e15), (1, NULL), (1, 700604800)")} << "2023-03-15T20:26:40";
    // Neither owner 9 nor a NULL owner is the series with ROWID 1, so the list stays empty.
    QTest::newRow("another series' exceptions") << false << true
        << QStringList{removed.arg("(9, 700604800), (NULL, 700604800)")} << "";
    QTest::newRow("no rule: nothing to remove") << false << false
        << QStringList{removed.arg("(1, 700604800)")} << "";
}

void TestKindReaders::calendarExceptions()
{
    QFETCH(bool, allDay);
    QFETCH(bool, repeats);
    QFETCH(QStringList, rows);
    QFETCH(QString, exceptions);
    // The calendar names store 1, but no Store row is added here, and the series must still be
    // found: a calendar is hidden by a disabled store, not by a missing one.
    QStringList statements = BackupSchemas::kCalendar + QStringList{
        QStringLiteral("INSERT INTO Calendar (ROWID, store_id, title) VALUES (1, 1, 'Home')"),
        QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, start_date, start_tz, end_date, all_day, calendar_id) "
                       "VALUES (1, 'Series', %1, 'UTC', %2, %3, 1)")
            .arg(allDay ? 699926400 : 700000000).arg(allDay ? 700012799 : 700003600).arg(allDay ? 1 : 0)};
    // The rule ends at 702000000, about 23 days after the start, so the exceptions one and two
    // weeks in lie inside the series.
    if (repeats)
        statements << QStringLiteral("INSERT INTO Recurrence (frequency, interval, count, end_date, owner_id) "
                                     "VALUES (2, 1, 0, 702000000, 1)");
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), statements + rows);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("calendar")}, contents));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    const PRData *set = contents.recordSets.value(QStringLiteral("calendar"));
    QVERIFY(set);
    // The series is looked up by title because its position and the number of records vary: the
    // edited rows add a second item, 'Moved'.
    const PRCalendarItem *series = nullptr;
    for (int i = 0; i < set->count(PRData::AllRecords); ++i) {
        const auto *item = dynamic_cast<PRCalendarItem *>(set->at(i));
        if (item && item->value(0) == QLatin1String("Series"))
            series = item;
    }
    QVERIFY(series);
    // Exceptions sit at index 11, just past the visible cells 0 to 10. With no exceptions the
    // value must be invalid and not merely an empty string, which the text comparison alone
    // wouldn't notice.
    QCOMPARE(series->sortValue(11).toString(), exceptions);
    QCOMPARE(series->sortValue(11).isValid(), !exceptions.isEmpty());
    // The exceptions are no cell: the tables show the eleven columns as before.
    QCOMPARE(series->values().size(), 11);
}

void TestKindReaders::bookmarks()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path(), QStringLiteral("12.4"));
    // Folders and bookmarks share one table and are linked by parent: Atlas (4) lies in Maps (3),
    // which lies in Travel (2) under the root (0). Folder rows give no records of their own; they
    // only supply the folder names and paths.
    made.addDatabase(kHome, QStringLiteral("Library/Safari/Bookmarks.db"), BackupSchemas::kBookmarks + QStringList{
        QStringLiteral("INSERT INTO bookmarks (id, parent, type, title, url, order_index, read, deleted) VALUES "
                       "(0, NULL, 1, '', NULL, 0, NULL, 0), (1, 0, 1, 'BookmarksBar', NULL, 0, NULL, 0), "
                       "(2, 0, 1, 'Travel', NULL, 1, NULL, 0), (3, 2, 1, 'Maps', NULL, 0, NULL, 0), "
                       "(4, 3, 0, 'Atlas', 'https://atlas.example/', 0, NULL, 0), "
                       "(5, 1, 0, 'News', 'https://news.example/', 0, NULL, 0), "
                       "(6, 0, 0, NULL, 'https://top.example/', 5, NULL, 1), "
                       "(7, 0, 1, 'com.apple.ReadingList', NULL, 6, NULL, 0), "
                       "(8, 7, 0, 'Long read', 'https://read.example/', 0, 1, 0), "
                       "(9, 7, 0, 'Later', 'https://later.example/', 1, 0, 0)")});
    const QStringList history = BackupSchemas::kHistory + QStringList{
        QStringLiteral("INSERT INTO history_items (id, url, visit_count) VALUES (1, 'https://a.example/', 2)"),
        QStringLiteral("INSERT INTO history_visits (id, history_item, visit_time, title) VALUES "
                       "(1, 1, 700000000, 'A page'), (2, 1, 700086400, NULL)")};
    // The same history goes into two domains. Its two visits must be listed once, so the rows
    // below have two history entries and not four.
    made.addDatabase(QStringLiteral("AppDomain-com.apple.mobilesafari"), QStringLiteral("Library/Safari/History.db"), history);
    made.addDatabase(kHome, QStringLiteral("Library/Safari/History.db"), history);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("bookmarks")}, contents));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    const PRData *set = contents.recordSets.value(QStringLiteral("bookmarks"));
    QVERIFY(set);
    QCOMPARE(set->dataType(), int(PRData::Bookmarks));
    QStringList rows;
    for (int i = 0; i < set->count(PRData::AllRecords); ++i) {
        auto *item = dynamic_cast<PRSafariBookmarkItem *>(set->at(i));
        QVERIFY(item);
        // The group and the flags aren't among the cells, so they are appended to make each record
        // one comparable line.
        rows.append(item->values().join(QLatin1Char('|')) + QLatin1Char('|') + item->bookmarkGroup()
                    + QLatin1Char('|') + QString::number(item->flags()));
    }
    // Bookmarks by folder (in the order of the folders' ids), then their place in it.
    QCOMPARE(rows, (QStringList{
        "https://top.example/|https://top.example/|||3",
        "News|https://news.example/|Favorites|Favorites|2",
        "Atlas|https://atlas.example/|Maps|Travel / Maps|2",
        "Long read|https://read.example/|Read|Reading List|2",
        "Later|https://later.example/||Reading List|2",
        "A page|https://a.example/|2023-03-08 20:26|History|2",
        "https://a.example/|https://a.example/|2023-03-09 20:26|History|2"}));
}

// The newest rows sit only in the write-ahead log the backup lists beside the database.
void TestKindReaders::walOnlyRows()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabaseWithLog(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"),
                            BackupSchemas::kCallHistory + QStringList{
                                QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZDATE, ZADDRESS) VALUES (1, 700000000, 'old')")},
                            {QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZDATE, ZADDRESS) VALUES (2, 701000000, 'new')")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    // Opening an SQLite database beside its write-ahead log can create a shared-memory file or
    // fold the log back into the database. The hashes are therefore taken before reading and
    // compared afterwards, to show that the backup folder stays untouched.
    const auto before = SyntheticBackup::hashes(made.folder());

    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("calls")}, contents));
    const PRData *set = contents.recordSets.value(QStringLiteral("calls"));
    QVERIFY(set);
    // Seeing just one record here would mean the log had been left aside.
    QCOMPARE(set->count(PRData::AllRecords), 2);
    QCOMPARE(set->at(1)->value(1), QStringLiteral("new"));
    QCOMPARE(SyntheticBackup::hashes(made.folder()), before);
}

void TestKindReaders::corruptDatabase()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path(), QStringLiteral("16.4"));
    // The explicit length of 16 keeps the zero byte that ends SQLite's file header. The file thus
    // looks like a database at first, and the failure comes only when its content is read.
    const QByteArray garbage = QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\x5a');
    made.addFile(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), &garbage);
    // A null pointer instead of bytes makes an entry that is listed in the backup but has no file
    // behind it.
    made.addFile(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), nullptr);
    made.addDatabase(kHome, QStringLiteral("Library/Safari/Bookmarks.db"), BackupSchemas::kBookmarks + QStringList{
        QStringLiteral("INSERT INTO bookmarks (id, parent, title, url) VALUES (1, 1, 'Loop', 'https://loop.example/')")});
    BackupContents contents;
    // Damaged databases don't make the read as a whole fail: it returns true, and each bad one
    // leaves a single warning that ends with the iOS version of the backup.
    QVERIFY(readBackup(made.folder(), {}, contents));
    QCOMPARE(contents.warnings.size(), 2);
    QVERIFY2(contents.warnings.at(0).startsWith(QLatin1String("calls: CallHistory.storedata cannot be read (")),
             qPrintable(contents.warnings.at(0)));
    QVERIFY(contents.warnings.at(0).endsWith(QLatin1String("; skipped (iOS 16.4)")));
    QCOMPARE(contents.warnings.at(1),
             QStringLiteral("calendar: Calendar.sqlitedb is listed in the backup but its file is missing (iOS 16.4)"));
    // A bookmark that is its own parent is a folder of nothing: no record, no hang.
    QVERIFY(!contents.recordSets.contains(QStringLiteral("bookmarks")));
}

// The per-day offset shortcut gives what Qt's own conversion gives, also on the day the clocks move.
void TestKindReaders::localTimeAcrossChange()
{
    // The zone has to change here because in UTC there is no clock change to cross. In Berlin the
    // clocks go forward on 2023-03-26 at 01:00 UTC, in the middle of the three days walked through
    // below.
    testsupport::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime start(QDate(2023, 3, 25), QTime(0, 0), Qt::UTC);
    // Steps of 17 minutes land on varying minutes of the hour and on both sides of the change:
    // 00:56 UTC is 01:56 local time, and the next step, 01:13 UTC, is already 03:13.
    for (qint64 minutes = 0; minutes < 3 * 24 * 60; minutes += 17) {
        const QDateTime utc = start.addSecs(minutes * 60);
        const QDateTime local = BackupDates::toLocal(utc);
        // Date and time are compared separately because the wall clock reading matters. Comparing
        // whole QDateTime values would compare instants, which also depend on the time spec of
        // each.
        QCOMPARE(local.date(), utc.toLocalTime().date());
        QCOMPARE(local.time(), utc.toLocalTime().time());
    }
}

// These tests need no window system, so the guiless main with its core application is enough. The
// moc include after it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKindReaders)
#include "tst_kindreaders.moc"
