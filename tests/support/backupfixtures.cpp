/*
 * Fills a synthetic backup by passing addDatabase a path and a list of SQL statements for each
 * database, schema first and rows after. The small sets are literal rows whose ids tie the tables
 * together, and whose phone numbers link contacts, calls and messages across databases. The large
 * set has recursive queries count its rows out inside SQLite. Both message fillers write to the
 * same sms.db path.
 */
#include "backupfixtures.h"

#include "messagestores.h"
#include "syntheticbackup.h"

#include <QStringList>

namespace {

const QString kHome = QStringLiteral("HomeDomain");
const QString kSmsPath = QStringLiteral("Library/SMS/sms.db");

// Seconds from 2001-01-01 UTC, as the phone stores dates; messages in nanoseconds.
constexpr qint64 k2023_03_01 = 699321600;
// Offsets are added to the first of March, so 9 * kDay is the 10th, not the 9th.
constexpr qint64 kDay = 86400;

} // namespace

namespace BackupFixtures {

// Each chat has the same id as its one handle, and a message names its conversation twice, by
// handle_id and in chat_message_join. A message added here needs both, and they must agree.
void fillSmall(SyntheticBackup &made)
{
    // The contacts made here have the same numbers as the handles below, but written differently,
    // John's even without the country code, so a name is found only by comparing normalized
    // numbers.
    fillRecords(made);
    // John writes on the 2nd and the 10th, Mary on the 5th, 12th and 25th of March 2023.
    made.addDatabase(kHome, kSmsPath, MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage'), "
                       "(2, '+15550100200', 'SMS')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid) VALUES (1, 'c1'), (2, 'c2')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1), (2, 2)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'Hello John', 1, 'iMessage', %1, 1), (2, 'm2', 'Hi there', 1, 'iMessage', %2, 0), "
                       "(3, 'm3', 'Lunch?', 2, 'SMS', %3, 0), (4, 'm4', 'Sure', 2, 'SMS', %4, 1), "
                       "(5, 'm5', 'See you', 2, 'SMS', %5, 0)")
            .arg((k2023_03_01 + 1 * kDay) * 1000000000LL).arg((k2023_03_01 + 9 * kDay) * 1000000000LL)
            .arg((k2023_03_01 + 4 * kDay) * 1000000000LL).arg((k2023_03_01 + 11 * kDay) * 1000000000LL)
            .arg((k2023_03_01 + 24 * kDay) * 1000000000LL),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (1, 2), (2, 3), (2, 4), (2, 5)")});
}

void fillRecords(SyntheticBackup &made)
{
    // Label 1 is shared by both phone numbers, and record_id points to the ABPerson row. Group 3
    // has John (member_id 1) as its only member.
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Smith'), (2, 'Mary', 'Jones')"),
        QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES "
                       "(1, 1, 3, 1, '(555) 010-0100'), (2, 2, 3, 1, '+1 555 010 0200')"),
        QStringLiteral("INSERT INTO ABGroup (ROWID, Name) VALUES (3, 'Family')"),
        QStringLiteral("INSERT INTO ABGroupMembers (group_id, member_type, member_id) VALUES (3, 0, 1)")});
    // Only the tables are made; neither contact has a picture.
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBookImages.sqlitedb"),
                     BackupSchemas::kAddressBookImages);
    // Call dates are whole seconds, without the factor of 1000000000 that messages need. John's
    // call is answered, on the 2nd, for 60 seconds; Mary's is unanswered, on the 21st, with no
    // duration.
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZADDRESS) VALUES "
                       "(1, 1, 1, 1, %1, 60, '+15550100100'), (2, 0, 1, 0, %2, 0, '+15550100200')")
            .arg(k2023_03_01 + kDay).arg(k2023_03_01 + 20 * kDay)});
    // The event runs from 01:00 to 02:00 UTC on the first of March.
    made.addDatabase(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), BackupSchemas::kCalendar + QStringList{
        QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, start_date, start_tz, end_date, all_day) VALUES "
                       "(1, 'Stand-up', %1, 'UTC', %2, 0)").arg(k2023_03_01 + 3600).arg(k2023_03_01 + 7200)});
    // Row 0 is the root, with neither parent nor address, and the one bookmark hangs below it.
    made.addDatabase(kHome, QStringLiteral("Library/Safari/Bookmarks.db"), BackupSchemas::kBookmarks + QStringList{
        QStringLiteral("INSERT INTO bookmarks (id, parent, title, url) VALUES (0, NULL, '', NULL), "
                       "(1, 0, 'Example', 'https://example.com/')")});
}

// Both counts must be at least 1, because a recursive query gives its first row before it tests
// the limit.
void fillManyMessages(SyntheticBackup &made, int conversations, int messagesEach)
{
    const int total = conversations * messagesEach;
    // Messages are dealt out in turn by i % conversations + 1: with 3 conversations of 2, i from 0
    // to 5 goes to 1, 2, 3, 1, 2, 3. They lie one minute apart overall. The direction is i % 2, so
    // with an even number of conversations each one holds only sent or only received messages. The
    // final insert can use handle_id as the chat id because chats and handles are numbered alike,
    // and it must come after the messages it reads.
    made.addDatabase(kHome, kSmsPath, MessageStores::kSms + QStringList{
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO handle (ROWID, id, service) SELECT i, printf('+1555%07d', i), 'SMS' FROM n")
            .arg(conversations),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO chat (ROWID, guid) SELECT i, 'c' || i FROM n").arg(conversations),
        QStringLiteral("INSERT INTO chat_handle_join SELECT ROWID, ROWID FROM chat"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                       "INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) "
                       "SELECT i + 1, 'm' || i, 'Message number ' || i || ', a line long enough to be a real one', "
                       "i % %2 + 1, 'SMS', (%3 + i * 60) * 1000000000, i % 2 FROM n")
            .arg(total).arg(conversations).arg(k2023_03_01),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) SELECT handle_id, ROWID FROM message")});
}

} // namespace BackupFixtures
