// Chat CSV and TXT documents: one row or block per written message.

#include "output/cplainfileexporter.h"
#include "support/chatfixtures.h"
#include "support/memorytarget.h"
#include "support/testsupport.h"
#include "translate/cwhatsapp2csvtranslate.h"
#include "translate/cwhatsapp2txttranslate.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ChatMessage;
using testsupport::makeChat;
using testsupport::MemoryTarget;

// Qt Test runs initTestCase first, then each test slot once per row that its matching _data slot
// adds. Most tests build a chat in memory and translate it into a MemoryTarget, so text and
// attachments can be compared directly; secondExportKeepsFirstAttachments goes through
// CPlainFileExporter to real files instead.
class TestWhatsappText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvRows_data();
    void csvRows();
    void txtBlocks_data();
    void txtBlocks();
    void csvCells_data();
    void csvCells();
    void attachmentsNumberedAcrossChats();
    void secondExportKeepsFirstAttachments_data();
    void secondExportKeepsFirstAttachments();
    void emptySetKeepsCsvHeaderOnly();

private:
    static QList<ChatMessage> mixedMessages(const QString &picture);
    // Lives as long as the test object, so the picture inside stays readable for every test and is
    // deleted with it.
    QTemporaryDir m_dir;
    // Empty until initTestCase has saved the picture; the tests only read it.
    QString m_picture;
};

void TestWhatsappText::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without its picture.
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("photo.png"));
    // Size and colour differ from the 40x10 blue picture of the second-export test, which lets
    // that test tell the two attachments apart.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_picture));
}

QList<ChatMessage> TestWhatsappText::mixedMessages(const QString &picture)
{
    ChatMessage received;
    received.content = QStringLiteral("hello, \"you\"");
    ChatMessage sent;
    sent.content = QStringLiteral("hi");
    sent.fromMe = true;
    sent.date = QDateTime(QDate(2026, 1, 31), QTime(9, 31, 59));
    ChatMessage failed;
    failed.content = QStringLiteral("lost");
    failed.fromMe = true;
    failed.sentDone = false;
    ChatMessage event;
    event.content = QStringLiteral("Ann joined");
    event.type = MsgGroupEvent;
    event.fromMe = true;
    ChatMessage empty;            // no text, no picture: not written
    ChatMessage photo;
    photo.content = QStringLiteral("look");
    photo.type = MsgPicture;
    photo.media = picture;
    ChatMessage missing;          // a video whose file is not there, without text: named
    missing.type = MsgVideo;
    missing.media = QStringLiteral("/nonexistent/clip.mov");
    ChatMessage nameless;         // a document without text or file
    nameless.type = MsgDocument;
    return {received, sent, failed, event, empty, photo, missing, nameless};
}

void TestWhatsappText::csvRows_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray header = "Chat\tName\tPhone\tDate\tType\tContent\n";
    const QByteArray prefix = "Family\tAnn Lee\t\"+1 555 0100,+1 555 0101\"\t";
    QTest::newRow("every message")
        << 0
        << header + prefix + "2026-01-31 09:30\tReceived\t\"hello, \"\"you\"\"\"\n"
               + prefix + "2026-01-31 09:31\tSent\thi\n"
               + prefix + "2026-01-31 09:30\tFailed\tlost\n"
               + prefix + "2026-01-31 09:30\tGroup Event\tAnn joined\n"
               + prefix + "2026-01-31 09:30\tReceived\tlook [Attachment]: (0.png)\n"
               + prefix + "2026-01-31 09:30\tReceived\t[Attachment not found: clip.mov]\n"
               + prefix + "2026-01-31 09:30\tReceived\t[Attachment not found]\n";
    // Partly marked: the unchecked second message is left out even for an all-items export.
    QTest::newRow("partly marked")
        << int(PRAbstractItem::PartlyMarked)
        << header + prefix + "2026-01-31 09:30\tReceived\t\"hello, \"\"you\"\"\"\n"
               + prefix + "2026-01-31 09:30\tFailed\tlost\n"
               + prefix + "2026-01-31 09:30\tGroup Event\tAnn joined\n"
               + prefix + "2026-01-31 09:30\tReceived\tlook [Attachment]: (0.png)\n"
               + prefix + "2026-01-31 09:30\tReceived\t[Attachment not found: clip.mov]\n"
               + prefix + "2026-01-31 09:30\tReceived\t[Attachment not found]\n";
}

// Translates the mixed chat (its second message unchecked) with flags and returns the text.
template <class Translator>
static void checkDocument(const QList<ChatMessage> &mixed, int flags, const QByteArray &expected)
{
    // Works on a copy because the list comes in as const and one message has to be changed.
    QList<ChatMessage> messages = mixed;
    // Done for every row, but only the partly marked rows expect the message to disappear.
    messages[1].checked = false;
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("Family"), QStringLiteral("Ann Lee"),
                          QStringLiteral("+1 555 0100,+1 555 0101"), messages, flags));
    MemoryTarget target;
    Translator translator(&data);
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Chats"), 1, true));
    QCOMPARE(target.text.toUtf8(), expected);
    // One file only: the unreadable video leaves no attachment and uses up no number.
    QCOMPARE(target.files.keys(), QStringList{QStringLiteral("0.png")});
    QImage stored;
    // Decoding the stored bytes and checking the size shows that the picture itself arrived, not
    // just a file name.
    QVERIFY(stored.loadFromData(target.files.value(QStringLiteral("0.png")), "PNG"));
    QCOMPARE(stored.size(), QSize(30, 20));
}

void TestWhatsappText::csvRows()
{
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    // A failed check inside checkDocument returns from that function only, so code added after
    // this call would still run.
    checkDocument<CWhatsapp2CSVTranslate>(mixedMessages(m_picture), flags, expected);
}

void TestWhatsappText::txtBlocks_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray head = "Family\r\nName: Ann Lee Phone: +1 555 0100,+1 555 0101 Date: ";
    QTest::newRow("every message")
        << 0
        << head + "2026-01-31 09:30 Received\r\nhello, \"you\"\r\n\r\n"
               + head + "2026-01-31 09:31 Sent\r\nhi\r\n\r\n"
               + head + "2026-01-31 09:30 Failed\r\nlost\r\n\r\n"
               + head + "2026-01-31 09:30 Group Event\r\nAnn joined\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\nlook [Attachment]: (0.png)\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\n[Attachment not found: clip.mov]\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\n[Attachment not found]\r\n\r\n";
    QTest::newRow("partly marked")
        << int(PRAbstractItem::PartlyMarked)
        << head + "2026-01-31 09:30 Received\r\nhello, \"you\"\r\n\r\n"
               + head + "2026-01-31 09:30 Failed\r\nlost\r\n\r\n"
               + head + "2026-01-31 09:30 Group Event\r\nAnn joined\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\nlook [Attachment]: (0.png)\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\n[Attachment not found: clip.mov]\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\n[Attachment not found]\r\n\r\n";
}

void TestWhatsappText::txtBlocks()
{
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    checkDocument<CWhatsapp2TXTTranslate>(mixedMessages(m_picture), flags, expected);
}

void TestWhatsappText::csvCells_data()
{
    QTest::addColumn<QString>("chat");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("row");

    // The two tabs after the name enclose the empty phone cell, which gets no quotes.
    const QString rest = QStringLiteral("\tAnn\t\t2026-01-31 09:30\tReceived\t");
    QTest::newRow("plain") << "A" << "hi there" << "A" + rest + "hi there\n";
    // The inner quote is doubled and the cell is then wrapped: "hi becomes ""hi and finally
    // """hi".
    QTest::newRow("quote first") << "A" << "\"hi" << "A" + rest + "\"\"\"hi\"\n";
    QTest::newRow("quote last") << "A" << "hi\"" << "A" + rest + "\"hi\"\"\"\n";
    // Two quotes double to four, and the wrapping pair makes six.
    QTest::newRow("only quotes") << "A" << "\"\"" << "A" + rest + "\"\"\"\"\"\"\n";
    QTest::newRow("comma last") << "A" << "hi," << "A" + rest + "\"hi,\"\n";
    QTest::newRow("tab") << "A" << "a\tb" << "A" + rest + "\"a\tb\"\n";
    // The CR LF inside the cell is kept unchanged, while the row itself ends in a plain LF.
    QTest::newRow("line breaks") << "A" << "a\r\nb" << "A" + rest + "\"a\r\nb\"\n";
    QTest::newRow("semicolon stays bare") << "A" << "a;b" << "A" + rest + "a;b\n";
    // Checks that quotes are doubled in the right places when the text also holds an accented
    // letter and an emoji, which takes two UTF-16 units in a QString.
    QTest::newRow("non-ASCII after a quote")
        << "A" << QString::fromUtf8("\"caf\u00e9\" \U0001F600")
        << "A" + rest + QString::fromUtf8("\"\"\"caf\u00e9\"\" \U0001F600\"\n");
    // The chat column follows the same quoting rule as the content column.
    QTest::newRow("chat name quoted") << "Ann, Bo" << "hi" << "\"Ann, Bo\"" + rest + "hi\n";
}

void TestWhatsappText::csvCells()
{
    QFETCH(QString, chat);
    QFETCH(QString, content);
    QFETCH(QString, row);
    ChatMessage message;
    message.content = content;
    PRData data(PRData::Chats);
    data.addItem(makeChat(chat, QStringLiteral("Ann"), QString(), {message}));
    MemoryTarget target;
    QVERIFY(CWhatsapp2CSVTranslate(&data).translate(&target, QString(), 1, true));
    // Write 0 is the header and write 1 the whole row. If there were no second write, value()
    // would return an empty string and the comparison would fail without an out-of-range access.
    QCOMPARE(target.writes.value(1), row);
}

void TestWhatsappText::attachmentsNumberedAcrossChats()
{
    ChatMessage photo;
    // Typed as a video although the file is a PNG; the attachment is still expected with the .png
    // ending.
    photo.type = MsgVideo;
    photo.media = m_picture;
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("A"), QString(), QString(), {photo, photo}));
    data.addItem(makeChat(QStringLiteral("B"), QString(), QString(), {photo}));
    MemoryTarget target;
    CWhatsapp2CSVTranslate translator(&data);
    // The count of 2 lets both chats through. Numbers run on from chat to chat: A takes 0 and 1, B
    // takes 2, and the same source file is stored anew each time.
    QVERIFY(translator.translate(&target, QString(), 2, true));
    QCOMPARE(target.files.keys(),
             (QStringList{QStringLiteral("0.png"), QStringLiteral("1.png"),
                          QStringLiteral("2.png")}));
    // Without message text the cell starts directly with the attachment note, with no leading
    // space.
    QVERIFY(target.text.endsWith(
        QStringLiteral("B\t\t\t2026-01-31 09:30\tReceived\t[Attachment]: (2.png)\n")));
}

void TestWhatsappText::emptySetKeepsCsvHeaderOnly()
{
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("A"), QString(), QString(), {ChatMessage()}));
    MemoryTarget csv;
    // An export that writes no message still succeeds. CSV keeps its header row, while TXT has
    // none and stays empty.
    QVERIFY(CWhatsapp2CSVTranslate(&data).translate(&csv, QString(), 1, false));
    QCOMPARE(csv.text, QStringLiteral("Chat\tName\tPhone\tDate\tType\tContent\n"));
    MemoryTarget txt;
    QVERIFY(CWhatsapp2TXTTranslate(&data).translate(&txt, QString(), 1, false));
    QCOMPARE(txt.text, QString());
}

namespace {

// A UTF-16 little-endian document with its byte-order mark, as text.
QString readDocument(const QString &path)
{
    const QByteArray bytes = testsupport::readAll(path);
    // A document without the mark yields an empty string, so the contains() checks on the result
    // fail.
    if (!bytes.startsWith("\xff\xfe"))
        return QString();
    // Skips the two mark bytes and counts in 16-bit units: 10 bytes give 4 units. The text is
    // copied, so it outlives the byte array.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// One chat with one picture message exported as a document into dir's "Chats" folder.
template <typename Translator>
bool exportDocument(const QString &dir, const QString &suffix, const QString &codec,
                    const QString &photo)
{
    ChatMessage picture;
    picture.type = MsgPicture;
    picture.media = photo;
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("Ann"), QString(), QString(), {picture}));
    // Each call builds a new exporter and translator, so a second export can learn of the first
    // only from the files on disk.
    CPlainFileExporter target(suffix, false);
    target.setCodec(codec, true);
    Translator translator(&data);
    // The steps run in this order and stop at the first failure, so finish is reached only after a
    // successful translation.
    return target.initExporter(QDir(dir), QStringLiteral("Me"), QStringLiteral("Chats"))
        && translator.translate(&target, QString(), 1, true) && target.finish(true);
}

} // namespace

void TestWhatsappText::secondExportKeepsFirstAttachments_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << true << ".csv";
    QTest::newRow("txt") << false << ".txt";
}

void TestWhatsappText::secondExportKeepsFirstAttachments()
{
    QFETCH(bool, csv);
    QFETCH(QString, suffix);
    // A directory of its own ensures that the first export finds no earlier documents or
    // attachments.
    QTemporaryDir dir;
    const QString blue = dir.filePath(QStringLiteral("blue.png"));
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(blue));
    // The codec name is spelled differently for the two formats, yet both documents must come out
    // as readDocument expects them.
    const auto run = [&](const QString &photo) {
        return csv ? exportDocument<CWhatsapp2CSVTranslate>(dir.path(), suffix,
                                                            QStringLiteral("UTF16"), photo)
                   : exportDocument<CWhatsapp2TXTTranslate>(dir.path(), suffix,
                                                            QStringLiteral("UTF-16"), photo);
    };
    const QString firstPath = dir.filePath(QStringLiteral("Chats/Me's Chats") + suffix);
    const QString attachments = dir.filePath(QStringLiteral("Chats/Attachment/"));
    QVERIFY(run(m_picture));
    const QString first = readDocument(firstPath);
    QVERIFY(first.contains(QStringLiteral("[Attachment]: (0.png)")));
    const QByteArray firstAttachment = testsupport::readAll(attachments + QStringLiteral("0.png"));
    // Without this, two unreadable files could later compare as equal.
    QVERIFY(!firstAttachment.isEmpty());

    QVERIFY(run(blue));
    // The second document gets "(1)" in its name instead of replacing the first.
    const QString second =
        readDocument(dir.filePath(QStringLiteral("Chats/Me's Chats(1)") + suffix));
    // Numbering goes on after the attachment already in the folder, so the new picture becomes
    // 1.png and the first document's reference stays valid.
    QVERIFY(second.contains(QStringLiteral("[Attachment]: (1.png)")));
    QVERIFY(!second.contains(QStringLiteral("0.png")));
    QCOMPARE(readDocument(firstPath), first);
    QCOMPARE(testsupport::readAll(attachments + QStringLiteral("0.png")), firstAttachment);
    QImage kept(attachments + QStringLiteral("0.png"));
    QCOMPARE(kept.size(), QSize(30, 20));
    // Pixel 15,10 is the middle of the 30x20 picture, as 20,5 is for the 40x10 one below.
    QCOMPARE(QColor(kept.pixel(15, 10)), QColor(Qt::red));
    QImage stored(attachments + QStringLiteral("1.png"));
    QCOMPARE(stored.size(), QSize(40, 10));
    QCOMPARE(QColor(stored.pixel(20, 5)), QColor(Qt::blue));
}

QTEST_MAIN(TestWhatsappText)
#include "tst_whatsapptext.moc"
