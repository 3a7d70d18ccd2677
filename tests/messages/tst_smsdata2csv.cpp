/*
 * Checks the tab-separated message export down to exact bytes, and the entry class that picks a
 * writer by format. Sessions are built in memory with the fixture helpers, then either written to
 * a temporary folder through exportTo or turned into one line by the static SmsData2CSV::row,
 * which needs no output file. Results are compared with literals, so quoting, line ends, encoding
 * and column order are all pinned. The expected texts share some conventions: the message added
 * last comes first in the file, dates are second offsets from the start of 2001, and attachments
 * go to an Attachment folder beside the CSV file.
 */
#include "frame/smsdataexporter.h"
#include "messages/smsdata2csv.h"
#include "msgfixtures.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace msgfixtures;

namespace {

// Has no line end of its own. Each row brings its "\r\n" in front, so an export without rows
// equals this text exactly and a file with rows does not end in a line break.
const QString kHeader = QStringLiteral(
    "\"Type\"\t\"Name\"\t\"Phone\"\t\"Email\"\t\"Date\"\t\"Content\"");

// Paints a plain red picture and encodes it in memory. The tests recognise such a picture by its
// size, which survives a change of format, rather than by its bytes. The format must be one Qt can
// write, or no picture bytes come back.
QByteArray imageBytes(int width, int height, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes through the pointer into the array, so the array has to be declared first
    // and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes(int width, int height)
{
    return imageBytes(width, height, "PNG");
}

// Writes the sessions into sms.csv inside folder; the writer's result.
int exportTo(const QString &folder, const QList<const MsgSession *> &sessions,
             Progress *progress = nullptr)
{
    SmsData2CSV writer(sessions, {});
    if (progress)
        writer.setProgressCallback(Progress::record, progress);
    // Three results are used by the tests: 0 for a finished export, -1 when the target cannot be
    // written and -2 when the progress callback asked to stop.
    return writer.exportSessions(folder + QStringLiteral("/sms.csv"));
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills a table for the slot without that ending, which then runs once per row and fetches the
// columns by name. The name and the type in QFETCH must match the column exactly.
class TestSmsData2Csv : public QObject
{
    Q_OBJECT

private slots:
    void emptyListWritesHeaderOnly();
    void rowsAreQuotedAndTabSeparated();
    void typeWord_data();
    void typeWord();
    void quotesDoubledAnywhere_data();
    void quotesDoubledAnywhere();
    void groupMessageListsEveryParticipant();
    void content_data();
    void content();
    void twoImagesShareOneCounter();
    void thumbnailIsAlwaysPng_data();
    void thumbnailIsAlwaysPng();
    void attachmentFolderRemovedWhenEmpty();
    void attachmentFolderFoundBeforehand_data();
    void attachmentFolderFoundBeforehand();
    void stopKeepsRowsSoFar();
    void unwritableTarget_data();
    void unwritableTarget();
    void pythonCsvReadsCellsBack();
    void exportResultReachesCaller();
};

// An export with nothing to write is still a success: it leaves a file with the byte order mark
// and the column titles.
void TestSmsData2Csv::emptyListWritesHeaderOnly()
{
    QTemporaryDir temp;
    // Neither new nor folder exists yet, so the writer has to create the missing parents before it
    // opens the file.
    const QString path = temp.filePath(QStringLiteral("new/folder/sms.csv"));
    const QList<const MsgSession *> sessions;
    SmsData2CSV writer(sessions, {});
    Progress progress;
    writer.setProgressCallback(Progress::record, &progress);
    QCOMPARE(writer.exportSessions(path), 0);
    const QByteArray bytes = testsupport::readAll(path);
    // Spells out the encoding without help from utf16le, on which the next comparison relies: FF
    // FE is the little-endian mark, then come a quote, T and y as two bytes each. The length 8
    // must be given because the literal contains zero bytes, at which a plain C string would end.
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE\x22\x00T\x00y\x00", 8)));
    QCOMPARE(bytes, utf16le(kHeader));
    // Each pair is the total and the number done. One call opens the export and one closes it,
    // even when both numbers are 0.
    QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 0}, {0, 0}}));
}

// Covers a whole file with the cases that change a row: quotes, tabs and line breaks in cells, a
// message that is not selected and a sender missing from the session.
void TestSmsData2Csv::rowsAreQuotedAndTabSeparated()
{
    MsgSession session;
    // The line break in the name must come out as a backslash and an n, whereas a line break in
    // the message text stays a real one inside its quotes.
    addHandle(session, 5, QStringLiteral("+15550001"), QStringLiteral("Ann \"Nan\"\nLee"));
    addMessage(session, 5, 0, QStringLiteral("Hi\tthere\nbye"));
    // An offset of 61 seconds gives 00:01:01 in the Date cell, and the 3600 below gives 01:00:00.
    MsgItem *sent = addMessage(session, 5, 61, QStringLiteral("Say \"cheese\""), true);
    sent->service = 1;
    addMessage(session, 5, 120, QStringLiteral("not chosen"))->selected = false;
    // No handle has the id 9. The row is still written, with empty Name, Phone and Email cells.
    addMessage(session, 9, 3600, QStringLiteral("from nobody known"));

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sms.csv"));
    QCOMPARE(exportTo(temp.path(), {&session}), 0);

    // Three rows for four messages, in reverse order of adding: offsets 3600, 61 and 0, with the
    // unselected one at 120 left out.
    const QString expected = kHeader
        + QStringLiteral("\r\n\"Received\"\t\"\"\t\"\"\t\"\"\t\"01-01-2001 01:00:00\"\t"
                         "\"from nobody known\"")
        + QStringLiteral("\r\n\"Sent\"\t\"Ann \"\"Nan\"\"\\nLee\"\t\"+15550001\"\t\"\"\t"
                         "\"01-01-2001 00:01:01\"\t\"Say \"\"cheese\"\"\"")
        + QStringLiteral("\r\n\"Received\"\t\"Ann \"\"Nan\"\"\\nLee\"\t\"+15550001\"\t\"\"\t"
                         "\"01-01-2001 00:00:00\"\t\"Hi\tthere\nbye\"");
    QCOMPARE(testsupport::readAll(path), utf16le(expected));
    // Nothing was attached, so no Attachment folder may be left behind.
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("Attachment"))));
}

void TestSmsData2Csv::typeWord_data()
{
    QTest::addColumn<bool>("fromMe");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("word");
    // An outgoing message counts as sent when delivered is 1 and error is 0. The next two rows
    // break one condition each, and either is enough for "Not sent".
    QTest::newRow("sent") << true << 1 << 0 << "Sent";
    QTest::newRow("sent, not delivered") << true << 0 << 0 << "Not sent";
    QTest::newRow("sent with an error") << true << 1 << 3 << "Not sent";
    // Neither field matters for an incoming message: with delivered 0 and error 3 the word is
    // still "Received".
    QTest::newRow("received with an error") << false << 0 << 3 << "Received";
}

// The Type cell says a message that did not go out was not sent, as the page marks it.
void TestSmsData2Csv::typeWord()
{
    QFETCH(bool, fromMe);
    QFETCH(int, delivered);
    QFETCH(int, error);
    QFETCH(QString, word);
    MsgSession session;
    addHandle(session, 1, QStringLiteral("+15550001"), QStringLiteral("Ann"));
    MsgItem *item = addMessage(session, 1, 0, QStringLiteral("hi"), fromMe);
    item->delivered = delivered;
    item->error = error;
    // The row is tested without an export around it, so it has no leading line break. No
    // attachment folder is needed because the message has no attachments.
    QCOMPARE(SmsData2CSV::row(&session, 0, QString()),
             QStringLiteral("\"%1\"\t\"Ann\"\t\"+15550001\"\t\"\"\t\"01-01-2001 00:00:00\"\t\"hi\"").arg(word));
}

// Puts quotes at the start, at the end and around the 8th and 16th characters, so that a search
// working on groups of characters would be caught at its edges as well.
void TestSmsData2Csv::quotesDoubledAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // One quote becomes four: the outer pair, and the inner one doubled.
    QTest::newRow("one quote") << QStringLiteral("\"") << QStringLiteral("\"\"\"\"");
    QTest::newRow("two quotes") << QStringLiteral("\"\"") << QStringLiteral("\"\"\"\"\"\"");
    QTest::newRow("at both edges") << QStringLiteral("\"a\"") << QStringLiteral("\"\"\"a\"\"\"");
    // A tab is not escaped. The quotes around the cell are what keep it from being read as a
    // column separator.
    QTest::newRow("none") << QStringLiteral("a\tb") << QStringLiteral("\"a\tb\"");
    QTest::newRow("last of nine") << QStringLiteral("abcdefgh\"") << QStringLiteral("\"abcdefgh\"\"\"");
    QTest::newRow("eighth and eighteenth")
        << QStringLiteral("abcdefg\"ijklmnopq\"") << QStringLiteral("\"abcdefg\"\"ijklmnopq\"\"\"");
    QTest::newRow("first of sixteen")
        << QStringLiteral("\"bcdefghijklmnop") << QStringLiteral("\"\"\"bcdefghijklmnop\"");
    QTest::newRow("none in sixteen")
        << QStringLiteral("abcdefghijklmnop") << QStringLiteral("\"abcdefghijklmnop\"");
    // The emoji takes two UTF-16 units. Both must pass through together, with the quotes on either
    // side doubled.
    QTest::newRow("beside a pair")
        << (QStringLiteral("\"") + QString::fromUtf16(u"\U0001F600") + QStringLiteral("\""))
        << (QStringLiteral("\"\"\"") + QString::fromUtf16(u"\U0001F600") + QStringLiteral("\"\"\""));
}

void TestSmsData2Csv::quotesDoubledAnywhere()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    MsgSession session;
    addHandle(session, 1, QStringLiteral("+15550001"), QStringLiteral("Ann"));
    addMessage(session, 1, 0, text);
    SmsData2CSV writer({&session}, {});
    QCOMPARE(SmsData2CSV::row(&session, 0, QString()),
             QStringLiteral("\"Received\"\t\"Ann\"\t\"+15550001\"\t\"\"\t\"01-01-2001 00:00:00\"\t")
                 + cell);
}

// A message without a single sender lists all participants, joined by semicolons, with names,
// phone numbers and mail addresses in their own columns. The handles are added as 2, 1, 3, 4 but
// expected in the order of their ids, and the repeated Bob and his number appear once.
void TestSmsData2Csv::groupMessageListsEveryParticipant()
{
    MsgSession session;
    // This participant has no name, so the Name cell holds just "Bob;Cat" while the Phone cell
    // does include the number.
    addHandle(session, 2, QStringLiteral("+15550002"));
    addHandle(session, 1, QStringLiteral("+15550001"), QStringLiteral("Bob"));
    addHandle(session, 3, QStringLiteral("cat@example.org"), QStringLiteral("Cat"));
    addHandle(session, 4, QStringLiteral("+15550001"), QStringLiteral("Bob"));
    // A null handle must be passed over without leaving an empty entry between the semicolons.
    session.handles.insert(6, nullptr);
    // The id 0 matches no participant and is what brings out the full list. The message below
    // carries the id 3 and names Cat alone.
    addMessage(session, 0, 0, QStringLiteral("to all"), true);
    addMessage(session, 3, 0, QStringLiteral("mail"));

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sms.csv"));
    QCOMPARE(exportTo(temp.path(), {&session}), 0);
    const QString expected = kHeader
        + QStringLiteral("\r\n\"Received\"\t\"Cat\"\t\"\"\t\"cat@example.org\"\t"
                         "\"01-01-2001 00:00:00\"\t\"mail\"")
        + QStringLiteral("\r\n\"Sent\"\t\"Bob;Cat\"\t\"+15550001;+15550002\"\t"
                         "\"cat@example.org\"\t\"01-01-2001 00:00:00\"\t\"to all\"");
    QCOMPARE(testsupport::readAll(path), utf16le(expected));
}

// Each row gives one message with at most one attachment, the Content cell expected for it and the
// files that must then be in the Attachment folder.
void TestSmsData2Csv::content_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("localFile");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("files");

    // U+FFFC is the object replacement character, which holds an attachment's place in the text.
    // Text made of it alone adds nothing to the cell, but with an "x" behind it the whole text is
    // kept, placeholder included.
    const QString fffc(QChar(0xFFFC));
    // For kind 5 the message text is not used: a fixed sentence with the sender's name takes its
    // place.
    QTest::newRow("kept audio notice") << 5 << "ignored" << "" << QByteArray() << ""
                                       << "Ann kept an audio message with you" << QStringList();
    QTest::newRow("placeholder text alone") << 0 << fffc + "x" << "" << QByteArray() << ""
                                            << fffc + "x" << QStringList();
    // The bytes of a text part are read as UTF-8, so C3 A9 turns into one letter. They are used
    // here because the message has no text; in the next row typed text wins and the part is
    // dropped.
    QTest::newRow("plain text part") << 0 << "" << "text/plain" << QByteArray("caf\xC3\xA9") << ""
                                     << QStringLiteral("caf\u00e9") << QStringList();
    QTest::newRow("plain part after text") << 0 << "typed" << "text/plain" << QByteArray("x")
                                           << "" << "typed" << QStringList();
    // The cell gets a fixed name with the original suffix, while the copy is called LocalFile,
    // then message index, then counter: LocalFile_0_0.amr.
    QTest::newRow("audio") << 0 << fffc << "audio/amr" << QByteArray() << "memo.amr"
                           << "Audio Message.amr" << QStringList{"LocalFile_0_0.amr"};
    // A location is read and written out as text after the message text and a semicolon. No file
    // is copied for it.
    QTest::newRow("location") << 0 << "here" << "text/x-vlocation" << QByteArray()
                              << "location.vcf" << "here;Dropped Pin\nLON: 12.5\nLAT: 7.25"
                              << QStringList();
    // The thumbnail takes counter 0 and the original takes 1, and the two entries of one
    // attachment stand together without a separator. The upper-case suffix JPG is kept.
    QTest::newRow("image with preview bytes")
        << 0 << fffc << "image/jpeg" << pngBytes(4, 4) << "IMG_1.JPG"
        << "[Attachment]: (Thumbnail_0_0.png)[Attachment]: LocalFile_0_1.JPG"
        << QStringList{"LocalFile_0_1.JPG", "Thumbnail_0_0.png"};
    // With neither bytes nor a file there is nothing to name, so the cell stays empty.
    QTest::newRow("video without anything") << 0 << "" << "video/mp4" << QByteArray() << ""
                                            << "" << QStringList();
    QTest::newRow("other file") << 0 << "see" << "application/pdf" << QByteArray() << "doc.pdf"
                                << "see;[Attachment]: LocalFile_0_0.pdf"
                                << QStringList{"LocalFile_0_0.pdf"};
}

void TestSmsData2Csv::content()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, data);
    QFETCH(QString, localFile);
    QFETCH(QString, content);
    QFETCH(QStringList, files);

    QTemporaryDir temp;
    QString localPath;
    // The location text depends on what the card contains, so this row uses a real sample. The
    // other files are just copied, and any content will do for them.
    if (localFile == QLatin1String("location.vcf")) {
        localPath = testsupport::dataPath(QStringLiteral("messages/location.vcf"));
    } else if (!localFile.isEmpty()) {
        // The source lies outside the output folder, so the listing at the end shows what row
        // wrote and nothing else.
        localPath = temp.filePath(QStringLiteral("phone/") + localFile);
        QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("phone"))));
        QVERIFY(testsupport::writeAll(localPath, "file"));
    }
    MsgSession session;
    addHandle(session, 1, QStringLiteral("+15550001"), QStringLiteral("Ann"));
    MsgItem *item = addMessage(session, 1, 0, text);
    item->kind = kind;
    if (!mimeType.isEmpty())
        addAttachment(item, mimeType, localPath, data);

    const QString out = temp.filePath(QStringLiteral("out"));
    const QString attachmentDir = out + QStringLiteral("/Attachment");
    // Made here because row is called directly and is simply handed the folder as an argument.
    QVERIFY(QDir().mkpath(attachmentDir));
    QString expected = content;
    expected.replace(QLatin1Char('"'), QLatin1String("\"\""));
    QCOMPARE(SmsData2CSV::row(&session, 0, attachmentDir),
             QStringLiteral("\"Received\"\t\"Ann\"\t\"+15550001\"\t\"\"\t\"01-01-2001 00:00:00\"\t\"")
                 + expected + QLatin1Char('"'));
    // The listing is sorted by name, which is why the table puts LocalFile_0_1 before
    // Thumbnail_0_0 although the thumbnail was numbered first. An empty list proves that nothing
    // was copied.
    QCOMPARE(QDir(attachmentDir).entryList(QDir::Files, QDir::Name), files);
}

// The counter runs on through all attachments of a message and skips taken names. The first
// thumbnail gets 0, LocalFile 1 is taken so the copy gets 2, and the second picture gets 3 and 4.
// The leading 1 in each name is the message's index in the session.
void TestSmsData2Csv::twoImagesShareOneCounter()
{
    QTemporaryDir temp;
    // Neither original is a real picture. They only need to be copied, since the thumbnails come
    // from the preview file and the preview bytes.
    QVERIFY(testsupport::writeAll(temp.filePath(QStringLiteral("a.jpg")), "jpeg a"));
    QVERIFY(testsupport::writeAll(temp.filePath(QStringLiteral("b.heic")), "heic b"));
    const QString preview = temp.filePath(QStringLiteral("preview.png"));
    QVERIFY(QImage::fromData(pngBytes(3, 2)).save(preview, "PNG"));

    MsgSession session;
    addHandle(session, 1, QStringLiteral("+15550001"));
    // Takes index 0, so that the message under test has index 1 and a mix-up of the two numbers in
    // a file name would show.
    addMessage(session, 1, 0, QStringLiteral("first"));
    MsgItem *item = addMessage(session, 1, 0, QString(QChar(0xFFFC)) + QChar(0xFFFC));
    addAttachment(item, QStringLiteral("image/jpeg"), temp.filePath(QStringLiteral("a.jpg")),
                  QByteArray(), preview);
    addAttachment(item, QStringLiteral("image/heic"), temp.filePath(QStringLiteral("b.heic")),
                  imageBytes(2, 2, "JPG"));

    const QString out = temp.filePath(QStringLiteral("out"));
    // A name taken before the export is left alone; the counter moves past it.
    QVERIFY(QDir().mkpath(out + QStringLiteral("/Attachment")));
    QVERIFY(testsupport::writeAll(out + QStringLiteral("/Attachment/LocalFile_1_1.jpg"), "kept"));

    QCOMPARE(exportTo(out, {&session}), 0);

    const QString csv = QString::fromUtf16(reinterpret_cast<const char16_t *>(
        testsupport::readAll(out + QStringLiteral("/sms.csv")).constData() + 2));
    // Attachments are separated by a semicolon, while a thumbnail and its original are not.
    QVERIFY2(csv.contains(QStringLiteral(
                 "\"[Attachment]: (Thumbnail_1_0.png)[Attachment]: LocalFile_1_2.jpg;"
                 "[Attachment]: (Thumbnail_1_3.png)[Attachment]: LocalFile_1_4.heic\"")),
             qPrintable(csv));
    const QDir dir(out + QStringLiteral("/Attachment"));
    QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
             (QStringList{"LocalFile_1_1.jpg", "LocalFile_1_2.jpg", "LocalFile_1_4.heic",
                          "Thumbnail_1_0.png", "Thumbnail_1_3.png"}));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("LocalFile_1_1.jpg"))),
             QByteArray("kept"));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("LocalFile_1_2.jpg"))),
             QByteArray("jpeg a"));
    // The sizes tell the sources apart: 3 by 2 is the preview file of the first picture, 2 by 2
    // the JPEG bytes of the second.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("Thumbnail_1_0.png"))).size(), QSize(3, 2));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("Thumbnail_1_3.png")), "PNG").size(), QSize(2, 2));
}

// The kept column says whether the thumbnail must be byte for byte the preview data. That holds
// for PNG input; anything else has to be encoded anew.
void TestSmsData2Csv::thumbnailIsAlwaysPng_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("previewFile");
    QTest::addColumn<bool>("kept");
    QTest::newRow("png bytes kept") << pngBytes(5, 3) << QByteArray() << true;
    QTest::newRow("jpeg bytes") << imageBytes(5, 3, "JPG") << QByteArray() << false;
    QTest::newRow("jpeg preview file") << QByteArray() << imageBytes(5, 3, "JPG") << false;
    // When the bytes cannot be read as a picture, the preview file is the fallback.
    QTest::newRow("broken bytes, bmp preview") << QByteArray("not an image")
                                               << imageBytes(5, 3, "BMP") << false;
}

void TestSmsData2Csv::thumbnailIsAlwaysPng()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, previewFile);
    QFETCH(bool, kept);
    QTemporaryDir temp;
    // The name has no suffix, so the format has to be recognised from the content. In rows without
    // preview content the path is passed on all the same and names no file.
    const QString preview = temp.filePath(QStringLiteral("preview"));
    if (!previewFile.isEmpty())
        QVERIFY(testsupport::writeAll(preview, previewFile));
    MsgSession session;
    addAttachment(addMessage(session, 1, 0, QString()), QStringLiteral("image/jpeg"), QString(),
                  data, preview);
    QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("Attachment"))));
    QVERIFY(SmsData2CSV::row(&session, 0, temp.filePath(QStringLiteral("Attachment")))
                .endsWith(QStringLiteral("\"[Attachment]: (Thumbnail_0_0.png)\"")));
    const QString thumbnail = temp.filePath(QStringLiteral("Attachment/Thumbnail_0_0.png"));
    const QByteArray written = testsupport::readAll(thumbnail);
    // The eight-byte PNG signature shows the real format, which the .png in the file name would
    // not prove.
    QVERIFY(written.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(QImage(thumbnail).size(), QSize(5, 3));
    QCOMPARE(written == data, kept);
}

void TestSmsData2Csv::attachmentFolderRemovedWhenEmpty()
{
    QTemporaryDir temp;
    MsgSession plain;
    addHandle(plain, 1, QStringLiteral("+15550001"));
    addMessage(plain, 1, 0, QStringLiteral("no files"));
    MsgSession missing;
    // The attachment names a file that does not exist, so there is nothing to copy. The export
    // must still return 0 and leave no empty folder.
    addAttachment(addMessage(missing, 1, 0, QString()), QStringLiteral("image/png"),
                  temp.filePath(QStringLiteral("gone.png")));
    const QString attachmentDir = temp.filePath(QStringLiteral("Attachment"));

    QCOMPARE(exportTo(temp.path(), {&plain, &missing}), 0);
    QVERIFY(!QFileInfo::exists(attachmentDir));
    QVERIFY(QFileInfo::exists(temp.filePath(QStringLiteral("sms.csv"))));
}

// What decides is whether the folder is empty at the end, not who made it: one that was there
// before is removed too, unless it holds a file.
void TestSmsData2Csv::attachmentFolderFoundBeforehand_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("folderAfter");
    QTest::newRow("none") << false << false << false;
    QTest::newRow("empty folder") << true << false << false;
    QTest::newRow("folder holding a file") << true << true << true;
}

void TestSmsData2Csv::attachmentFolderFoundBeforehand()
{
    QFETCH(bool, folder);
    QFETCH(bool, file);
    QFETCH(bool, folderAfter);
    QTemporaryDir temp;
    const QString attachmentDir = temp.filePath(QStringLiteral("Attachment"));
    if (folder)
        QVERIFY(QDir().mkpath(attachmentDir));
    if (file)
        QVERIFY(testsupport::writeAll(attachmentDir + QStringLiteral("/old.txt"), "x"));
    MsgSession plain;
    addHandle(plain, 1, QStringLiteral("+15550001"));
    addMessage(plain, 1, 0, QStringLiteral("no files"));

    QCOMPARE(exportTo(temp.path(), {&plain, &plain}), 0);
    QCOMPARE(QFileInfo::exists(attachmentDir), folderAfter);
    QCOMPARE(QFileInfo::exists(attachmentDir + QStringLiteral("/old.txt")), file);
}

// Runs the same list twice, first to the end and then with a stop, to show which rows are in the
// file when an export is cut short.
void TestSmsData2Csv::stopKeepsRowsSoFar()
{
    MsgSession first;
    addMessage(first, 1, 0, QStringLiteral("one"));
    MsgSession second;
    addMessage(second, 1, 0, QStringLiteral("two"));
    MsgSession unselected;
    addMessage(unselected, 1, 0, QStringLiteral("hidden"))->selected = false;

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sms.csv"));
    const QList<const MsgSession *> sessions{nullptr, &unselected, &first, nullptr, &second};
    Progress full;
    QCOMPARE(exportTo(temp.path(), sessions, &full), 0);
    // The total of 5 counts every entry, null ones included, but the second number advances just
    // for the three real sessions, even the one with no selected message. The repeated last pair
    // is the closing call.
    QCOMPARE(full.calls, (QList<QPair<int, int>>{{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 3}}));
    Progress progress;
    // Calls are counted from 0, so the stop comes at the third one, {5, 2}. No closing call
    // follows, and the file keeps the row "one" but never gets "two".
    progress.stopAtCall = 2;
    QCOMPARE(exportTo(temp.path(), sessions, &progress), -2);
    QCOMPARE(progress.calls, (QList<QPair<int, int>>{{5, 0}, {5, 1}, {5, 2}}));
    QCOMPARE(testsupport::readAll(path),
             utf16le(kHeader + QStringLiteral("\r\n\"Received\"\t\"\"\t\"\"\t\"\"\t"
                                              "\"01-01-2001 00:00:00\"\t\"one\"")));
}

void TestSmsData2Csv::unwritableTarget_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("calls");
    // This device opens normally but refuses all data as if the disk were full, so the first
    // progress call is made before the failure. A folder cannot be opened as a file at all, hence
    // no call.
    QTest::newRow("full device") << "/dev/full" << 1;
    QTest::newRow("a folder") << "." << 0;
}

void TestSmsData2Csv::unwritableTarget()
{
    QFETCH(QString, path);
    QFETCH(int, calls);
    if (path == QLatin1String("/dev/full") && !QFileInfo::exists(path))
        QSKIP("no /dev/full here");
    // A null session adds no rows, so the column titles alone must be enough to bring out the
    // write error.
    const QList<const MsgSession *> sessions{nullptr};
    SmsData2CSV writer(sessions, {});
    Progress progress;
    writer.setProgressCallback(Progress::record, &progress);
    QCOMPARE(writer.exportSessions(path), -1);
    QCOMPARE(progress.calls.size(), calls);
}

// Has an independent CSV reader take the file apart, so that the quoting is not judged solely by
// literals written for this writer.
void TestSmsData2Csv::pythonCsvReadsCellsBack()
{
    MsgSession session;
    addHandle(session, 1, QStringLiteral("+15550001"), QStringLiteral("O\"Neil"));
    addMessage(session, 1, 0, QStringLiteral("He said \"hi\"\tthen\r\nleft"));
    addMessage(session, 1, 30, QStringLiteral("\"\""), true);
    addMessage(session, 1, 60, QStringLiteral("smile \U0001F600;\nnext"));

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sms.csv"));
    QCOMPARE(exportTo(temp.path(), {&session}), 0);

    // The utf-16 codec uses the byte order mark, and newline='' stops Python from changing the
    // "\r\n" inside a cell. JSON brings the cells back without a second round of quoting.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-16', newline='') as f:\n"
        "    rows = list(csv.reader(f, delimiter='\\t'))\n"
        "print(json.dumps(rows))\n");
    QString errors;
    const QByteArray out = testsupport::runPython(script, {path}, &errors);
    QVERIFY2(!out.isNull(), qPrintable(errors));
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    const QList<QStringList> expected{
        {"Type", "Name", "Phone", "Email", "Date", "Content"},
        {"Received", "O\"Neil", "+15550001", "", "01-01-2001 00:01:00",
         QStringLiteral("smile \U0001F600;\nnext")},
        {"Sent", "O\"Neil", "+15550001", "", "01-01-2001 00:00:30", "\"\""},
        {"Received", "O\"Neil", "+15550001", "", "01-01-2001 00:00:00",
         "He said \"hi\"\tthen\r\nleft"},
    };
    // A difference here ends the test, so the loop never reads past the expected rows.
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).toVariant().toStringList(), expected.at(i));
}

// SMSDataExporter has to hand on the writer's result and its progress calls unchanged.
void TestSmsData2Csv::exportResultReachesCaller()
{
    MsgSession session;
    addMessage(session, 1, 0, QStringLiteral("x"));
    const QList<const MsgSession *> sessions{&session, &session};
    QTemporaryDir temp;
    SMSDataExporter entry(sessions, {});
    QCOMPARE(entry.export2(temp.filePath(QStringLiteral("a.csv")), FT_CSV, 0), 0);
    QCOMPARE(entry.export2(temp.filePath(QStringLiteral("b.txt")), FT_TXT, 0), 0);
    // This format returns 0 although nothing is written, as the check for "c" below shows. A
    // return of 0 therefore does not prove that a file exists.
    QCOMPARE(entry.export2(temp.filePath(QStringLiteral("c")), FT_VCARD, 0), 0);
    QCOMPARE(entry.export2(temp.filePath(QStringLiteral("d")), DATA_FT(11), 0), 0);
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("c"))));
    // The target is an existing folder, so the CSV writer's -1 must come through.
    QCOMPARE(entry.export2(temp.path(), FT_CSV, 0), -1);

    Progress progress;
    // Stops at the second call, when one of the two sessions has been counted.
    progress.stopAtCall = 1;
    entry.setProgressCallback(Progress::record, &progress);
    QCOMPARE(entry.export2(temp.filePath(QStringLiteral("e.csv")), FT_CSV, 0), -2);
    QCOMPARE(progress.calls, (QList<QPair<int, int>>{{2, 0}, {2, 1}}));
}

// Starts the tests with a QCoreApplication and no window system, which is enough for QImage. The
// moc include that follows is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSmsData2Csv)
#include "tst_smsdata2csv.moc"
