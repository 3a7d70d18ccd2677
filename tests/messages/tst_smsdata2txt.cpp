/*
 * Checks the plain-text message export byte for byte against text spelled out in the tests.
 * Sessions are built in memory, passed by pointer to SmsData2TXT and written by exportSessions to
 * a named file, with copied attachments in an Attachment folder beside it. Each message becomes a
 * block of title, header with direction and date, text and a blank line, and later messages come
 * first. The file is read back as UTF-16 little endian, and Progress records the callback's pairs
 * or stops the run.
 */
#include "messages/smsdata2txt.h"
#include "msgfixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace msgfixtures;

// The slots are independent of each other: each builds its own data and temporary folder. The two
// _data slots supply rows to the test named like them.
class TestSmsData2Txt : public QObject
{
    Q_OBJECT

private slots:
    void blocksMatchByteForByte();
    void anyHandleIdKeepsItsLines_data();
    void anyHandleIdKeepsItsLines();
    void emptyPathTouchesNothing_data();
    void emptyPathTouchesNothing();
    void stopKeepsBlocksSoFar();
    void fullDeviceFails();
};

// One run covers the header variants together. The sender is left out of the list in brackets, a
// participant without a name shows only the address, and a session without a name is titled by its
// participants.
void TestSmsData2Txt::blocksMatchByteForByte()
{
    QTemporaryDir temp;
    const QString pdf = temp.filePath(QStringLiteral("doc.pdf"));
    QVERIFY(testsupport::writeAll(pdf, "%PDF"));

    MsgSession family;
    // The spaces around the name are trimmed in the block titles.
    family.name = QStringLiteral("  Family  ");
    addHandle(family, 1, QStringLiteral("+15550001"), QStringLiteral("Ann"));
    addHandle(family, 2, QStringLiteral("+15550002"));
    addHandle(family, 3, QStringLiteral("cat@example.org"), QStringLiteral("Cat"));
    addMessage(family, 1, 0, QStringLiteral("Hello\nthere"));
    MsgItem *pin = addMessage(family, 0, 60, QStringLiteral("Look"), true);
    addAttachment(pin, QStringLiteral("text/x-vlocation"),
                  testsupport::dataPath(QStringLiteral("messages/location.vcf")));
    // The text holds only the attachment mark, which is dropped, so the block keeps an empty text
    // line.
    addMessage(family, 2, 120, QString(QChar(0xFFFC)));
    // No participant has id 9. The header then has no "From" part and begins with a space, and all
    // three participants stand in the brackets.
    addMessage(family, 9, 180, QStringLiteral("ghost"));

    MsgSession pair;
    addHandle(pair, 4, QStringLiteral("+15550004"), QStringLiteral("Dee"));
    // A name of blanks counts as no name, and the null handle that follows is left out of the
    // title and the lists.
    addHandle(pair, 5, QStringLiteral("+15550005"), QStringLiteral("  "));
    pair.handles.insert(6, nullptr);
    MsgItem *sharing = addMessage(pair, 5, 86400, QString());
    sharing->kind = 4;
    sharing->sharingFromOther = 1;
    // For this kind the message's own text is replaced by a notice, so "unused" must not show up.
    // The notice names Dee although the message is marked as sent.
    addMessage(pair, 4, 86401, QStringLiteral("unused"), true)->kind = 5;
    addAttachment(addMessage(pair, 4, 86402, QStringLiteral("pics")),
                  QStringLiteral("application/pdf"), pdf);

    // Two participants share a name under different addresses. Only the first is listed, so the
    // sent message shows Eve with +15550007 even though it is tied to handle 8.
    MsgSession twins;
    addHandle(twins, 7, QStringLiteral("+15550007"), QStringLiteral("Eve"));
    addHandle(twins, 8, QStringLiteral("+15550008"), QStringLiteral("Eve"));
    addMessage(twins, 8, 0, QStringLiteral("hi"), true);

    const QString out = temp.filePath(QStringLiteral("out"));
    const QList<const MsgSession *> sessions{&family, nullptr, &pair, &twins};
    SmsData2TXT writer(sessions, {});
    Progress progress;
    writer.setProgressCallback(Progress::record, &progress);
    QCOMPARE(writer.exportSessions(out + QStringLiteral("/sms.txt")), 0);
    // Four entries, the null one included, give the calls 0 to 3. The closing call repeats 3
    // instead of reporting 4, so a caller cannot take done equal to total as the sign of the end.
    QCOMPARE(progress.calls, (QList<QPair<int, int>>{{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 3}}));

    // Structural lines end in CR LF, while breaks inside a message or a dropped pin stay a bare
    // LF. Dates are month-day-year counted from the start of 2001, so 86400 seconds is 01-02-2001.
    const QString expected = QStringLiteral(
        "Family\r\n"
        " (Ann(+15550001);+15550002;Cat(cat@example.org)) Date: 01-01-2001 00:03:00\r\n"
        "ghost\r\n"
        "\r\n"
        "Family\r\n"
        "From +15550002 (Ann(+15550001);Cat(cat@example.org)) Date: 01-01-2001 00:02:00\r\n"
        "\r\n"
        "\r\n"
        "Family\r\n"
        "To Ann(+15550001);+15550002;Cat(cat@example.org) Date: 01-01-2001 00:01:00\r\n"
        "Look\r\nDropped Pin\nLON: 12.5\nLAT: 7.25\r\n"
        "\r\n"
        "Family\r\n"
        "From Ann(+15550001) (+15550002;Cat(cat@example.org)) Date: 01-01-2001 00:00:00\r\n"
        "Hello\nthere\r\n"
        "\r\n"
        "Dee(+15550004);+15550005\r\n"
        "From Dee(+15550004) (+15550005) Date: 01-02-2001 00:00:02\r\n"
        "pics\r\n[Attachment]: LocalFile_2_0.pdf\r\n"
        "\r\n"
        "Dee(+15550004);+15550005\r\n"
        "To Dee(+15550004);+15550005 Date: 01-02-2001 00:00:01\r\n"
        "Dee kept an audio message with you\r\n"
        "\r\n"
        "Dee(+15550004);+15550005\r\n"
        "From +15550005 (Dee(+15550004)) Date: 01-02-2001 00:00:00\r\n"
        "+15550005 started sharing location with you\r\n"
        "\r\n"
        "Eve(+15550007)\r\n"
        "To Eve(+15550007) Date: 01-01-2001 00:00:00\r\n"
        "hi\r\n"
        "\r\n");
    QCOMPARE(testsupport::readAll(out + QStringLiteral("/sms.txt")), utf16le(expected));
    // Only the PDF is copied. The location attachment is turned into text inside its block and
    // leaves no file.
    QCOMPARE(QDir(out + QStringLiteral("/Attachment")).entryList(QDir::Files),
             QStringList{"LocalFile_2_0.pdf"});
    QCOMPARE(testsupport::readAll(out + QStringLiteral("/Attachment/LocalFile_2_0.pdf")),
             QByteArray("%PDF"));
}

// The ends of the 64-bit range and -1 are ids that code might reserve as a marker for "no handle".
// They have to work like ordinary ids here.
void TestSmsData2Txt::anyHandleIdKeepsItsLines_data()
{
    QTest::addColumn<qint64>("handleId");
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    QTest::newRow("next to smallest") << std::numeric_limits<qint64>::min() + 1;
    QTest::newRow("minus one") << qint64(-1);
    QTest::newRow("largest") << std::numeric_limits<qint64>::max();
}

// Sent and received messages are mixed so that both header forms must find the participant. With a
// single participant no one is left for the brackets, so they are dropped.
void TestSmsData2Txt::anyHandleIdKeepsItsLines()
{
    QFETCH(qint64, handleId);
    MsgSession session;
    addHandle(session, handleId, QStringLiteral("+1"), QStringLiteral("Ann"));
    addMessage(session, handleId, 0, QStringLiteral("a"));
    addMessage(session, handleId, 60, QStringLiteral("b"), true);
    addMessage(session, handleId, 120, QStringLiteral("c"));

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sms.txt"));
    QCOMPARE(SmsData2TXT({&session}, {}).exportSessions(path), 0);
    const QString expected = QStringLiteral(
        "Ann(+1)\r\nFrom Ann(+1) Date: 01-01-2001 00:02:00\r\nc\r\n\r\n"
        "Ann(+1)\r\nTo Ann(+1) Date: 01-01-2001 00:01:00\r\nb\r\n\r\n"
        "Ann(+1)\r\nFrom Ann(+1) Date: 01-01-2001 00:00:00\r\na\r\n\r\n");
    QCOMPARE(testsupport::readAll(path), utf16le(expected));
}

void TestSmsData2Txt::emptyPathTouchesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " \t ";
}

// A blank path must be refused before anything happens: no callback call and no file in the
// working folder, which is moved to an empty one to make a stray file visible.
void TestSmsData2Txt::emptyPathTouchesNothing()
{
    QFETCH(QString, path);
    QTemporaryDir temp;
    QVERIFY(QDir::setCurrent(temp.path()));
    MsgSession session;
    addMessage(session, 1, 0, QStringLiteral("x"));
    const QList<const MsgSession *> sessions{&session};
    SmsData2TXT writer(sessions, {});
    Progress progress;
    writer.setProgressCallback(Progress::record, &progress);
    QCOMPARE(writer.exportSessions(path), -1);
    QVERIFY(progress.calls.isEmpty());
    QVERIFY(QDir(temp.path()).isEmpty());
    // Leaves the temporary folder before it is removed at the end of the function.
    QDir::setCurrent(QStringLiteral(PDEXPORT_BIN_DIR));
}

// The second call, number 1 counted from zero, asks for the stop. It comes after the first session
// and before the second, so the file holds one finished block, blank line included, and the result
// is -2.
void TestSmsData2Txt::stopKeepsBlocksSoFar()
{
    MsgSession first;
    first.name = QStringLiteral("One");
    addMessage(first, 1, 0, QStringLiteral("a"));
    MsgSession second;
    second.name = QStringLiteral("Two");
    addMessage(second, 1, 0, QStringLiteral("b"));

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sms.txt"));
    const QList<const MsgSession *> sessions{&first, &second};
    SmsData2TXT writer(sessions, {});
    Progress progress;
    progress.stopAtCall = 1;
    writer.setProgressCallback(Progress::record, &progress);
    QCOMPARE(writer.exportSessions(path), -2);
    QCOMPARE(progress.calls, (QList<QPair<int, int>>{{2, 0}, {2, 1}}));
    QCOMPARE(testsupport::readAll(path),
             utf16le(QStringLiteral("One\r\n Date: 01-01-2001 00:00:00\r\na\r\n\r\n")));
}

// Even an empty session list must report the full device as -1, so the failure does not depend on
// a message being written.
void TestSmsData2Txt::fullDeviceFails()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const QList<const MsgSession *> sessions;
    SmsData2TXT writer(sessions, {});
    QCOMPARE(writer.exportSessions(QStringLiteral("/dev/full")), -1);
}

QTEST_GUILESS_MAIN(TestSmsData2Txt)
#include "tst_smsdata2txt.moc"
