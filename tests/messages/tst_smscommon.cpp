/*
 * Checks SmsCommon: which messages are visited and in what order, how times, names, notices and
 * failures are told, and how attachments and location cards are handled. Tests on messages build a
 * MsgSession with the msgfixtures helpers, change single fields of the returned item and compare
 * what SmsCommon makes of it. Tests of saveAttachment and readLocation work on real files in a
 * temporary folder. saveAttachment moves a counter through a pointer, so its tests check the
 * counter along with the returned cell text and the folder.
 */
#include "messages/smscommon.h"
#include "msgfixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace msgfixtures;

class TestSmsCommon : public QObject
{
    Q_OBJECT

private slots:
    void visitingOrderRunsBackwardsOverSelected();
    void timeIsShiftedTo2001();
    void timeSpelling_data();
    void timeSpelling();
    void participantLabel_data();
    void participantLabel();
    void notices_data();
    void notices();
    void failureMark_data();
    void failureMark();
    void attachmentClass_data();
    void attachmentClass();
    void saveAttachmentExtension_data();
    void saveAttachmentExtension();
    void saveAttachmentSkipsExistingNames();
    void saveAttachmentWritesBytesAsPng();
    void saveAttachmentMissingSource();
    void readLocation_data();
    void readLocation();
};

void TestSmsCommon::visitingOrderRunsBackwardsOverSelected()
{
    // Of the messages 0 to 4, numbers 1 and 4 are deselected, so walking back from the end gives
    // 3, 2, 0. The result holds positions in session.messages.
    MsgSession session;
    for (int i = 0; i < 5; ++i)
        addMessage(session, 1, i, QString::number(i));
    session.messages[1]->selected = false;
    session.messages[4]->selected = false;
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE(SmsCommon::visitingOrder(&session), (QList<int>{3, 2, 0}));
}

void TestSmsCommon::timeIsShiftedTo2001()
{
    MsgSession session;
    MsgItem *item = addMessage(session, 1, 0, QString());
    // A stored 0 is put into the item as the start of 1970 but means the start of 2001, so the
    // formatter has to add the 978307200 seconds between them.
    QCOMPARE(SmsCommon::formatTime(item), QStringLiteral("01-01-2001 00:00:00"));
    item->date = QDateTime::fromSecsSinceEpoch(86400 + 3661, Qt::UTC);
    // One day and 3661 seconds, which are 1 hour, 1 minute and 1 second. The month is written
    // first, so 01-02 is the second of January.
    QCOMPARE(SmsCommon::formatTime(item), QStringLiteral("01-02-2001 01:01:01"));
    QCOMPARE(SmsCommon::messageTime(item).timeSpec(), Qt::UTC);
}

void TestSmsCommon::timeSpelling_data()
{
    QTest::addColumn<QDateTime>("stored");
    QTest::addColumn<QString>("text");
    // 1.5 seconds before 2001 is 23:59:58.5, and the half second is cut off to 58. Cutting -1.5 to
    // -1 before the shift would give 59.
    QTest::newRow("before the epoch, parts of a second")
        << QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC) << "12-31-2000 23:59:58";
    QTest::newRow("leap day") << QDateTime::fromSecsSinceEpoch(99750896, Qt::UTC)
                              << "02-29-2004 12:34:56";
    QTest::newRow("last second of 9999")
        << QDateTime::fromSecsSinceEpoch(252423993599, Qt::UTC) << "12-31-9999 23:59:59";
    // One second after the row above: the year grows to five digits and is not cut to four.
    QTest::newRow("five-digit year")
        << QDateTime::fromSecsSinceEpoch(252423993600, Qt::UTC) << "01-01-10000 00:00:00";
    // Years below 1000 are padded with zeros to four digits.
    QTest::newRow("three-digit year")
        << QDateTime::fromSecsSinceEpoch(-31588531201, Qt::UTC) << "12-31-0999 23:59:59";
    // The text shows the clock at the date's own offset: a stored 0 at one hour ahead reads 01:00
    // and not midnight.
    QTest::newRow("offset from UTC")
        << QDateTime::fromSecsSinceEpoch(0, Qt::OffsetFromUTC, 3600) << "01-01-2001 01:00:00";
    // 7200 seconds are 02:00 in UTC, and five hours less is 21:00 on the day before.
    QTest::newRow("offset behind UTC, the day before")
        << QDateTime::fromSecsSinceEpoch(7200, Qt::OffsetFromUTC, -5 * 3600) << "12-31-2000 21:00:00";
    QTest::newRow("invalid") << QDateTime() << "";
}

void TestSmsCommon::timeSpelling()
{
    QFETCH(QDateTime, stored);
    QFETCH(QString, text);
    MsgSession session;
    MsgItem *item = addMessage(session, 1, 0, QString());
    // The date is replaced here because addMessage can make only UTC dates of whole seconds, while
    // the rows also need fractions, offsets and an invalid date.
    item->date = stored;
    const QString first = SmsCommon::formatTime(item);
    QCOMPARE(first, text);
    // A text handed out earlier keeps its characters when the next one is made.
    item->date = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    QCOMPARE(SmsCommon::formatTime(item), QStringLiteral("01-01-2001 00:00:00"));
    QCOMPARE(first, text);
}

void TestSmsCommon::participantLabel_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("named") << "+15550001" << "Ann" << "Ann";
    QTest::newRow("no name") << "+15550001" << "" << "+15550001";
    // A name made of blanks alone counts as no name, so the address is used.
    QTest::newRow("only spaces") << "ann@example.org" << "   " << "ann@example.org";
}

void TestSmsCommon::participantLabel()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QString, label);
    MsgSession session;
    const MsgHandle *handle = addHandle(session, 7, address, name);
    QCOMPARE(SmsCommon::participantLabel(handle), label);
    // A null handle is accepted and gives an empty label, so a caller need not test for it first.
    QCOMPARE(SmsCommon::participantLabel(nullptr), QString());
}

void TestSmsCommon::notices_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("stopped");
    QTest::addColumn<int>("fromOther");
    QTest::addColumn<QString>("text");
    QTest::newRow("kept audio") << 5 << 0 << 0 << "Ann kept an audio message with you";
    // For kind 4, stopped picks the verb and fromOther picks who acts. Values other than 0 count
    // as set, which is why the rows use 1, 2 and 3.
    QTest::newRow("other stopped") << 4 << 1 << 2 << "Ann stopped sharing location with you";
    QTest::newRow("user stopped") << 4 << 3 << 0 << "You stopped sharing location with Ann";
    QTest::newRow("other started") << 4 << 0 << 1 << "Ann started sharing location with you";
    QTest::newRow("user started") << 4 << 0 << 0 << "You started sharing location with Ann";
    // Both flags are set and still there is no text: the kind alone decides whether a message is a
    // notice.
    QTest::newRow("ordinary") << 0 << 1 << 1 << "";
}

void TestSmsCommon::notices()
{
    QFETCH(int, kind);
    QFETCH(int, stopped);
    QFETCH(int, fromOther);
    QFETCH(QString, text);
    MsgSession session;
    MsgItem *item = addMessage(session, 1, 0, QString());
    item->kind = kind;
    item->sharingStopped = stopped;
    item->sharingFromOther = fromOther;
    QCOMPARE(SmsCommon::noticeText(item, QStringLiteral("Ann")), text);
    // The two functions must agree: a message is a notice exactly when it has a notice text.
    QCOMPARE(SmsCommon::isNotice(item), !text.isEmpty());
}

void TestSmsCommon::failureMark_data()
{
    QTest::addColumn<int>("fromMe");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("failed");
    QTest::newRow("sent") << 1 << 1 << 0 << false;
    QTest::newRow("not delivered") << 1 << 0 << 0 << true;
    // An error marks the message as failed even though it is flagged as delivered.
    QTest::newRow("error") << 1 << 1 << 1 << true;
    // A received message is not marked, although this one is both undelivered and in error;
    // failure applies to outgoing messages only.
    QTest::newRow("received") << 0 << 0 << 1 << false;
}

void TestSmsCommon::failureMark()
{
    QFETCH(int, fromMe);
    QFETCH(int, delivered);
    QFETCH(int, error);
    QFETCH(bool, failed);
    MsgSession session;
    MsgItem *item = addMessage(session, 1, 0, QString());
    item->isFromMe = fromMe;
    item->delivered = delivered;
    item->error = error;
    QCOMPARE(SmsCommon::isOutgoing(item), fromMe > 0);
    QCOMPARE(SmsCommon::isFailed(item), failed);
}

void TestSmsCommon::attachmentClass_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<int>("expected");
    // Parameters after the type, such as the charset, do not keep it from being plain text.
    QTest::newRow("text") << "text/plain;charset=utf-8" << int(SmsCommon::PlainText);
    QTest::newRow("amr") << "audio/amr" << int(SmsCommon::AmrAudio);
    // This type also begins with text/, but it must come out as a location and not as plain text.
    QTest::newRow("location") << "text/x-vlocation" << int(SmsCommon::Location);
    QTest::newRow("jpeg") << "image/jpeg" << int(SmsCommon::Visual);
    QTest::newRow("video") << "video/quicktime" << int(SmsCommon::Visual);
    // Types are matched as spelled, so a capital letter is enough to make a picture an ordinary
    // file.
    QTest::newRow("case matters") << "Image/JPEG" << int(SmsCommon::OtherFile);
    QTest::newRow("pdf") << "application/pdf" << int(SmsCommon::OtherFile);
}

void TestSmsCommon::attachmentClass()
{
    QFETCH(QString, mimeType);
    QFETCH(int, expected);
    MsgAttachment attachment;
    attachment.mimeType = mimeType;
    QCOMPARE(int(SmsCommon::attachmentClass(&attachment)), expected);
}

void TestSmsCommon::saveAttachmentExtension_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("savedName");
    QTest::newRow("jpg") << "IMG_0001.JPG" << "LocalFile_3_0.JPG";
    QTest::newRow("last dot of the name") << "song.tar.mp3" << "LocalFile_3_0.mp3";
    QTest::newRow("no dot") << "voicememo" << "LocalFile_3_0";
    QTest::newRow("trailing dot") << "voicememo." << "LocalFile_3_0";
    // Ten characters are the longest extension kept. One more, as in the next row, and the file is
    // saved with no extension at all, not with a shortened one.
    QTest::newRow("ten characters") << "a.abcdefghij" << "LocalFile_3_0.abcdefghij";
    QTest::newRow("eleven characters") << "a.abcdefghijk" << "LocalFile_3_0";
    QTest::newRow("not alphanumeric") << "a.p g" << "LocalFile_3_0";
    // Only the last part of the path is searched for a dot, so folder.d does not lend its ending
    // to readme.
    QTest::newRow("dot in the folder only") << "folder.d/readme" << "LocalFile_3_0";
    // Where the backslash is an ordinary name character, the text after the last dot is \evil. The
    // backslash is not alphanumeric, so nothing of it gets into the saved name.
    QTest::newRow("climbing name") << "x.d/..\\..\\evil" << "LocalFile_3_0";
}

void TestSmsCommon::saveAttachmentExtension()
{
    QFETCH(QString, sourceName);
    QFETCH(QString, savedName);
    QTemporaryDir temp;
    const QString source = temp.filePath(QStringLiteral("src/") + sourceName);
    // Some rows name a folder inside src, and writing a file does not create its folders, so they
    // are made first.
    QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
    QVERIFY(testsupport::writeAll(source, "payload"));
    const QString target = temp.filePath(QStringLiteral("Attachment"));
    QVERIFY(QDir().mkpath(target));

    int counter = 0;
    // The empty byte array asks for a copy of the source file. In LocalFile_3_0 the 3 is the
    // number passed here and the 0 is the counter.
    const QString cell = SmsCommon::saveAttachment(source, target, QStringLiteral("LocalFile"), 3,
                                                   &counter, QByteArray());
    QCOMPARE(cell, QStringLiteral("[Attachment]: ") + savedName);
    QCOMPARE(counter, 1);
    // The folder must hold this one file and nothing else; hidden files are listed too, so a stray
    // name beginning with a dot would be noticed.
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{savedName});
    QCOMPARE(testsupport::readAll(target + QLatin1Char('/') + savedName), QByteArray("payload"));
}

void TestSmsCommon::saveAttachmentSkipsExistingNames()
{
    QTemporaryDir temp;
    const QString source = temp.filePath(QStringLiteral("clip.mov"));
    QVERIFY(testsupport::writeAll(source, "new"));
    QVERIFY(testsupport::writeAll(temp.filePath(QStringLiteral("LocalFile_2_0.mov")), "old0"));
    QVERIFY(testsupport::writeAll(temp.filePath(QStringLiteral("LocalFile_2_1.mov")), "old1"));

    int counter = 0;
    // Counter values 0 and 1 are taken by files already there, so the copy gets 2. The first 2 in
    // the name is the number passed in, the second is the counter.
    QCOMPARE(SmsCommon::saveAttachment(source, temp.path(), QStringLiteral("LocalFile"), 2,
                                       &counter, QByteArray()),
             QStringLiteral("[Attachment]: LocalFile_2_2.mov"));
    // The counter ends one past the number used, so the next save does not try the taken names
    // again.
    QCOMPARE(counter, 3);
    QCOMPARE(testsupport::readAll(temp.filePath(QStringLiteral("LocalFile_2_0.mov"))),
             QByteArray("old0"));
    QCOMPARE(testsupport::readAll(temp.filePath(QStringLiteral("LocalFile_2_2.mov"))),
             QByteArray("new"));
}

void TestSmsCommon::saveAttachmentWritesBytesAsPng()
{
    QTemporaryDir temp;
    int counter = 4;
    // Given bytes, the function writes them unchanged and leaves the source path alone, which does
    // not exist here. The name ends in .png whatever the source is called, and the cell text puts
    // it in parentheses.
    QCOMPARE(SmsCommon::saveAttachment(QStringLiteral("/ignored/name.jpg"), temp.path(),
                                       QStringLiteral("Thumbnail"), 0, &counter, "bytes"),
             QStringLiteral("[Attachment]: (Thumbnail_0_4.png)"));
    QCOMPARE(counter, 5);
    QCOMPARE(testsupport::readAll(temp.filePath(QStringLiteral("Thumbnail_0_4.png"))),
             QByteArray("bytes"));
}

void TestSmsCommon::saveAttachmentMissingSource()
{
    QTemporaryDir temp;
    int counter = 0;
    QCOMPARE(SmsCommon::saveAttachment(temp.filePath(QStringLiteral("gone.png")), temp.path(),
                                       QStringLiteral("LocalFile"), 1, &counter, QByteArray()),
             QString());
    // The number is used up even though nothing was saved, so a later attachment gets the next
    // one.
    QCOMPARE(counter, 1);
    QVERIFY(QDir(temp.path()).isEmpty());
}

void TestSmsCommon::readLocation_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fixture") << testsupport::readAll(testsupport::dataPath(
                                    QStringLiteral("messages/location.vcf")))
                             << "Dropped Pin\nLON: 12.5\nLAT: 7.25";
    // The position runs from the first ll= to the next one, which here lies inside sll=. That
    // leaves 2.5&s as the second value. Lines come out in the order of the card, and blanks around
    // the name are trimmed.
    QTest::newRow("second ll= ends the position")
        << QByteArray("item1.URL:http://m.example/?ll=1.5\\,2.5&sll=9\\,9\n  FN:Here  \n")
        << "LON: 1.5\nLAT: 2.5&s\nHere";
    // The two numbers must be parted by a backslash and a comma, as vCard escapes it; with a plain
    // comma the position is left out and the name remains.
    QTest::newRow("no escaped comma") << QByteArray("FN:Pin\nitem1.URL:http://m/?ll=1,2\n")
                                      << "Pin";
    // The position is taken from the item1 address only.
    QTest::newRow("other item") << QByteArray("item2.URL:http://m/?ll=1\\,2\n") << "";
    QTest::newRow("utf8 name") << QByteArray("FN:Caf\xC3\xA9\n") << QStringLiteral("Caf\u00e9");
}

void TestSmsCommon::readLocation()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, expected);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pin.vcf"));
    QVERIFY(testsupport::writeAll(path, card));
    QCOMPARE(SmsCommon::readLocation(path), expected);
    // A file that is not there and, below, a folder in place of a file both give an empty text.
    QCOMPARE(SmsCommon::readLocation(temp.filePath(QStringLiteral("missing.vcf"))), QString());
    QCOMPARE(SmsCommon::readLocation(temp.path()), QString());
}

QTEST_GUILESS_MAIN(TestSmsCommon)
#include "tst_smscommon.moc"
