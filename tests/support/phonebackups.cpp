/*
 * Fills a SyntheticBackup with the databases and files of a whole phone, in two variants. One has
 * a few ordinary rows of several kinds of data, the other has awkward texts and long
 * conversations. Both join a schema list with their own inserts and pass the result to
 * addDatabase, which registers the file and runs the statements in order. The rows refer to each
 * other by fixed ids across tables and even across databases, so an id or number changed in one
 * place has to be changed wherever it is repeated.
 */
#include "phonebackups.h"

#include "messagestores.h"
#include "syntheticbackup.h"

#include <QBuffer>
#include <QImage>

namespace PhoneBackups {

namespace {

// The domain is hashed into the stored file name by SyntheticBackup::fileId, so a different
// spelling puts the file under another name.
const QString kHome = QStringLiteral("HomeDomain");
const QString kMedia = QStringLiteral("MediaDomain");

} // namespace

// Contains no single quote and no percent marker, so it can be put into an SQL literal with arg
// and needs no escaping. A replacement text has to keep to that.
const QString kScript = QStringLiteral("<script>alert(1)</script>");

// Draws the picture in memory and encodes it through a QBuffer, so no image file is needed. The
// result is PNG file data, not pixels.
QByteArray greenPng()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One backup with a row or two of every kind read.
void everyKind(SyntheticBackup &made)
{
    // Person 1 has a name, a phone number (property 3), a mail address (property 4) and a place in
    // group 3, while person 2 has NULL for both names. The label table declares no id column, so
    // its implicit rowid is set to 1 by hand to match the label value of the phone number.
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Smith'), (2, NULL, NULL)"),
        QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES (1, 1, 3, 1, '(555) 010-0100'), "
                       "(2, 1, 4, NULL, 'john@example.org')"),
        QStringLiteral("INSERT INTO ABGroup (ROWID, Name) VALUES (3, 'Family')"),
        QStringLiteral("INSERT INTO ABGroupMembers (group_id, member_type, member_id) VALUES (3, 0, 1)")});
    // The photo goes in by a second step on the path that addDatabase returns, since a later exec
    // adds to the existing database. Its record_id 1 is John's ROWID in the other database, and
    // the PNG is passed as a hex blob literal.
    const QString images = made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBookImages.sqlitedb"),
                                            BackupSchemas::kAddressBookImages);
    SyntheticBackup::exec(images, {QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (1, x'%1')")
                                       .arg(QString::fromLatin1(greenPng().toHex()))});
    // The first call is answered, outgoing and 60 seconds long, to John's number in international
    // form. His card has (555) 010-0100, so the two agree in their last ten digits but not as
    // text. The second is unanswered with a duration of zero, from a number on neither card.
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZADDRESS) VALUES "
                       "(1, 1, 1, 1, 700000000, 60, '+15550100100'), (2, 0, 1, 0, 701000000, 0, '+44 20 7946 0000')")});
    // The event lasts one hour, 700003600 less 700000000 being 3600 seconds. Its recurrence is
    // tied to it by owner_id 1 and ends 600000 seconds after the start, a little under seven days.
    made.addDatabase(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), BackupSchemas::kCalendar + QStringList{
        QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, start_date, start_tz, end_date, all_day) VALUES "
                       "(1, 'Stand-up', 700000000, 'UTC', 700003600, 0)"),
        QStringLiteral("INSERT INTO Recurrence (frequency, interval, end_date, specifier, owner_id) VALUES "
                       "(2, 1, 700600000, 'D=0WE', 1)")});
    // John's number as the messages database writes it, not as his card does.
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid) VALUES (1, 'c1')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'hi', 1, 'iMessage', 700000000000000000, 0)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1)")});
    // Row 0 is the root, with no parent and an empty title, and the bookmark hangs below it
    // through parent 0.
    made.addDatabase(kHome, QStringLiteral("Library/Safari/Bookmarks.db"), BackupSchemas::kBookmarks + QStringList{
        QStringLiteral("INSERT INTO bookmarks (id, parent, title, url) VALUES (0, NULL, '', NULL), (1, 0, 'Example', 'https://example.com/')")});
}

// A phone whose texts are hostile everywhere they can be: markup, NUL, a lone surrogate, an
// attachment name that climbs, in messages, chats and notes.
void hostileTexts(SyntheticBackup &made, int longConversation)
{
    // Message 2 builds its NUL and its surrogate bytes inside SQL: a NUL in the statement would
    // end it early, and toUtf8 would not pass a lone surrogate through. Message 3 holds just the
    // object replacement character and is joined to the attachment. The first three dates count
    // nanoseconds, the generated ones seconds. Generated rows get ROWID 100 + i, and those above
    // 100 are put in chat 2, so handwritten messages must stay at 100 or below. The recursion
    // yields its first row before testing the limit, so a count of 0 still gives one message.
    QStringList rows{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, display_name) VALUES (1, 'c1', '../<b>Trip</b>'), (2, 'c2', 'Long')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1), (2, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', '%1', 1, 'iMessage', 700000000000000000, 0), "
                       "(2, 'm2', 'nul' || char(0) || 'here ' || CAST(x'eda080' AS TEXT), 1, 'SMS', 700000060000000000, 1), "
                       "(3, 'm3', '\uFFFC', 1, 'iMessage', 700000120000000000, 0)").arg(kScript),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (1, 2), (1, 3)"),
        QStringLiteral("INSERT INTO attachment (ROWID, guid, filename, mime_type, transfer_name) VALUES "
                       "(1, 'a1', '~/Library/SMS/Attachments/ab/A1/x.png', 'image/png', '../../<img src=x>.png')"),
        QStringLiteral("INSERT INTO message_attachment_join VALUES (3, 1)"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) "
                       "SELECT 100 + i, 'long' || i, 'line ' || i, 1, 'SMS', 700000000 + i, i % 2 FROM n").arg(longConversation),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) SELECT 2, ROWID FROM message WHERE ROWID > 100")};
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + rows);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The path is the attachment's filename without the leading ~/, and the two have to stay equal
    // for the picture to be found. The climbing name is in transfer_name and plays no part in
    // where the file is stored.
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/ab/A1/x.png"), &png);
    // The script text is used as a chat's name and inside a message. Chat 2 gets its messages from
    // the same kind of recursion as above, with Z_PK starting at 101 to stay clear of message 1,
    // while its own last message date is 0.
    made.addDatabase(QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"), QStringLiteral("ChatStorage.sqlite"),
                     MessageStores::kWhatsapp + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES "
                       "(1, '15550100100@s.whatsapp.net', '%1', 700000000), (2, '15550100200@s.whatsapp.net', 'Long chat', 0)")
            .arg(kScript),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT) VALUES "
                       "(1, 1, 0, 0, 700000000, '%1 chat')").arg(kScript),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT) "
                       "SELECT 100 + i, 2, i % 2, 0, 700000000 + i, 'chat line ' || i FROM n").arg(longConversation)});
    // Entity 12 is the note in the map that kNotes inserts. Note 11 is flagged as locked by the
    // update, and its data lacks the 1f 8b that begins gzip data, so it cannot be unpacked like
    // note 10. The data rows are tied to their notes through ZNOTE, and ZNOTEDATA on the note side
    // stays NULL.
    made.addDatabase(QStringLiteral("AppDomainGroup-group.com.apple.notes"), QStringLiteral("NoteStore.sqlite"),
                     MessageStores::kNotes + QStringList{
        QStringLiteral("INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, ZTITLE1, ZCREATIONDATE3, ZMODIFICATIONDATE1) VALUES "
                       "(10, 12, 'Note %1', 700000000, 700000000), (11, 12, 'Locked', 700000000, 700000000)").arg(kScript),
        QStringLiteral("UPDATE ZICCLOUDSYNCINGOBJECT SET ZISPASSWORDPROTECTED = 1 WHERE Z_PK = 11"),
        QStringLiteral("INSERT INTO ZICNOTEDATA (ZNOTE, ZDATA) VALUES (10, x'%1'), (11, x'62706c697374')")
            .arg(QString::fromLatin1(MessageStores::noteBody(QStringLiteral("Note body ") + kScript).toHex()))});
}

} // namespace PhoneBackups
