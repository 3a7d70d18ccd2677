/*
 * Checks how message text, note bodies, SMS, WhatsApp and Notes stores are turned into records, by
 * comparing decoded results with exact expected values. The first two tests hand bytes straight to
 * the decoders. The others write a synthetic backup into a temporary folder, with SQL statements
 * for its databases and bytes for its media, confirm that it was built, and pass it through
 * readBackup(). They then compare sessions or record sets, the warnings and, where media matters,
 * the files copied out. Each test builds its own backup, so the tests share only the constants and
 * helper functions and can run in any order.
 */
#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "backup/messagebody.h"
#include "backup/notebody.h"
#include "host/msgsession.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "host/prwhatsappitem.h"
#include "support/messagestores.h"
#include "support/syntheticbackup.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file in a backup is addressed by a domain plus a path relative to that domain, so these
// constants are passed in pairs to addDatabase() and addFile(). The same relative path under
// another domain is another file, which is how whatsapp() tests two apps with one set of rows.
const QString kHome = QStringLiteral("HomeDomain");
const QString kMedia = QStringLiteral("MediaDomain");
const QString kSmsPath = QStringLiteral("Library/SMS/sms.db");
const QString kWhatsapp = QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared");
const QString kBusiness = QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsAppSMB.shared");
const QString kNotesDomain = QStringLiteral("AppDomainGroup-group.com.apple.notes");

// Encodes a solid red square as real PNG data, so that code which opens the picture succeeds. The
// default of 4 pixels is enough where only the copy or its size is checked; notes() asks for 500
// because it also checks a scaled thumbnail.
QByteArray png(int side = 4)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes into bytes through the pointer, so bytes must outlive it and is filled by
    // the save() call.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes bytes as an SQLite blob literal, so binary bodies can sit inside the text of an INSERT
// statement. The bytes 1f 8b become x'1f8b', and an empty array becomes x'', which is a blob of
// length zero and not NULL.
QString hex(const QByteArray &bytes)
{
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

// The address book used by the tests that expect real names. Property 3 carries phone numbers and
// 4 an e-mail address. The numbers are written differently from the message stores on purpose of
// matching: '(555) 010-0100' has to be found for '+15550100100', and '+44 7700 900123' for the
// WhatsApp id that starts with 447700900123.
QStringList contactRows()
{
    return BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Ann', 'Lee'), (2, 'Bo', 'Chen')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 1, 3, '(555) 010-0100'), "
                       "(2, 2, 4, 'bo@example.org'), (3, 1, 3, '+44 7700 900123')")};
}

// Runs one complete read and returns false if the folder does not open as a backup or the read
// itself fails. Problems that do not stop a read arrive in contents.warnings, so a true result
// alone does not mean that everything was found. An empty conversations list applies no filter.
bool readBackup(const QString &folder, const QStringList &kinds, BackupContents &contents, const QString &media,
                const QStringList &conversations = QStringList())
{
    // The backup is declared before the reader that is built on it, so it is destroyed after it.
    // Both are gone when this function returns, while the callers go on using contents; the
    // records therefore cannot depend on either object.
    IosBackup backup;
    if (!backup.open(folder))
        return false;
    BackupReader reader(backup);
    BackupReader::Options options;
    options.kinds = kinds;
    options.mediaFolder = media;
    options.conversations = conversations;
    // The options have to be in place before read(), which takes nothing but the output object.
    reader.setOptions(options);
    return reader.read(contents);
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are included and subfolders are searched, so an unexpected copy anywhere below
    // the folder makes a comparison with the expected list fail.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, so the list is sorted to be comparable with a fixed one.
    // Expected lists must follow QString order, in which capitals come before small letters:
    // "Eve.vcf" stands before "gone.thumb".
    files.sort();
    return files;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot whose name ends in
// _data fills the table for the slot of the same name without the ending, which then runs once per
// row and reads its columns with QFETCH.
class TestMessageReaders : public QObject
{
    Q_OBJECT

private slots:
    void body_data();
    void body();
    void note_data();
    void note();
    void versions_data();
    void versions();
    void conversation();
    void conversationFilter();
    void conversationsByHandle_data();
    void conversationsByHandle();
    void whatsapp_data();
    void whatsapp();
    void whatsappSenders();
    void whatsappReactions_data();
    void whatsappReactions();
    void notes_data();
    void notes();
    void legacyNotes();
};

// The lengths sit on the edges of the archive's length encoding: 127 is the largest that fits in
// the single byte, 128 the first that needs a two-byte number, 32767 the largest positive signed
// 16-bit value, and 70000 is beyond 16 bits altogether. A mistake in width or sign shows up in one
// of these rows.
void TestMessageReaders::body_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    const QByteArray ascii127(127, 'a');
    const QByteArray ascii128(128, 'b');
    const QByteArray long32767(32767, 'c');
    const QByteArray long70000(70000, 'd');
    // The stored length counts UTF-8 bytes, not characters. "Hi " and the emoji take 3 + 4 = 7
    // bytes, yet the resulting QString has 5 code units, because the emoji becomes a surrogate
    // pair.
    QTest::newRow("short") << MessageStores::archivedBody("Hi \xF0\x9F\x98\x84") << int(MessageBody::Decoded)
                           << QStringLiteral("Hi \U0001F604");
    QTest::newRow("127 bytes, one length byte") << MessageStores::archivedBody(ascii127) << int(MessageBody::Decoded)
                                                << QString::fromLatin1(ascii127);
    QTest::newRow("128 bytes, two length bytes") << MessageStores::archivedBody(ascii128) << int(MessageBody::Decoded)
                                                 << QString::fromLatin1(ascii128);
    QTest::newRow("32767 bytes") << MessageStores::archivedBody(long32767) << int(MessageBody::Decoded)
                                 << QString::fromLatin1(long32767);
    QTest::newRow("70000 bytes, four length bytes") << MessageStores::archivedBody(long70000) << int(MessageBody::Decoded)
                                                    << QString::fromLatin1(long70000);
    // The decoder has to leave U+FFFC in place, since it marks where an attachment belongs. The
    // message reader depends on those positions, as the pictures message in conversation() shows.
    QTest::newRow("attachment placeholder kept") << MessageStores::archivedBody("\xEF\xBF\xBC") << int(MessageBody::Decoded)
                                                 << QStringLiteral("\uFFFC");
    // No data at all is reported as Empty, apart from Damaged, so a message without an archived
    // body can be told from one whose body cannot be read.
    QTest::newRow("empty") << QByteArray() << int(MessageBody::Empty) << QString();
    QTest::newRow("not an archive") << QByteArray("bplist00") << int(MessageBody::Damaged) << QString();
    QByteArray over = MessageStores::archivedBody("hello");
    over.chop(10);   // the length now runs past the end
    QTest::newRow("length past the end") << over << int(MessageBody::Damaged) << QString();
    QByteArray tag = MessageStores::archivedBody("hello");
    // The three bytes searched for come directly before the length, so the offset of 3 lands on
    // the length byte, which is 5 for "hello". Putting 0x85 there gives a value that is neither a
    // plain length nor a known width tag, and the decoder must refuse it.
    tag[tag.indexOf("\x84\x01\x2b") + 3] = char(0x85);
    QTest::newRow("length tag unknown") << tag << int(MessageBody::Damaged) << QString();
    // The header, the marker, the length and the characters are all present, but no string class
    // is named before them. The decoder must report damage and not accept "hello" on the strength
    // of the marker alone.
    QTest::newRow("no string class") << QByteArray("\x04\x0bstreamtyped\x84\x01\x2b\x05hello") << int(MessageBody::Damaged)
                                     << QString();
}

void TestMessageReaders::body()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, status);
    QFETCH(QString, text);
    // Starting from Decoded means that the rows expecting Empty or Damaged pass only if decode()
    // really writes the status.
    MessageBody::Status found = MessageBody::Decoded;
    QCOMPARE(MessageBody::decode(archive, &found), text);
    QCOMPARE(int(found), status);
}

// The rows separate three ways to fail: data that is not gzip, gzip that cannot be unpacked, and
// an unpacked message that cannot be parsed. The text and attachment list must be empty in each of
// them, so no partial result leaks out beside an error status.
void TestMessageReaders::note_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");
    // "Title\n" and 200 letters make 206 bytes, more than the 127 that one protobuf varint byte
    // can hold. The length is therefore stored as two bytes, CE 01: the low seven bits, 78, with
    // the continuation bit set, then 1.
    const QString long200 = QStringLiteral("Title\n") + QString(200, QLatin1Char('x'));
    QTest::newRow("plain") << MessageStores::noteBody(QStringLiteral("Shopping\nmilk")) << int(NoteBody::Decoded)
                           << QStringLiteral("Shopping\nmilk") << QStringList();
    QTest::newRow("two-byte length") << MessageStores::noteBody(long200) << int(NoteBody::Decoded) << long200 << QStringList();
    // One placeholder in the text goes with one attachment entry. The entry carries an identifier
    // and a type but no file name; notes() shows how the name is found through other rows.
    QTest::newRow("attachment runs")
        << MessageStores::noteBody(QStringLiteral("a\uFFFCb"), {{QStringLiteral("ID-1"), QStringLiteral("public.jpeg")}})
        << int(NoteBody::Decoded) << QStringLiteral("a\uFFFCb") << QStringList{QStringLiteral("ID-1 public.jpeg")};
    QTest::newRow("locked archive") << QByteArray("bplist00\x01\x02") << int(NoteBody::NotGzip) << QString() << QStringList();
    QByteArray cut = MessageStores::noteBody(QStringLiteral("cut short"));
    // A gzip stream ends with an eight-byte checksum and size. Cutting twelve bytes also removes
    // part of the compressed data, so the stream ends early and does not merely lack its trailer.
    cut.chop(12);
    QTest::newRow("gzip cut short") << cut << int(NoteBody::BadGzip) << QString() << QStringList();
    // The gzip layer is valid here and only the content is not. Every FF byte has the varint
    // continuation bit set, so the first field key never comes to an end.
    QTest::newRow("gzip of something else") << MessageStores::gzip("\xff\xff\xff\xff") << int(NoteBody::BadMessage)
                                            << QString() << QStringList();
    // Byte 12 opens field 2 as length-delimited data and 7F announces 127 bytes, but only two
    // follow. The parser must check the length against what remains before it reads.
    QTest::newRow("length past the end") << MessageStores::gzip(QByteArray("\x12\x7f\x1a\x05", 4)) << int(NoteBody::BadMessage)
                                         << QString() << QStringList();
}

void TestMessageReaders::note()
{
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QStringList, attachments);
    const NoteBody body = NoteBody::decode(data);
    QCOMPARE(int(body.status), status);
    QCOMPARE(body.text, text);
    // Attachments are flattened to "identifier type" strings, so one comparison covers their
    // number, their order and both fields. A mismatch then prints readable text.
    QStringList found;
    for (const NoteBody::Attachment &attachment : body.attachments)
        found.append(attachment.identifier + QLatin1Char(' ') + attachment.typeUti);
    QCOMPARE(found, attachments);
}

// Each row gives a table layout and one message statement. The message must have ROWID 1 and use
// handle 1, because versions() adds the handle, the chat and the join rows with those fixed
// numbers.
void TestMessageReaders::versions_data()
{
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("date");
    // 2017-01-01 00:00:00 UTC is 504921600 s after 2001.
    QTest::newRow("iOS 10, seconds") << MessageStores::kSmsIos10
        << QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) "
                          "VALUES (1, 'g1', 'old', 1, 'SMS', 504921600, 0)")
        << QStringLiteral("old") << qint64(504921600);
    // This is the moment of the row above in nanoseconds plus a fraction. 504921600123456789
    // divided by 1000000000 gives 504921600 whole seconds, so both layouts must lead to the same
    // date.
    QTest::newRow("iOS 11 on, nanoseconds") << MessageStores::kSms
        << QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) "
                          "VALUES (1, 'g1', 'new', 1, 'iMessage', 504921600123456789, 0)")
        << QStringLiteral("new") << qint64(504921600);
    // With NULL text the body has to come from attributedBody. Its 300 bytes also take the longer
    // length form, so that path is tried through the whole reader and not only in the decoder.
    QTest::newRow("body only archived") << MessageStores::kSms
        << QStringLiteral("INSERT INTO message (ROWID, guid, text, attributedBody, handle_id, service, date, is_from_me) "
                          "VALUES (1, 'g1', NULL, %1, 1, 'iMessage', 504921600000000000, 0)")
               .arg(hex(MessageStores::archivedBody(QByteArray(300, 'z'))))
        << QString(300, QLatin1Char('z')) << qint64(504921600);
    // An empty string counts as no text, just as NULL does. A reader that tested only for NULL
    // would return an empty message here.
    QTest::newRow("empty text, archived body") << MessageStores::kSms
        << QStringLiteral("INSERT INTO message (ROWID, guid, text, attributedBody, handle_id, service, date, is_from_me) "
                          "VALUES (1, 'g1', '', %1, 1, 'iMessage', 504921600000000000, 0)")
               .arg(hex(MessageStores::archivedBody("from the body")))
        << QStringLiteral("from the body") << qint64(504921600);
}

void TestMessageReaders::versions()
{
    QFETCH(QStringList, schema);
    QFETCH(QString, row);
    QFETCH(QString, text);
    QFETCH(qint64, date);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    // The row under test goes last, after the handle, chat and join rows. The join already refers
    // to message 1, which works because these are plain inserts whose links are only followed at
    // reading time.
    made.addDatabase(kHome, kSmsPath, schema + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'SMS')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, chat_identifier) VALUES (1, 'c1', '+15550100100')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1)"), row});
    // Adding databases and files reports nothing at the call, so ok() is checked once everything
    // is in place. Without this, a mistake in the SQL would look like a failure of the reader.
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("messages")}, contents, dir.filePath(QStringLiteral("media"))));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(contents.sessions.size(), 1);
    const MsgSession *session = contents.sessions.first();
    QCOMPARE(session->messages.size(), 1);
    QCOMPARE(session->messages.first()->text, text);
    // The date keeps the count from 2001 as it was stored: toSecsSinceEpoch() gives 504921600, not
    // the 1483228800 that Unix time has for the same moment. Code that shows a MsgItem date must
    // allow for the difference of 978307200 seconds.
    QCOMPARE(session->messages.first()->date.toSecsSinceEpoch(), date);
    // Handles are looked up by their ROWID from the handle table, not by position.
    QCOMPARE(session->handles.value(1)->address, QStringLiteral("+15550100100"));
}

// Puts one example of each special kind of message into a single group chat, so their handling is
// also tested side by side and in order. Chat 2 holds one plain message to show that conversations
// stay apart, and message 15 is joined to chat 9, which does not exist.
void TestMessageReaders::conversation()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    constexpr qint64 ns = 1000000000;
    // Gives a time in nanoseconds as text for the SQL. The sum in seconds fits an int and becomes
    // 64-bit when multiplied by ns: at(1) is 700000060 seconds, written as 700000060000000000.
    const auto at = [](int minute) { return QString::number((700000000 + minute * 60) * ns); };
    // Rows 4 to 7 are reactions, which must end up as lines under the message they name, not as
    // messages. Types 2000 and 2001 add one and 3001 takes back what 2001 added, so the owner's
    // like on m1 disappears and Bo's heart stays. Both prefixes, "p:0/" and "bp:", have to be
    // stripped to find the message. All nine values go into one arg() call, which replaces them in
    // a single pass and does not search inserted text again.
    made.addDatabase(kHome, kSmsPath, MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage'), "
                       "(2, 'bo@example.org', 'iMessage'), (3, '+15550199999', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, chat_identifier, display_name) VALUES (1, 'c1', 'chat1', 'Trip <b>&'), "
                       "(2, 'c2', '+15550100100', '')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1), (1, 2), (2, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me, is_delivered, error, "
                       "item_type, other_handle, group_title, group_action_type, share_status, associated_message_guid, "
                       "associated_message_type, associated_message_emoji, date_edited, message_summary_info) VALUES "
                       "(1, 'm1', 'Hello <script>alert(1)</script>', 1, 'iMessage', %1, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(2, 'm2', 'sent', 0, 'iMessage', %2, 1, 1, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(3, 'm3', 'failed', 0, 'SMS', %3, 1, 0, 22, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(4, 'r1', 'Loved “Hello”', 2, 'iMessage', %4, 0, 0, 0, 0, 0, NULL, 0, 0, 'p:0/m1', 2000, NULL, 0, NULL), "
                       "(5, 'r2', 'Liked', 0, 'iMessage', %4, 1, 0, 0, 0, 0, NULL, 0, 0, 'p:0/m1', 2001, NULL, 0, NULL), "
                       "(6, 'r3', 'Removed a like', 0, 'iMessage', %5, 1, 0, 0, 0, 0, NULL, 0, 0, 'p:0/m1', 3001, NULL, 0, NULL), "
                       "(7, 'r4', 'Reacted', 1, 'iMessage', %5, 0, 0, 0, 0, 0, NULL, 0, 0, 'bp:m2', 2006, '\U0001F389', 0, NULL), "
                       "(8, 'm8', NULL, 1, 'iMessage', %6, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 700100000000000000, %7), "
                       "(9, 'm9', NULL, 2, 'iMessage', %6, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 700100000000000000, %8), "
                       "(10, 'm10', NULL, 2, 'iMessage', %6, 0, 0, 0, 4, 0, NULL, 0, 1, NULL, 0, NULL, 0, NULL), "
                       "(11, 'm11', NULL, 1, 'iMessage', %6, 0, 0, 0, 2, 0, 'Summer', 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(12, 'm12', NULL, 1, 'iMessage', %6, 0, 0, 0, 1, 3, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(13, 'm13', 'pictures \uFFFC\uFFFC\uFFFC\uFFFC\uFFFC\uFFFC', 3, 'iMessage', %9, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(14, 'm14', 'in chat 2', 1, 'SMS', %9, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(15, 'm15', 'nowhere', 1, 'SMS', %9, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL), "
                       "(16, 'm16', 'a' || char(0) || 'b', 1, 'SMS', 50000000000, 0, 0, 0, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL)")
            .arg(at(0), at(1), at(2), at(3), at(4), at(5), hex(MessageStores::editSummary({QStringLiteral("frist"), QStringLiteral("first")})),
                 hex(MessageStores::editSummary({})), at(6)),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), "
                       "(1, 6), (1, 7), (1, 8), (1, 9), (1, 10), (1, 11), (1, 12), (1, 13), (2, 14), (9, 15), (1, 16)"),
        QStringLiteral("INSERT INTO attachment (ROWID, guid, filename, uti, mime_type, transfer_name) VALUES "
                       "(1, 'a1', '~/Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG', 'public.png', NULL, 'IMG_0001.PNG'), "
                       "(2, 'a2', '~/Library/SMS/Attachments/cd/34/A2/IMG_0002.HEIC', 'public.heic', NULL, 'IMG_0002.HEIC'), "
                       "(3, 'a3', '~/Library/SMS/Attachments/../../../../etc/passwd', NULL, 'text/plain', '../../passwd'), "
                       "(4, 'a4', '~/Library/SMS/Attachments/ef/56/A4/folder.jpg', 'public.jpeg', 'image/jpeg', 'folder.jpg'), "
                       "(5, 'a5', '~/Library/SMS/Attachments/aa/bb/A5/Audio Message.caf', 'com.apple.coreaudio-format', NULL, "
                       "'../Audio <Message>.caf'), "
                       "(6, 'a6', '~/Library/SMS/Attachments/a6/66/A6/IMG_0003.MOV', 'com.apple.quicktime-movie', NULL, 'IMG_0003.MOV')"),
        QStringLiteral("INSERT INTO message_attachment_join VALUES (13, 1), (13, 2), (13, 3), (13, 4), (13, 5), (13, 6)")});
    // The six attachments of message 13 cover two pictures, a path that climbs out of the
    // attachment folder, a folder in place of a file, a sound file and a file that is only listed.
    // Passing content by pointer lets a null pointer mean an entry without data on disk.
    const QByteArray picture = png();
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG"), &picture);
    const QByteArray heic("ftypheic");
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/cd/34/A2/IMG_0002.HEIC"), &heic);
    // Never downloaded: listed, not on disk.
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/a6/66/A6/IMG_0003.MOV"), nullptr);
    // A listed file whose place on disk is a folder.
    QDir().mkpath(made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/ef/56/A4/folder.jpg"), nullptr));
    // The transfer name of this attachment contains "../" and angle brackets, while the last part
    // of its stored path is plain. The copy is expected to be called "Audio Message.caf".
    const QByteArray audio("caff");
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/aa/bb/A5/Audio Message.caf"), &audio);
    QVERIFY2(made.ok(), qPrintable(made.error()));

    // The folder is not created here, so the reader has to make it before it copies anything.
    const QString media = dir.filePath(QStringLiteral("out.media"));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("messages")}, contents, media));
    // Joining the warnings allows a search for single fragments, so this test does not fix their
    // order or number. The tests that compare the whole list do.
    const QString warnings = contents.warnings.join(QLatin1Char('\n'));
    QVERIFY2(warnings.contains(QStringLiteral("messages: 1 messages point at no conversation and were left out (iOS 17.2)")), qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("1 message dates out of range were left empty")), qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("1 attachments are not in the backup")), qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("1 attachment paths lead outside the phone's media")), qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("folder.jpg is a folder in the backup, not a file")), qPrintable(warnings));

    QCOMPARE(contents.sessions.size(), 2);
    const MsgSession *group = contents.sessions.at(0);
    QCOMPARE(group->name, QStringLiteral("Trip <b>&"));
    // Handles 1 and 2 come from the chat's join rows. Handle 3 is not joined to the chat and is
    // there because it wrote message 13; without it that message would have no sender to look up.
    QCOMPARE(group->handles.keys(), (QList<qint64>{1, 2, 3}));
    QCOMPARE(group->handles.value(1)->displayName, QStringLiteral("Ann Lee"));
    QCOMPARE(group->handles.value(2)->displayName, QStringLiteral("Bo Chen"));
    QCOMPARE(group->handles.value(3)->displayName, QString());   // wrote but is no longer in the chat
    // The ten texts are compared in order. Messages 8 to 12 share one date, so they must follow
    // their ROWIDs. An edited message shows its last version, "first" and not "frist"; one with an
    // empty edit history counts as unsent; the NUL character in message 16 is dropped, which
    // leaves "ab".
    QStringList texts;
    for (const MsgItem *item : group->messages)
        texts.append(item->text);
    // The stored number orders the rows: a date in seconds comes before those in nanoseconds.
    const QStringList expected = {
        QStringLiteral("ab"),
        QStringLiteral("Hello <script>alert(1)</script>\n\u2665 by Bo Chen"),
        QStringLiteral("sent\n\U0001F389 by Ann Lee"),
        QStringLiteral("failed"),
        QStringLiteral("first"),
        QStringLiteral("Bo Chen unsent a message."),
        QString(),
        QStringLiteral("Ann Lee named the conversation \u201CSummer\u201D."),
        QStringLiteral("Ann Lee added +15550199999 to the conversation."),
        QStringLiteral("pictures \uFFFC\uFFFC[Attachment not in the backup: passwd][Attachment not in the backup: folder.jpg]\uFFFC"
                       "[Attachment not in the backup: IMG_0003.MOV]"),
    };
    QCOMPARE(texts, expected);
    // Positions do not follow the ROWIDs: message 16 sorts to the front and the four reactions
    // take no place. Index 1 is m1, 2 is m2, 3 is m3, and 4 to 9 are m8 to m13.
    const MsgItem *sent = group->messages.at(2);
    QCOMPARE(sent->isFromMe, 1);
    QCOMPARE(sent->delivered, 1);
    QCOMPARE(sent->service, 1);
    // The stored error code 22 is reduced to 1, so the field says that sending failed and not why.
    // The service becomes a number as well, 1 for iMessage and 0 for SMS.
    QCOMPARE(group->messages.at(3)->error, 1);
    QCOMPARE(group->messages.at(3)->service, 0);
    QCOMPARE(group->messages.at(1)->date.toSecsSinceEpoch(), qint64(700000000));
    // Location sharing has no text and is described by fields. Item type 4 selects the kind, share
    // status 1 means that sharing stopped, and the sender is the other person because the row is
    // not from the owner.
    const MsgItem *location = group->messages.at(6);
    QCOMPARE(location->kind, int(MsgItem::LocationSharing));
    QCOMPARE(location->sharingStopped, 1);
    QCOMPARE(location->sharingFromOther, 1);
    // The date of message 16 is out of range, so it is left invalid while the message itself is
    // kept. Callers must check isValid() before they format a date.
    QVERIFY(!group->messages.at(0)->date.isValid());

    const MsgItem *pictures = group->messages.at(9);
    // Only the three attachments that could be copied are listed. Each of the others replaces its
    // own placeholder with a bracketed name, so the U+FFFC characters left in the text match this
    // list one to one and in order.
    QCOMPARE(pictures->attachments.size(), 3);
    QCOMPARE(pictures->attachments.at(0)->mimeType, QStringLiteral("image/png"));
    QCOMPARE(QFileInfo(pictures->attachments.at(0)->localPath).fileName(), QStringLiteral("IMG_0001.PNG"));
    // A PNG serves as its own preview. The HEIC file below is copied as well but gets no preview
    // path, so callers must be ready for an attachment with a localPath and an empty previewPath.
    QCOMPARE(pictures->attachments.at(0)->previewPath, pictures->attachments.at(0)->localPath);
    QCOMPARE(pictures->attachments.at(1)->mimeType, QStringLiteral("image/heic"));
    QCOMPARE(pictures->attachments.at(1)->previewPath, QString());
    QCOMPARE(pictures->attachments.at(2)->mimeType, QStringLiteral("audio/x-caf"));
    QCOMPARE(QFileInfo(pictures->attachments.at(2)->localPath).fileName(), QStringLiteral("Audio Message.caf"));
    // Copies stay in the media folder under their own names.
    QCOMPARE(filesUnder(media), (QStringList{QStringLiteral("Audio Message.caf"), QStringLiteral("IMG_0001.PNG"),
                                             QStringLiteral("IMG_0002.HEIC")}));
    // Equal size shows that the picture was copied whole and that the file is not just an empty
    // one with the right name.
    QCOMPARE(QFileInfo(media + QStringLiteral("/IMG_0001.PNG")).size(), qint64(picture.size()));

    // An empty display_name leaves the session name empty; the reader does not fill in the
    // handle's address or contact name.
    QCOMPARE(contents.sessions.at(1)->name, QString());
    QCOMPARE(contents.sessions.at(1)->messages.size(), 1);
}

// Checks which conversations a search term selects. The three chats hold one message each, so the
// texts that come back, x, y and z, tell directly which chats were chosen.
void TestMessageReaders::conversationFilter()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    made.addDatabase(kHome, kSmsPath, MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'SMS'), (2, 'bo@example.org', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, display_name) VALUES (1, 'c1', ''), (2, 'c2', ''), (3, 'c3', 'Book club')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1), (2, 2), (3, 2)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, date) VALUES (1, 'a', 'x', 1, 1), (2, 'b', 'y', 2, 2), (3, 'c', 'z', 2, 3)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (2, 2), (3, 3)")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    // "ann" is found through the contact name behind handle 1, and "555 010 0100" through its
    // number although the spacing differs. "BOOK" matches the title "Book club" regardless of
    // case, and "bo@" finds both chats with that address. Several terms add up: a chat needs to
    // match only one. A term that matches nothing gives an empty result, not an error.
    const QList<QPair<QStringList, QStringList>> cases = {
        {{QStringLiteral("ann")}, {QStringLiteral("x")}},
        {{QStringLiteral("555 010 0100")}, {QStringLiteral("x")}},
        {{QStringLiteral("BOOK")}, {QStringLiteral("z")}},
        {{QStringLiteral("bo@")}, {QStringLiteral("y"), QStringLiteral("z")}},
        {{QStringLiteral("ann"), QStringLiteral("club")}, {QStringLiteral("x"), QStringLiteral("z")}},
        {{QStringLiteral("nobody")}, {}},
    };
    for (const auto &testCase : cases) {
        // New contents for every case keep earlier sessions out of the comparison, while all cases
        // read the same backup.
        BackupContents contents;
        QVERIFY(readBackup(made.folder(), {QStringLiteral("messages")}, contents, QString(), testCase.first));
        QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
        QStringList texts;
        // qAsConst keeps the range loop from detaching the list, which would otherwise copy it if
        // it were shared.
        for (const MsgSession *session : qAsConst(contents.sessions)) {
            for (const MsgItem *item : session->messages)
                texts.append(item->text);
        }
        QCOMPARE(texts, testCase.second);
    }
}

// Both layouts must give the same result. When only the join table is absent, the chat rows still
// exist but nothing says which messages belong to them, so they are of no use.
void TestMessageReaders::conversationsByHandle_data()
{
    QTest::addColumn<QStringList>("tablesLeftOut");
    QTest::newRow("no chat tables") << QStringList{QStringLiteral("chat"), QStringLiteral("chat_handle_join"),
                                                   QStringLiteral("chat_message_join")};
    QTest::newRow("no message join") << QStringList{QStringLiteral("chat_message_join")};
}

// Without its chat tables, sms.db still gives its messages: one conversation per handle, by date.
void TestMessageReaders::conversationsByHandle()
{
    QFETCH(QStringList, tablesLeftOut);
    QStringList schema;
    // The third word of a statement such as "CREATE TABLE chat (" is the table name. This relies
    // on a space after the name: with "chat(" the word would not match and the table would stay in
    // the schema.
    for (const QString &statement : MessageStores::kSms) {
        const QString table = statement.section(QLatin1Char(' '), 2, 2);
        if (!tablesLeftOut.contains(table))
            schema.append(statement);
    }
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    // Handle 3 has no messages and must not produce an empty conversation. Message 4 is the
    // owner's and has handle 0, so nothing tells whom it was sent to; it is left out and counted
    // in the second warning.
    made.addDatabase(kHome, kSmsPath, schema + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'SMS'), "
                       "(2, 'bo@example.org', 'iMessage'), (3, '+15550100300', 'SMS')"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, date, is_from_me) VALUES "
                       "(1, 'a', 'x', 1, 20, 0), (2, 'b', 'y', 2, 10, 0), (3, 'c', 'z', 1, 5, 1), (4, 'd', 'own', 0, 7, 1)")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("messages")}, contents, QString()));
    QCOMPARE(contents.warnings,
             (QStringList{QStringLiteral("messages: sms.db has no chat tables; its messages are read as one conversation "
                                         "per handle (iOS 17.2)"),
                          QStringLiteral("messages: 1 messages point at no conversation and were left out (iOS 17.2)")}));
    QCOMPARE(contents.sessions.size(), 2);
    const MsgSession *ann = contents.sessions.at(0);
    QVERIFY(ann->name.isEmpty());
    QCOMPARE(ann->handles.keys(), QList<qint64>{1});
    QCOMPARE(ann->handles.value(1)->displayName, QStringLiteral("Ann Lee"));
    // Ann's messages have dates 20 and 5, so z comes before x although its ROWID is higher.
    // Message z was sent by the owner and still belongs here, because its row carries the handle
    // of the other side.
    QCOMPARE(ann->messages.size(), 2);
    QCOMPARE(ann->messages.at(0)->text, QStringLiteral("z"));
    QCOMPARE(ann->messages.at(0)->isFromMe, 1);
    QCOMPARE(ann->messages.at(1)->text, QStringLiteral("x"));
    const MsgSession *bo = contents.sessions.at(1);
    QCOMPARE(bo->handles.value(2)->address, QStringLiteral("bo@example.org"));
    QCOMPARE(bo->messages.size(), 1);
    QCOMPARE(bo->messages.at(0)->text, QStringLiteral("y"));

    // The conversation option picks among them as among chats.
    BackupContents picked;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("messages")}, picked, QString(), {QStringLiteral("bo@")}));
    QCOMPARE(picked.sessions.size(), 1);
    QCOMPARE(picked.sessions.at(0)->messages.at(0)->text, QStringLiteral("y"));
}

// The two apps keep the same kind of store in different domains, and both are read as the kind
// "whatsapp". Only the domain changes between the rows.
void TestMessageReaders::whatsapp_data()
{
    QTest::addColumn<QString>("domain");
    QTest::newRow("WhatsApp") << kWhatsapp;
    QTest::newRow("WhatsApp Business") << kBusiness;
}

// Reads a one-to-one chat with a message of each special type and a group that needs several ways
// to name its members. It also checks what is dropped: the status@broadcast chat vanishes without
// a warning, while the message pointing at chat 42 is counted in one.
void TestMessageReaders::whatsapp()
{
    QFETCH(QString, domain);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    // Media item 2 has a thumbnail but no video on disk, items 3 and 4 hold a contact card and a
    // position in their columns, and item 5 has a path that leads out of the app's folder. Message
    // 1 is plain text with a group event type of 2, which must be ignored because its message type
    // is not 6.
    made.addDatabase(domain, QStringLiteral("ChatStorage.sqlite"), MessageStores::kWhatsapp + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES "
                       "(1, '447700900123@s.whatsapp.net', 'Annie', 700000300), (2, '123-456@g.us', 'Hikers <i>', 700000400.5), "
                       "(3, 'status@broadcast', 'Status', 700000000)"),
        QStringLiteral("INSERT INTO ZWAGROUPMEMBER (Z_PK, ZCHATSESSION, ZCONTACTNAME, ZFIRSTNAME, ZMEMBERJID) VALUES "
                       "(1, 2, 'Carl', NULL, '15550111@s.whatsapp.net'), (2, 2, NULL, NULL, '447700900123@s.whatsapp.net'), "
                       "(3, 2, NULL, NULL, '15550122@s.whatsapp.net')"),
        QStringLiteral("INSERT INTO ZWAPROFILEPUSHNAME (ZJID, ZPUSHNAME) VALUES ('15550122@s.whatsapp.net', 'Dee')"),
        QStringLiteral("INSERT INTO ZWAMEDIAITEM (Z_PK, ZMEDIALOCALPATH, ZXMPPTHUMBPATH, ZTITLE, ZVCARDNAME, ZVCARDSTRING, ZLATITUDE, ZLONGITUDE) VALUES "
                       "(1, 'Media/447700900123@s.whatsapp.net/a/b/pic.jpg', NULL, 'Look!', NULL, NULL, NULL, NULL), "
                       "(2, 'Media/x/gone.mp4', 'Media/x/gone.thumb', NULL, NULL, NULL, NULL, NULL), "
                       "(3, NULL, NULL, NULL, 'Eve', 'BEGIN:VCARD\nFN:Eve\nEND:VCARD', NULL, NULL), "
                       "(4, NULL, NULL, NULL, NULL, NULL, 48.8606, 2.3364), "
                       "(5, '../../../../outside.pdf', NULL, 'outside.pdf', NULL, NULL, NULL, NULL)"),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT, ZGROUPMEMBER, "
                       "ZMEDIAITEM, ZGROUPEVENTTYPE, ZPUSHNAME) VALUES "
                       "(1, 1, 0, 0, 700000000, 'Hi <b>there</b>', NULL, NULL, 2, NULL), "
                       "(2, 1, 1, 1, 700000100.25, NULL, NULL, 1, 0, NULL), "
                       "(3, 1, 0, 2, 700000200, NULL, NULL, 2, 0, NULL), "
                       "(4, 1, 1, 4, 700000250, NULL, NULL, 3, 0, NULL), "
                       "(5, 1, 0, 5, 700000260, NULL, NULL, 4, 0, NULL), "
                       "(6, 1, 0, 14, 700000270, NULL, NULL, NULL, 0, NULL), "
                       "(7, 1, 0, 8, 700000280, NULL, NULL, 5, 0, NULL), "
                       "(8, 2, 0, 6, 700000300, NULL, 1, NULL, 12, NULL), "
                       "(9, 2, 0, 0, 700000310, 'from Ann', 2, NULL, 0, NULL), "
                       "(10, 2, 0, 0, 700000320, 'from Dee', 3, NULL, 0, 'Dee push'), "
                       "(11, 2, 1, 0, 700000400.5, 'mine', NULL, NULL, 0, NULL), "
                       "(12, 3, 0, 0, 700000000, 'status', NULL, NULL, 0, NULL), "
                       "(13, 42, 0, 0, 700000000, 'lost', NULL, NULL, 0, NULL)")});
    const QByteArray picture = png();
    // The database stores paths that begin with "Media/", whereas the files lie under
    // "Message/Media/" in the domain, so the reader has to put the prefix in front. The video
    // gone.mp4 is deliberately not added.
    made.addFile(domain, QStringLiteral("Message/Media/447700900123@s.whatsapp.net/a/b/pic.jpg"), &picture);
    made.addFile(domain, QStringLiteral("Message/Media/x/gone.thumb"), &picture);
    QVERIFY2(made.ok(), qPrintable(made.error()));

    const QString media = dir.filePath(QStringLiteral("out.media"));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("whatsapp")}, contents, media));
    const QString warnings = contents.warnings.join(QLatin1Char('\n'));
    // The whole text is compared, so one further warning would fail. Only outside.pdf counts as
    // absent: the lost video is represented by its thumbnail.
    QCOMPARE(warnings, QStringLiteral("whatsapp: 1 messages point at no chat and were left out (iOS 17.2)\n"
                                      "whatsapp: 1 media files are not in the backup; each is named in its message (iOS 17.2)"));
    const PRData *set = contents.recordSets.value(QStringLiteral("whatsapp"));
    QVERIFY(set);
    QCOMPARE(set->dataType(), int(PRData::Chats));
    QCOMPARE(set->count(PRData::AllRecords), 2);
    const auto *one = dynamic_cast<const PRWhatsappItem *>(set->at(0));
    // Record sets return a general item type. The casts give null if another kind was stored, and
    // the check that follows stops the test before either pointer is used.
    const auto *group = dynamic_cast<const PRWhatsappItem *>(set->at(1));
    QVERIFY(one && group);
    // The columns are chat name, contact name, number, last message date, number of messages and
    // one that is empty here. The clock follows UTC: 700000000 seconds after 2001 is 20:26:40, so
    // 700000300 is 20:31:40 and is shown without seconds as 20:31.
    QCOMPARE(one->values(), (QStringList{QStringLiteral("Annie"), QStringLiteral("Ann Lee"), QStringLiteral("+447700900123"),
                                         QStringLiteral("2023-03-08 20:31"), QStringLiteral("7"), QString()}));
    // For a group the number column lists all members in the order of their rows, each with a plus
    // sign in front. Only the first five columns are compared.
    QCOMPARE(group->values().mid(0, 5), (QStringList{QStringLiteral("Hikers <i>"), QStringLiteral("Hikers <i>"),
                                                     QStringLiteral("+15550111,+447700900123,+15550122"),
                                                     QStringLiteral("2023-03-08 20:33"), QStringLiteral("4")}));
    const QList<PRWhatsappMsg *> &messages = one->detailContent()->messages();
    QCOMPARE(messages.size(), 7);
    QCOMPARE(messages.at(0)->content(), QStringLiteral("Hi <b>there</b>"));
    QCOMPARE(messages.at(0)->type(), MsgText);
    QCOMPARE(messages.at(0)->msgDate(), QDateTime(QDate(2023, 3, 8), QTime(20, 26, 40), Qt::LocalTime));
    QCOMPARE(messages.at(1)->type(), MsgPicture);
    QVERIFY(messages.at(1)->isFromMe());
    QCOMPARE(messages.at(1)->content(), QStringLiteral("Look!"));
    QCOMPARE(QFileInfo(messages.at(1)->media()).fileName(), QStringLiteral("pic.jpg"));
    // The media path must lead to the copy in the output folder, not into the backup.
    QVERIFY(QFileInfo(messages.at(1)->media()).absolutePath().startsWith(media));
    QCOMPARE(messages.at(2)->type(), MsgVideo);
    // Without the video the message keeps its type and points at the thumbnail instead.
    // isReadThumbFileData() tells callers that the file is only a still picture, so they must not
    // rely on the type alone.
    QCOMPARE(QFileInfo(messages.at(2)->media()).fileName(), QStringLiteral("gone.thumb"));
    QVERIFY(messages.at(2)->isReadThumbFileData());
    QCOMPARE(messages.at(3)->type(), MsgContactCard);
    QCOMPARE(messages.at(3)->content(), QStringLiteral("Eve"));
    // A contact card has no file in the backup. The reader writes the stored vCard text to a new
    // file named after the contact, and the bytes must be the same as in the database.
    QFile card(messages.at(3)->media());
    QVERIFY(card.open(QIODevice::ReadOnly));
    QCOMPARE(card.readAll(), QByteArray("BEGIN:VCARD\nFN:Eve\nEND:VCARD"));
    QCOMPARE(messages.at(4)->type(), MsgLocation);
    // Coordinates are written with six decimals whatever was stored, so 48.8606 becomes 48.860600.
    QCOMPARE(messages.at(4)->content(), QStringLiteral("48.860600, 2.336400"));
    QCOMPARE(messages.at(5)->content(), QStringLiteral("This message was deleted"));
    QCOMPARE(messages.at(6)->type(), MsgDocument);
    // The path was refused, so media() is empty. The title stays as the content, and a line naming
    // the file is added to show that something was there.
    QCOMPARE(messages.at(6)->media(), QString());
    QCOMPARE(messages.at(6)->content(), QStringLiteral("outside.pdf\n[Attachment not in the backup: outside.pdf]"));
    const QList<PRWhatsappMsg *> &groupMessages = group->detailContent()->messages();
    QCOMPARE(groupMessages.size(), 4);
    QCOMPARE(groupMessages.at(0)->type(), MsgGroupEvent);
    QCOMPARE(groupMessages.at(0)->content(), QStringLiteral("Carl created the group"));
    // This member has no name in the group rows, so the number in the id leads to the address
    // book. The next one is not a contact and takes the name from the profile table, "Dee", not
    // the "Dee push" stored with the message.
    QCOMPARE(groupMessages.at(1)->member(), QStringLiteral("Ann Lee"));
    QCOMPARE(groupMessages.at(2)->member(), QStringLiteral("Dee"));
    // The owner's own messages carry no member name; isFromMe() is what identifies them.
    QCOMPARE(groupMessages.at(3)->member(), QString());
    QCOMPARE(filesUnder(media), (QStringList{QStringLiteral("Eve.vcf"), QStringLiteral("gone.thumb"), QStringLiteral("pic.jpg")}));
}

// Every incoming message is named after a person, never after the record its own push name
// column holds: the one-to-one partner as the phone shows them, a group's members by their
// names; a notice whose actor is unknown has none.
void TestMessageReaders::whatsappSenders()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    made.addDatabase(kWhatsapp, QStringLiteral("ChatStorage.sqlite"), MessageStores::whatsappSenderRows());
    // A second WhatsApp database supplies names of its own, beside the phone's address book and
    // the names in the chat store.
    made.addDatabase(kWhatsapp, QStringLiteral("ContactsV2.sqlite"), MessageStores::kWhatsappSenderBook);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    // Fixes the exact bytes of the first fixture record, so a change in the helper that builds it
    // fails here and not as a puzzling wrong name further down.
    QCOMPARE(MessageStores::whatsappSenderRecords().at(0).toBase64(), QByteArray("COah/ZEGIAA="));

    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("whatsapp")}, contents, dir.filePath(QStringLiteral("media"))));
    QCOMPARE(contents.warnings, QStringList());
    const PRData *set = contents.recordSets.value(QStringLiteral("whatsapp"));
    QVERIFY(set);
    QStringList names;
    QStringList lines;
    // All chats are flattened into one list of "member: content" lines in record order. A message
    // without a sender therefore begins with the colon.
    for (int i = 0; i < set->count(PRData::AllRecords); ++i) {
        const auto *chat = dynamic_cast<const PRWhatsappItem *>(set->at(i));
        QVERIFY(chat);
        names << chat->values().value(1);
        for (const PRWhatsappMsg *message : chat->detailContent()->messages())
            lines << message->member() + QStringLiteral(": ") + message->content();
    }
    // Three chats have no contact name in this column. Their messages can still name a sender,
    // because a sender may also come from sources that are not used for the contact column.
    QCOMPARE(names, (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Cat"), QString(), QString(), QString(),
                                 QStringLiteral("Hikers")}));
    QCOMPARE(lines, (QStringList{
        QStringLiteral("Ann Lee: hi from Ann"),
        QStringLiteral("Cat: hi from Cat"),
        QStringLiteral("Dan: hi from Dan"),
        QStringLiteral("+15550155: hi from a number"),
        QStringLiteral("Gil: hi from Gil"),
        QStringLiteral("Carl: from Carl"),
        QStringLiteral("Dee: from Dee"),
        QStringLiteral("Fay Book: from Fay"),
        QStringLiteral("+15550177: from a number"),
        QStringLiteral("Dee: named by its record"),
        QStringLiteral("Carl: named by its raw record"),
        QStringLiteral(": The group was created"),
        QStringLiteral(": A member joined"),
        QStringLiteral(": You left"),
        QStringLiteral("+15550177: +15550177 joined")}));
}

// A protobuf field carrying bytes: its key (number, wire type 2), a one-byte length, the bytes.
QByteArray field(int number, const QByteArray &bytes)
{
    // Key and length take one byte each, which limits the number to 15 and the content to 127
    // bytes; beyond that a varint needs a second byte. Field 7 gives 7 << 3 | 2 = 58, or 3A.
    return QByteArray(1, char(number << 3 | 2)) + char(bytes.size()) + bytes;
}

// A reaction of a receipt record: field 7 around field 1 around sender, emoji and time.
QByteArray reaction(const QByteArray &sender, const QByteArray &emoji, char time)
{
    // A reaction without a sender field is the owner's own, so an empty sender is left out
    // completely and not written as an empty field.
    const QByteArray who = sender.isEmpty() ? QByteArray() : field(2, sender);
    // An empty emoji is still written, as field 3 with length 0, and means that the reaction was
    // taken back. The time is field 4 as a varint, with key 4 << 3 = 32, and must stay below 128
    // to fit one byte. For Ann the innermost part is 29 + 5 + 2 = 36 bytes, and each of the two
    // wrappers adds 2.
    return field(7, field(1, who + field(3, emoji) + QByteArray(1, char(4 << 3)) + time));
}

// Receipt records can be tied to messages from either side, so both directions are tested. Where
// there is no link or no table, the messages must still be read, only without reactions.
void TestMessageReaders::whatsappReactions_data()
{
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("shown");
    // The placeholder stands for an optional column together with its comma, so replacing it with
    // nothing still leaves valid SQL.
    const QString info = QStringLiteral("CREATE TABLE ZWAMESSAGEINFO (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, %1ZRECEIPTINFO BLOB)");
    QTest::newRow("record names its message")
        << QStringList{info.arg(QStringLiteral("ZMESSAGE INTEGER, "))}
        << QStringLiteral("INSERT INTO ZWAMESSAGEINFO (Z_PK, ZMESSAGE, ZRECEIPTINFO) VALUES (20, 2, %1), (21, 3, %2)") << true;
    // Here the link is a column on the message. Adding 18 to Z_PK ties message 2 to record 20 and
    // message 3 to record 21, the same pairs as in the row above.
    QTest::newRow("message names its record")
        << QStringList{info.arg(QString()), QStringLiteral("ALTER TABLE ZWAMESSAGE ADD COLUMN ZMESSAGEINFO INTEGER")}
        << QStringLiteral("INSERT INTO ZWAMESSAGEINFO (Z_PK, ZRECEIPTINFO) VALUES (20, %1), (21, %2); "
                          "UPDATE ZWAMESSAGE SET ZMESSAGEINFO = Z_PK + 18") << true;
    QTest::newRow("no link") << QStringList{info.arg(QString())}
        << QStringLiteral("INSERT INTO ZWAMESSAGEINFO (Z_PK, ZRECEIPTINFO) VALUES (20, %1), (21, %2)") << false;
    QTest::newRow("no receipt records") << QStringList() << QString() << false;
}

void TestMessageReaders::whatsappReactions()
{
    QFETCH(QStringList, schema);
    QFETCH(QString, link);
    QFETCH(bool, shown);
    // Ann (a contact) changes her mind, the owner laughs, Dee takes hers back; a damaged record.
    const QByteArray reactions = reaction("447700900123@s.whatsapp.net", "\xe2\x9d\xa4", 1)
        + reaction(QByteArray(), "\xf0\x9f\x98\x82", 2) + reaction("447700900123@s.whatsapp.net", "\xf0\x9f\x91\x8d", 3)
        + reaction("15550122@s.whatsapp.net", "\xf0\x9f\x99\x8f", 4) + reaction("15550122@s.whatsapp.net", QByteArray(), 5);
    // The schema statements follow the base tables, because one of them alters ZWAMESSAGE, and
    // come before the inserts. The link statements are appended last, since an UPDATE has no
    // effect on rows that do not exist yet.
    QStringList rows = MessageStores::kWhatsapp + schema + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME) VALUES (1, '123-456@g.us', 'Hikers')"),
        QStringLiteral("INSERT INTO ZWAPROFILEPUSHNAME (ZJID, ZPUSHNAME) VALUES ('15550122@s.whatsapp.net', 'Dee')"),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT) VALUES "
                       "(2, 1, 1, 0, 700000000, 'Summit!'), (3, 1, 1, 0, 700000010, 'Down again')")};
    // Each list entry holds one statement, so a link with two of them is split at "; ". The second
    // record is the damaged one: 3A 05 announces five bytes for field 7, but only two follow.
    if (!link.isEmpty())
        rows += link.arg(hex(reactions), hex(QByteArray("\x3a\x05\x0a\x09", 4))).split(QStringLiteral("; "));
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), contactRows());
    made.addDatabase(kWhatsapp, QStringLiteral("ChatStorage.sqlite"), rows);
    QVERIFY2(made.ok(), qPrintable(made.error()));

    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("whatsapp")}, contents, dir.filePath(QStringLiteral("media"))));
    // A receipt record that cannot be parsed produces no warning; its message simply shows no
    // reactions.
    QCOMPARE(contents.warnings, QStringList());
    const auto *chat = dynamic_cast<const PRWhatsappItem *>(contents.recordSets.value(QStringLiteral("whatsapp"))->at(0));
    QVERIFY(chat);
    const QList<PRWhatsappMsg *> &messages = chat->detailContent()->messages();
    QCOMPARE(messages.size(), 2);
    // Only the last reaction of each sender counts. Ann's heart at time 1 gives way to the thumb
    // at time 3, and Dee's reaction at 4 is cancelled by the empty one at 5. What remains is in
    // order of time: the owner's at 2, then Ann's at 3.
    QCOMPARE(messages.at(0)->content(), shown ? QStringLiteral("Summit!\n\U0001F602 by You\n\U0001F44D by Ann Lee")
                                              : QStringLiteral("Summit!"));
    QCOMPARE(messages.at(1)->content(), QStringLiteral("Down again"));
}

// Notes, folders, attachments and media share one table and differ only in their entity number.
// The numbers, and the column that holds the creation date, change between the two layouts, so a
// reader with one fixed set would pass only one row.
void TestMessageReaders::notes_data()
{
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QString>("created");
    QTest::addColumn<int>("noteEntity");
    QTest::addColumn<int>("folderEntity");
    QTest::addColumn<int>("attachmentEntity");
    QTest::addColumn<int>("mediaEntity");
    QTest::newRow("iOS 15 on") << MessageStores::kNotes << QStringLiteral("ZCREATIONDATE3") << 12 << 14 << 4 << 11;
    QTest::newRow("iOS 13 and 14") << MessageStores::kNotesIos13 << QStringLiteral("ZCREATIONDATE1") << 7 << 9 << 5 << 10;
}

// Four notes are stored: one with two attachments, one locked, one without a title in the deleted
// folder and one with an unreadable body. Three come back, because only the locked note is left
// out; an unreadable body costs the note its text but not its place.
void TestMessageReaders::notes()
{
    QFETCH(QStringList, schema);
    QFETCH(QString, created);
    QFETCH(int, noteEntity);
    QFETCH(int, folderEntity);
    QFETCH(int, attachmentEntity);
    QFETCH(int, mediaEntity);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    // Where arg() calls are chained, the first replaces the lowest placeholder and the next the
    // one that is then lowest, so created must come before the entity number. An attachment row
    // finds its file through ZMEDIA: ATT-1 leads to row 21 and sketch.png, ATT-2 to row 23 and
    // gone.jpg.
    made.addDatabase(kNotesDomain, QStringLiteral("NoteStore.sqlite"), schema + QStringList{
        QStringLiteral("INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, ZTITLE2, ZFOLDERTYPE) VALUES (1, %1, 'Travel', 0), "
                       "(2, %1, 'Recently Deleted', 1)").arg(folderEntity),
        QStringLiteral("INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, ZTITLE1, %1, ZMODIFICATIONDATE1, ZFOLDER, "
                       "ZISPASSWORDPROTECTED, ZMARKEDFORDELETION) VALUES "
                       "(10, %2, 'Trip', 700000000, 700000060.5, 1, 0, 0), (11, %2, 'Secret', 700000000, 700000000, 1, 1, 0), "
                       "(12, %2, NULL, 700000000, 700000000, 2, 0, 0), (13, %2, 'Broken', 700000000, 700000000, 1, 0, 0)")
            .arg(created).arg(noteEntity),
        QStringLiteral("INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, ZIDENTIFIER, ZTYPEUTI, ZMEDIA) VALUES "
                       "(20, %1, 'ATT-1', 'public.png', 21), (22, %1, 'ATT-2', 'public.jpeg', 23)").arg(attachmentEntity),
        QStringLiteral("INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, ZIDENTIFIER, ZFILENAME) VALUES "
                       "(21, %1, 'MEDIA-1', 'sketch.png'), (23, %1, 'MEDIA-2', 'gone.jpg')").arg(mediaEntity),
        QStringLiteral("INSERT INTO ZICNOTEDATA (ZNOTE, ZDATA) VALUES (10, %1), (11, x'62706c6973743030'), (12, %2), (13, x'1f8b0800')")
            .arg(hex(MessageStores::noteBody(QStringLiteral("Trip\nDay 1 <hike>\uFFFCDay 2\uFFFC"),
                                             {{QStringLiteral("ATT-1"), QStringLiteral("public.png")},
                                              {QStringLiteral("ATT-2"), QStringLiteral("public.jpeg")}})),
                 hex(MessageStores::noteBody(QStringLiteral("Old list\nmilk"))))});
    // At 500 pixels the picture is larger than the thumbnail may be, so the width of 320 checked
    // below proves that it was scaled down.
    const QByteArray picture = png(500);
    // None of the inserted rows mentions the account folder ACC-1, so the reader has to find the
    // media folder without being told its account.
    made.addFile(kNotesDomain, QStringLiteral("Accounts/ACC-1/Media/MEDIA-1/sketch.png"), &picture);
    QVERIFY2(made.ok(), qPrintable(made.error()));

    const QString media = dir.filePath(QStringLiteral("out.media"));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("notes")}, contents, media));
    QCOMPARE(contents.warnings, (QStringList{
        QStringLiteral("notes: 1 locked notes were left out (the tool cannot open them): \"Secret\" (iOS 17.2)"),
        QStringLiteral("notes: 1 note bodies could not be read (not gzip or not the expected message) and were left empty (iOS 17.2)"),
        QStringLiteral("notes: 1 note attachments are not in the backup; each is named in its note (iOS 17.2)")}));
    const PRData *set = contents.recordSets.value(QStringLiteral("notes"));
    QVERIFY(set);
    QCOMPARE(set->dataType(), int(PRData::Notes));
    QCOMPARE(set->count(PRData::AllRecords), 3);
    const auto *trip = dynamic_cast<const PRNoteItem *>(set->at(0));
    QVERIFY(trip);
    // The body column keeps both placeholders, even the one whose file is absent. The modification
    // time 700000060.5 is 20:27:40 UTC and appears as 20:27.
    QCOMPARE(trip->values(), (QStringList{QStringLiteral("Trip"), QStringLiteral("2023-03-08 20:26"), QStringLiteral("2023-03-08 20:27"),
                                          QStringLiteral("Travel"), QStringLiteral("Trip\nDay 1 <hike>\uFFFCDay 2\uFFFC")}));
    QVERIFY(!trip->flag(PRAbstractItem::Deleted));
    // The body is cut at each placeholder: text, picture, text, and a last piece of text that
    // names the absent file. The placeholders themselves do not appear in the pieces.
    QCOMPARE(trip->notePieces().size(), 4);
    QCOMPARE(trip->notePieces().at(0)->text, QStringLiteral("Trip\nDay 1 <hike>"));
    QCOMPARE(trip->notePieces().at(1)->kind, int(NotePiece::Image));
    QCOMPARE(trip->notePieces().at(1)->attachmentName, QStringLiteral("sketch.png"));
    QCOMPARE(trip->notePieces().at(1)->thumbnail.width(), 320);
    // For a picture piece the text field holds the path of the copied file, so callers must look
    // at kind before they show it as text.
    QVERIFY(QFileInfo(trip->notePieces().at(1)->text).isFile());
    QCOMPARE(trip->notePieces().at(2)->text, QStringLiteral("Day 2"));
    QCOMPARE(trip->notePieces().at(3)->text, QStringLiteral("[Attachment not in the backup: gone.jpg]"));
    const PRAbstractItem *old = set->at(1);
    // The stored title is NULL, so the first line of the body takes its place.
    QCOMPARE(old->values().at(0), QStringLiteral("Old list"));
    QCOMPARE(old->values().at(3), QStringLiteral("Recently Deleted"));
    // The row is not marked for deletion. The flag comes from its folder, whose type is 1.
    QVERIFY(old->flag(PRAbstractItem::Deleted));
    // The title has a column of its own and survives although the body could not be unpacked.
    QCOMPARE(set->at(2)->values().at(0), QStringLiteral("Broken"));
    QCOMPARE(set->at(2)->values().at(4), QString());
}

// Reads the older notes database, which lies in the home domain and stores its bodies as HTML. The
// backup has no newer store, and its absence must not cause a warning.
void TestMessageReaders::legacyNotes()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, QStringLiteral("Library/Notes/notes.sqlite"), MessageStores::kLegacyNotes + QStringList{
        QStringLiteral("INSERT INTO ZSTORE (Z_PK, ZNAME) VALUES (1, 'On My iPhone')"),
        QStringLiteral("INSERT INTO ZNOTE (Z_PK, ZSTORE, ZCREATIONDATE, ZMODIFICATIONDATE, ZTITLE) VALUES (1, 1, 400000000, 400000060, 'Old')"),
        QStringLiteral("INSERT INTO ZNOTEBODY (ZOWNER, ZCONTENT) VALUES (1, '<div>Old</div><div>eggs &amp; ham</div>')")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupContents contents;
    QVERIFY(readBackup(made.folder(), {QStringLiteral("notes")}, contents, QString()));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    const PRData *set = contents.recordSets.value(QStringLiteral("notes"));
    QVERIFY(set);
    QCOMPARE(set->count(PRData::AllRecords), 1);
    // Each div becomes a line and &amp; becomes a plain ampersand. The name of the store takes the
    // place of a folder. 400000000 seconds after 2001 is 2013-09-04 15:06:40 UTC, and the change
    // 60 seconds later gives 15:07.
    QCOMPARE(set->at(0)->values(), (QStringList{QStringLiteral("Old"), QStringLiteral("2013-09-04 15:06"),
                                                QStringLiteral("2013-09-04 15:07"), QStringLiteral("On My iPhone"),
                                                QStringLiteral("Old\neggs & ham")}));
}

// Supplies main() and runs the test class. The class is declared in a source file and uses
// Q_OBJECT, so the generated moc code has to be included after it; without that the program would
// not link.
QTEST_MAIN(TestMessageReaders)
#include "tst_messagereaders.moc"
