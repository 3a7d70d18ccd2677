// WhatsAppDataExporter with the chat, bookmark and table formats: target, encoding, rollback.

#include "frame/whatsappdataexporter.h"
#include "support/chatfixtures.h"
#include "support/testsupport.h"

#include "host/prsafaribookmarkitem.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using testsupport::ChatMessage;
using testsupport::makeChat;

namespace {

// Progress callback that answers true on its first call, which asks the exporter to stop. It
// ignores its context pointer, so the test can register it with null.
bool stopAtOnce(void *, int, int)
{
    return true;
}

// Adds one chat holding one message. The accented letter makes the encoding matter: plain ASCII
// text would look right in more than one encoding. The date and the "Received" in the expected
// texts are not set here but come from the chat fixture.
void fillChats(PRData &data)
{
    ChatMessage hello;
    hello.content = QStringLiteral("h\u00e9llo");
    data.addItem(makeChat(QStringLiteral("Ann"), QStringLiteral("Ann Lee"), QStringLiteral("1"),
                          {hello}));
}

// Drops the two bytes of the byte order mark and decodes the rest as little-endian UTF-16. It
// drops them whatever they are, so the caller has to check the mark itself.
QString decodeUtf16(const QByteArray &bytes)
{
    return QTextCodec::codecForName("UTF-16LE")->toUnicode(bytes.mid(2));
}

} // namespace

class TestRecordPages : public QObject
{
    Q_OBJECT

private slots:
    void chatText_data();
    void chatText();
    void pages_data();
    void pages();
    void stopLeavesNothing_data();
    void stopLeavesNothing();
};

void TestRecordPages::chatText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The CSV form separates its columns with tabs, starts with a header line and ends lines with
    // a bare line feed. The path is built from the export's arguments: "Me" and "Chats" give
    // Chats/Me's Chats.csv.
    QTest::newRow("csv") << int(FT_CSV) << QStringLiteral("Chats/Me's Chats.csv")
                         << QStringLiteral("Chat\tName\tPhone\tDate\tType\tContent\n"
                                           "Ann\tAnn Lee\t1\t2026-01-31 09:30\tReceived\th\u00e9llo\n");
    // The TXT form has no header line, ends its lines with CR LF and closes the message with an
    // empty line.
    QTest::newRow("txt") << int(FT_TXT) << QStringLiteral("Chats/Me's Chats.txt")
                         << QStringLiteral("Ann\r\nName: Ann Lee Phone: 1 Date: 2026-01-31 09:30 "
                                           "Received\r\nh\u00e9llo\r\n\r\n");
}

void TestRecordPages::chatText()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    PRData data(PRData::Chats);
    fillChats(data);
    QTemporaryDir dir;
    WhatsAppDataExporter exporter;
    QCOMPARE(exporter.export2(&data, dir.path(), DATA_FT(type), QStringLiteral("Me"),
                              QStringLiteral("Chats"), 1, true), 0);
    const QByteArray bytes = testsupport::readAll(dir.filePath(file));
    // The mark is compared on the raw bytes, since decodeUtf16() would hide a wrong or missing
    // one.
    QCOMPARE(bytes.left(2), QByteArray("\xff\xfe"));
    QCOMPARE(decodeUtf16(bytes), expected);
}

void TestRecordPages::pages_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("marker");
    QTest::newRow("chats") << int(PRData::Chats) << QStringLiteral("Chats")
                           << QStringLiteral("<div class=\"main-left\">");
    // The item is built as title, address, label, while the page shows the label first and then
    // the title as a link, so the marker also fixes which value goes where.
    QTest::newRow("bookmarks") << int(PRData::Bookmarks) << QStringLiteral("Bookmarks")
                               << QStringLiteral("<tr><td>Daily: <a href='https://n.example/'>News</a></td></tr>");
    // The marker looks for "Title", a column name. The record's own values are a, b and c, so this
    // row shows that the column names given to PRData reach the page.
    QTest::newRow("notes") << int(PRData::Notes) << QStringLiteral("Notes")
                           << QStringLiteral("<tr class=\"dark\"><td width=\"30%\">Title&nbsp;</td>");
}

void TestRecordPages::pages()
{
    QFETCH(int, dataType);
    QFETCH(QString, kind);
    QFETCH(QString, marker);
    // Three column names match the three values of the bookmark and of the plain record added
    // below.
    PRData data(dataType, {QStringLiteral("Title"), QStringLiteral("Address"), QStringLiteral("Label")});
    if (dataType == PRData::Chats)
        fillChats(data);
    else if (dataType == PRData::Bookmarks)
        data.addItem(new PRSafariBookmarkItem({QStringLiteral("News"), QStringLiteral("https://n.example/"),
                                               QStringLiteral("Daily")}));
    else
        data.addItem(new PRAbstractItem({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QTemporaryDir dir;
    WhatsAppDataExporter exporter;
    QCOMPARE(exporter.export2(&data, dir.path(), FT_HTML, QStringLiteral("Me"), kind, 1, true), 0);
    const QByteArray page = testsupport::readAll(dir.filePath(kind + QStringLiteral("/Me's ") + kind
                                                              + QStringLiteral(".html")));
    // The start and the end are checked along with the marker, so a page cut off before its
    // closing tags fails too.
    QVERIFY(page.startsWith("<!DOCTYPE html"));
    QVERIFY(page.contains(marker.toUtf8()));
    QVERIFY(page.endsWith("</body></html>"));
}

void TestRecordPages::stopLeavesNothing_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("type");
    QTest::newRow("chat html") << int(PRData::Chats) << int(FT_HTML);
    QTest::newRow("chat csv") << int(PRData::Chats) << int(FT_CSV);
    QTest::newRow("bookmarks") << int(PRData::Bookmarks) << int(FT_HTML);
    QTest::newRow("table") << int(PRData::Notes) << int(FT_HTML);
}

void TestRecordPages::stopLeavesNothing()
{
    QFETCH(int, dataType);
    QFETCH(int, type);
    // One column and one value are enough here, because the export is stopped and its content is
    // never read.
    PRData data(dataType, {QStringLiteral("Title")});
    if (dataType == PRData::Chats)
        fillChats(data);
    else if (dataType == PRData::Bookmarks)
        data.addItem(new PRSafariBookmarkItem({QStringLiteral("News")}));
    else
        data.addItem(new PRAbstractItem({QStringLiteral("a")}));
    QTemporaryDir dir;
    WhatsAppDataExporter exporter;
    // The callback must be in place before export2() runs, as it is the only thing that makes this
    // export stop.
    exporter.setProgressCallback(stopAtOnce, nullptr);
    // A stopped export returns 1. The folder name comes from the "Kind" argument and not from the
    // data type, so one check on that name serves all four rows.
    QCOMPARE(exporter.export2(&data, dir.path(), DATA_FT(type), QStringLiteral("Me"),
                              QStringLiteral("Kind"), 1, true), 1);
    QVERIFY(!QDir(dir.path()).exists(QStringLiteral("Kind")));
}

QTEST_MAIN(TestRecordPages)
#include "tst_recordpages.moc"
