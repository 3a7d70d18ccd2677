// Chat CSV and TXT documents: one row or block per written message.

#include "support/chatfixtures.h"
#include "support/memorytarget.h"
#include "translate/cwhatsapp2csvtranslate.h"
#include "translate/cwhatsapp2txttranslate.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ChatMessage;
using testsupport::makeChat;
using testsupport::MemoryTarget;

class TestWhatsappText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvRows_data();
    void csvRows();
    void txtBlocks_data();
    void txtBlocks();
    void attachmentsNumberedAcrossChats();
    void emptySetKeepsCsvHeaderOnly();

private:
    static QList<ChatMessage> mixedMessages(const QString &picture);
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestWhatsappText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("photo.png"));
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
    ChatMessage missing;          // a video whose file cannot be read, without text
    missing.type = MsgVideo;
    missing.media = QStringLiteral("/nonexistent/clip.mov");
    return {received, sent, failed, event, empty, photo, missing};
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
               + prefix + "2026-01-31 09:30\tReceived\tlook [Attachment]: (0.png)\n";
    // Partly marked: the unchecked second message is left out even for an all-items export.
    QTest::newRow("partly marked")
        << int(PRAbstractItem::PartlyMarked)
        << header + prefix + "2026-01-31 09:30\tReceived\t\"hello, \"\"you\"\"\"\n"
               + prefix + "2026-01-31 09:30\tFailed\tlost\n"
               + prefix + "2026-01-31 09:30\tGroup Event\tAnn joined\n"
               + prefix + "2026-01-31 09:30\tReceived\tlook [Attachment]: (0.png)\n";
}

// Translates the mixed chat (its second message unchecked) with flags and returns the text.
template <class Translator>
static void checkDocument(const QList<ChatMessage> &mixed, int flags, const QByteArray &expected)
{
    QList<ChatMessage> messages = mixed;
    messages[1].checked = false;
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("Family"), QStringLiteral("Ann Lee"),
                          QStringLiteral("+1 555 0100,+1 555 0101"), messages, flags));
    MemoryTarget target;
    Translator translator(&data);
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Chats"), 1, true));
    QCOMPARE(target.text.toUtf8(), expected);
    QCOMPARE(target.files.keys(), QStringList{QStringLiteral("0.png")});
    QImage stored;
    QVERIFY(stored.loadFromData(target.files.value(QStringLiteral("0.png")), "PNG"));
    QCOMPARE(stored.size(), QSize(30, 20));
}

void TestWhatsappText::csvRows()
{
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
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
               + head + "2026-01-31 09:30 Received\r\nlook [Attachment]: (0.png)\r\n\r\n";
    QTest::newRow("partly marked")
        << int(PRAbstractItem::PartlyMarked)
        << head + "2026-01-31 09:30 Received\r\nhello, \"you\"\r\n\r\n"
               + head + "2026-01-31 09:30 Failed\r\nlost\r\n\r\n"
               + head + "2026-01-31 09:30 Group Event\r\nAnn joined\r\n\r\n"
               + head + "2026-01-31 09:30 Received\r\nlook [Attachment]: (0.png)\r\n\r\n";
}

void TestWhatsappText::txtBlocks()
{
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    checkDocument<CWhatsapp2TXTTranslate>(mixedMessages(m_picture), flags, expected);
}

void TestWhatsappText::attachmentsNumberedAcrossChats()
{
    ChatMessage photo;
    photo.type = MsgVideo;
    photo.media = m_picture;
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("A"), QString(), QString(), {photo, photo}));
    data.addItem(makeChat(QStringLiteral("B"), QString(), QString(), {photo}));
    MemoryTarget target;
    CWhatsapp2CSVTranslate translator(&data);
    QVERIFY(translator.translate(&target, QString(), 2, true));
    QCOMPARE(target.files.keys(),
             (QStringList{QStringLiteral("0.png"), QStringLiteral("1.png"),
                          QStringLiteral("2.png")}));
    QVERIFY(target.text.endsWith(
        QStringLiteral("B\t\t\t2026-01-31 09:30\tReceived\t[Attachment]: (2.png)\n")));
}

void TestWhatsappText::emptySetKeepsCsvHeaderOnly()
{
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("A"), QString(), QString(), {ChatMessage()}));
    MemoryTarget csv;
    QVERIFY(CWhatsapp2CSVTranslate(&data).translate(&csv, QString(), 1, false));
    QCOMPARE(csv.text, QStringLiteral("Chat\tName\tPhone\tDate\tType\tContent\n"));
    MemoryTarget txt;
    QVERIFY(CWhatsapp2TXTTranslate(&data).translate(&txt, QString(), 1, false));
    QCOMPARE(txt.text, QString());
}

QTEST_MAIN(TestWhatsappText)
#include "tst_whatsapptext.moc"
