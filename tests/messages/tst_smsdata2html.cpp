/*
 * Checks the HTML export of messages by writing pages to temporary folders and searching
 * Messages.html and the image folder beside it. One test compares a complete page with a stored
 * sample; the others build a small session and look for the one fragment they are about, such as a
 * title, a bubble, a notice or a media link. The writer fills the image folder with resource
 * pictures when it creates that folder itself, so many tests make it beforehand to stay
 * independent of them. Tests that check copied pictures leave it to the writer.
 */
#include "emoji/emojihelper.h"
#include "frame/smsdataexporter.h"
#include "messages/smsdata2html.h"
#include "smspagefixture.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace msgfixtures;

namespace {

using Calls = QList<QPair<int, int>>;

// The pictures are looked up beside the test program. The path needs the application object, so
// this must be called from within a test and not from a static initialiser.
QString resourcePictures()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/Emoji_files");
}

// Sorts with QStringList::sort, as samplePage does with its expected names, so that the two lists
// can be compared directly whatever order QDir uses.
QStringList folderEntries(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

// Test bodies and their _data tables stand side by side. Each test builds its own sessions and
// folder, while the emoji tables are shared by all of them.
class TestSmsData2Html : public QObject
{
    Q_OBJECT

private slots:
    // Runs once after the last test. Releasing the shared emoji data any earlier would take it
    // from under tests still to come.
    void cleanupTestCase() { EmojiHelper::release(); }

    // Exports the sample phone through the common entry and compares the page with the stored one,
    // then checks that the image folder holds exactly the resource pictures plus those made for
    // this phone.
    void samplePage()
    {
        SamplePhone phone;
        QTemporaryDir dir;
        SMSDataExporter entry(phone.sessions, phone.avatars);
        QCOMPARE(entry.export2(dir.path(), FT_HTML, 0), 0);
        QCOMPARE(QString::fromUtf8(testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"))),
                 QString::fromUtf8(testsupport::readAll(
                     testsupport::dataPath(QStringLiteral("messages/sms_page.html")))));

        const QString image = dir.path() + QStringLiteral("/image/");
        QStringList expected = folderEntries(resourcePictures());
        // These two names guard the comparison below: with an empty or wrong resource folder the
        // lists could agree without proving anything.
        QVERIFY(expected.contains(QStringLiteral("smiles_01_01.png")));
        QVERIFY(expected.contains(QStringLiteral("sms_map.png")));
        // The avatar is named after the address, and the pictures for attachments are numbered
        // through the export. Src_SMS_0 is the large version that belongs to SMS_0.
        expected << QStringLiteral("+15550001.png") << QStringLiteral("SMS_0.png")
                 << QStringLiteral("SMS_1.png") << QStringLiteral("SMS_2.png")
                 << QStringLiteral("SMS_3.png") << QStringLiteral("Src_SMS_0.png");
        expected.sort();
        QCOMPARE(folderEntries(image), expected);

        QCOMPARE(QImage(image + QStringLiteral("+15550001.png")).pixelColor(0, 0), QColor(Qt::red));
        // The large picture keeps its 300 by 150 pixels while the one shown in the bubble is a
        // third of that each way, 100 by 50.
        QCOMPARE(QImage(image + QStringLiteral("Src_SMS_0.png")).size(), QSize(300, 150));
        QCOMPARE(QImage(image + QStringLiteral("SMS_0.png")).size(), QSize(100, 50));
        // Attachments without a picture of their own get an icon. The map icon must be an
        // identical copy, whereas for sound and image just the size is compared.
        QCOMPARE(QImage(image + QStringLiteral("SMS_1.png")).size(),
                 QImage(image + QStringLiteral("sms_audio.png")).size());
        QCOMPARE(testsupport::readAll(image + QStringLiteral("SMS_2.png")),
                 testsupport::readAll(image + QStringLiteral("sms_map.png")));
        QCOMPARE(QImage(image + QStringLiteral("SMS_3.png")).size(),
                 QImage(image + QStringLiteral("sms_image.png")).size());
    }

    // An image folder that already exists is left as it is: resource pictures and avatars are not
    // put back, but the attachment pictures and the page are still there and the page is
    // unchanged.
    void secondExportKeepsTheImageFolder()
    {
        SamplePhone phone;
        QTemporaryDir dir;
        const QString image = dir.path() + QStringLiteral("/image/");
        SmsData2HTML(phone.sessions, phone.avatars).exportSessions(dir.path());
        // The two removed files serve as markers, since filling the folder again would bring them
        // back.
        QVERIFY(QFile::remove(image + QStringLiteral("smiles_01_01.png")));
        QVERIFY(QFile::remove(image + QStringLiteral("+15550001.png")));

        SmsData2HTML(phone.sessions, phone.avatars).exportSessions(dir.path());
        QVERIFY(!QFile::exists(image + QStringLiteral("smiles_01_01.png")));
        QVERIFY(!QFile::exists(image + QStringLiteral("+15550001.png")));
        QVERIFY(QFile::exists(image + QStringLiteral("SMS_3.png")));
        QCOMPARE(testsupport::readAll(dir.path() + QStringLiteral("/Messages.html")),
                 testsupport::readAll(testsupport::dataPath(QStringLiteral("messages/sms_page.html"))));
    }

    // With an empty list nothing is created, not even the output folder, and the result is still 0
    // after a single progress call.
    void noSessions()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/out");
        const QList<const MsgSession *> none;
        Progress progress;
        SmsData2HTML writer(none, {});
        writer.setProgressCallback(&Progress::record, &progress);
        QCOMPARE(writer.exportSessions(path), 0);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 0}}));
    }

    void progressAndStop_data()
    {
        QTest::addColumn<int>("stopAtCall");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("closed");
        // A stopAtCall of -1 matches no call, as they are counted from 0. Three list entries then
        // give four calls: 0, 1 and 2 done, and the closing one with 3.
        QTest::newRow("runs through") << -1 << 0 << 4 << true;
        QTest::newRow("stopped before the second session") << 1 << -2 << 2 << false;
    }

    // Compares a full run with a stopped one, looking at the calls, the result and what is left of
    // the page.
    void progressAndStop()
    {
        QFETCH(int, stopAtCall);
        QFETCH(int, result);
        QFETCH(int, calls);
        QFETCH(bool, closed);
        MsgSession one;
        addHandle(one, 1, QStringLiteral("+1"));
        addMessage(one, 1, 0, QStringLiteral("hello"));
        MsgSession two;
        addMessage(two, 1, 0, QStringLiteral("second"));
        // The null entry writes nothing but still counts as a step, so the numbers run up to 3.
        const QList<const MsgSession *> sessions{&one, nullptr, &two};
        QTemporaryDir dir;
        // A folder already there is not filled: these checks need no resource pictures.
        QDir(dir.path()).mkdir(QStringLiteral("image"));
        Progress progress;
        progress.stopAtCall = stopAtCall;
        SmsData2HTML writer(sessions, {});
        writer.setProgressCallback(&Progress::record, &progress);
        QCOMPARE(writer.exportSessions(dir.path()), result);
        // Both rows share one full sequence. The stopped run must match its first two calls and
        // then make no closing call.
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{3, 0}, {3, 1}, {3, 2}, {3, 3}}).mid(0, calls));
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        QVERIFY(page.contains("hello"));
        // A stopped page keeps the first conversation but has neither the later one nor the
        // closing tags, so it ends as an unfinished document.
        QCOMPARE(page.contains("second"), closed);
        QCOMPARE(page.endsWith("</div></body></html>"), closed);
    }

    void pageThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<Calls>("calls");
        // A folder in the page's place: no page, straight to the final progress call.
        QTest::newRow("cannot be created") << false << Calls{{1, 0}};
        // The file opens and the session is gone through as usual, so the progress calls look like
        // those of a good run. The result of -1 is the one sign of failure.
        QTest::newRow("disk full") << true << Calls{{1, 0}, {1, 1}};
    }

    void pageThatCannotBeWritten()
    {
        QFETCH(bool, diskFull);
        QFETCH(Calls, calls);
        if (diskFull && !QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        MsgSession one;
        addMessage(one, 1, 0, QStringLiteral("hello"));
        const QList<const MsgSession *> sessions{&one};
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("image")));
        const QString page = dir.path() + QStringLiteral("/Messages.html");
        // Sets the obstacle at the page's own path: a link to the full device, which opens but
        // takes no data, or a folder, which cannot be opened for writing.
        QVERIFY(diskFull ? QFile::link(QStringLiteral("/dev/full"), page) : QDir().mkdir(page));
        Progress progress;
        SmsData2HTML writer(sessions, {});
        writer.setProgressCallback(&Progress::record, &progress);
        QCOMPARE(writer.exportSessions(dir.path()), -1);
        QCOMPARE(progress.calls, calls);
    }

    // An empty folder name would put the page and its pictures at the file-system root.
    void emptyPathTouchesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "";
        // White space alone has to be treated like an empty name, not as a folder called by
        // blanks.
        QTest::newRow("blank") << " \t ";
    }

    void emptyPathTouchesNothing()
    {
        QFETCH(QString, path);
        QTemporaryDir temp;
        // Makes an empty folder the current one, so that a page written to a relative path would
        // be noticed there.
        QVERIFY(QDir::setCurrent(temp.path()));
        MsgSession session;
        addMessage(session, 1, 0, QStringLiteral("x"));
        const QList<const MsgSession *> sessions{&session};
        Progress progress;
        SmsData2HTML writer(sessions, {});
        writer.setProgressCallback(&Progress::record, &progress);
        // The root may hold such a page already, so the test asks whether anything changed and not
        // whether the page is absent.
        const bool rootHadPage = QFileInfo::exists(QStringLiteral("/Messages.html"));
        QCOMPARE(writer.exportSessions(path), -1);
        QVERIFY(progress.calls.isEmpty());
        QVERIFY(QDir(temp.path()).isEmpty());
        QCOMPARE(QFileInfo::exists(QStringLiteral("/Messages.html")), rootHadPage);
        // Leaves the temporary folder before it is deleted, so that later tests have a working
        // folder that exists.
        QDir::setCurrent(QStringLiteral(PDEXPORT_BIN_DIR));
    }

    // A null entry among the attachments must neither crash the export nor add a bubble.
    void nullAttachmentIsSkipped()
    {
        MsgSession session;
        MsgItem *item = addMessage(session, 1, 0, QStringLiteral("hi"));
        item->attachments.append(nullptr);
        addAttachment(item, QStringLiteral("text/plain"), QString(), QByteArray("there"));
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("image")));
        QCOMPARE(SmsData2HTML(sessions, {}).exportSessions(dir.path()), 0);
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        // The message text and the text part share one bubble: the text in bold, a line break,
        // then the part. Unlike the CSV cell, the page shows both.
        QCOMPARE(page.count("class=\"mid-c\""), 1);
        QVERIFY(page.contains("break-word\"><span style=\" font-weight:800;\">hi</span><br />there&nbsp;</td>"));
    }

    // A new date line depends on the full second, although the line prints no more than the
    // minute. At 999 ms the second is still 0 and one line serves both messages; at 1000 ms a
    // second line with the same text appears.
    void dateLineBySecond_data()
    {
        QTest::addColumn<int>("laterMilliseconds");
        QTest::addColumn<int>("dateLines");
        QTest::newRow("same second, later milliseconds") << 999 << 1;
        QTest::newRow("next second, same minute") << 1000 << 2;
    }

    void dateLineBySecond()
    {
        QFETCH(int, laterMilliseconds);
        QFETCH(int, dateLines);
        MsgSession session;
        // The date field counts from 1970, yet the page shows 2001, so the shift between the two
        // is added on output. This message is added first but shown last, which is why it gets the
        // later time.
        addMessage(session, 1, 0, QStringLiteral("second"))->date = QDateTime::fromMSecsSinceEpoch(laterMilliseconds, Qt::UTC);
        addMessage(session, 1, 0, QStringLiteral("first"));
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("image")));
        SmsData2HTML(sessions, {}).exportSessions(dir.path());
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        QCOMPARE(page.count("<p>Date: 01/01/2001 00:00</p>"), dateLines);
    }

    void avatarFileStaysInTheImageFolder_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file");
        QTest::newRow("phone number") << QStringLiteral("+1 555-0100") << QStringLiteral("+1 555-0100.png");
        QTest::newRow("e-mail") << QStringLiteral("bob@example.com") << QStringLiteral("bob@example.com.png");
        // The slashes are dropped and the dots stay, so "../../up" becomes "....up" and is a plain
        // file name inside the image folder.
        QTest::newRow("climbing out") << QStringLiteral("../../up@example.com")
                                      << QStringLiteral("....up@example.com.png");
    }

    void avatarFileStaysInTheImageFolder()
    {
        QFETCH(QString, address);
        QFETCH(QString, file);
        MsgSession session;
        addHandle(session, 1, address);
        addMessage(session, 1, 0, QStringLiteral("hi"));
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/a/b");
        // Avatars are looked up by address, so the key must be the same text as the handle's
        // address, before any character is dropped for the file name.
        SmsData2HTML(sessions, {{address, filled(4, 4, Qt::green)}}).exportSessions(path);
        QVERIFY(QFile::exists(path + QStringLiteral("/image/") + file));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/up@example.com.png")));
        const QByteArray page = testsupport::readAll(path + QStringLiteral("/Messages.html"));
        // The page has to use the shortened name as well, or the picture would be on disk but not
        // shown.
        QVERIFY(page.contains(QStringLiteral("<img src=\"image/%1\"></img>").arg(file).toUtf8()));
    }

    // The name stands in an attribute and in the text of the page. Quotes must be replaced along
    // with the angle brackets and the ampersand, since a bare quote would end the title attribute.
    void senderNameEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain") << QStringLiteral("Ann") << QByteArray("Ann");
        QTest::newRow("every special") << QStringLiteral("<A&\"B\">") << QByteArray("&lt;A&amp;&quot;B&quot;&gt;");
        QTest::newRow("special at both ends") << QStringLiteral("&x<") << QByteArray("&amp;x&lt;");
        // Letters outside ASCII are written as UTF-8 bytes and not as entities: the e with two
        // dots is C3 AB.
        QTest::newRow("wide letters") << QStringLiteral("Zo\u00eb &\u4e2d") << QByteArray("Zo\xC3\xAB &amp;\xE4\xB8\xAD");
    }

    void senderNameEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, escaped);
        MsgSession session;
        addHandle(session, 1, QStringLiteral("+15550001"), name);
        addMessage(session, 1, 0, QStringLiteral("hi"));
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        QCOMPARE(SmsData2HTML(sessions, {}).exportSessions(dir.path()), 0);
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        // The escaped name is expected twice, as title and as caption. A sender without an avatar
        // gets the common user-logo.png.
        QVERIFY(page.contains("<div class=\"main-left\"><table><tr><td valign=\"bottom\">\n"
                              "<div class=\"user\" title=\"" + escaped + "\">\n"
                              "<div><img src=\"image/user-logo.png\"></img></div>\n"
                              + escaped + "\n</div></td><td valign=\"bottom\">\n<table class='rm'>"));
    }

    // Escaping, emoji pictures, links and line breaks all work on the same text, so several rows
    // combine them to show that one step does not spoil the result of another.
    void textBubbleEscapedWithPictures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("plain") << QStringLiteral("see you") << QByteArray("see you");
        QTest::newRow("markup") << QStringLiteral("a<b & \"c\">")
                                << QByteArray("a&lt;b &amp; &quot;c&quot;&gt;");
        QTest::newRow("smiley") << QStringLiteral("ok \U0001F604")
                                << QByteArray("ok <img src=\"image/smiles_01_01.png\" />");
        // The path of the picture folder is replaced by "image" wherever it occurs, even when it
        // was typed as ordinary text and not produced for an emoji.
        QTest::newRow("picture folder named")
            << resourcePictures() + QStringLiteral("/a.png") << QByteArray("image/a.png");
        // A "\r\n" counts as one break, so no second <br /> and no stray carriage return may
        // appear.
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree") << QByteArray("one<br />two<br />three");
        QTest::newRow("smiley before a line break")
            << QStringLiteral("\U0001F604\r\nok") << QByteArray("<img src=\"image/smiles_01_01.png\" /><br />ok");
        // The ampersand in the address is escaped in the href and in the visible text alike, and
        // the link ends before the line break.
        QTest::newRow("address between a smiley and a line")
            << QStringLiteral("\U0001F604 http://x.org/?a=1&b=2\nok")
            << QByteArray("<img src=\"image/smiles_01_01.png\" /> <a href=\"http://x.org/?a=1&amp;b=2\" rel=\"noopener\">"
                          "http://x.org/?a=1&amp;b=2</a><br />ok");
        // No link is made from this scheme. The text is shown with its quotes escaped.
        QTest::newRow("javascript stays text")
            << QStringLiteral("javascript:alert(\"x\")") << QByteArray("javascript:alert(&quot;x&quot;)");
    }

    void textBubbleEscapedWithPictures()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, html);
        MsgSession session;
        addHandle(session, 1, QStringLiteral("+15550001"), QStringLiteral("Ann"));
        addMessage(session, 1, 0, text);
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        QCOMPARE(SmsData2HTML(sessions, {}).exportSessions(dir.path()), 0);
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        QVERIFY(page.contains("<span style=\" font-weight:800;\">" + html
                              + "</span><br />&nbsp;</td>"));
    }

    // A received picture whose file name ends in _left is turned round left to right. The same
    // file in a sent message is not, and a folder called left does not count.
    void previewFromFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromMe");
        QTest::addColumn<QColor>("firstPixel");
        QTest::newRow("received, left copy") << QStringLiteral("IMG_0001_left.png") << false << QColor(Qt::blue);
        QTest::newRow("sent, left copy") << QStringLiteral("IMG_0001_left.png") << true << QColor(Qt::red);
        QTest::newRow("received, plain") << QStringLiteral("left/IMG_0001.png") << false << QColor(Qt::red);
    }

    void previewFromFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, fromMe);
        QFETCH(QColor, firstPixel);
        QTemporaryDir dir;
        // Two pixels are enough to tell: red on the left and blue on the right, so a blue first
        // pixel means that the sides were swapped.
        QImage preview = filled(2, 1, Qt::red);
        preview.setPixelColor(1, 0, Qt::blue);
        const QString previewPath = dir.path() + QLatin1Char('/') + name;
        // The last row puts the file in a subfolder, which has to exist before the picture can be
        // saved.
        QDir().mkpath(QFileInfo(previewPath).path());
        // Saved without a suffix Qt knows, so only the list of formats finds it.
        QVERIFY(preview.save(previewPath + QStringLiteral(".data"), "PNG"));
        QVERIFY(QFile::rename(previewPath + QStringLiteral(".data"), previewPath));
        MsgSession session;
        MsgItem *item = addMessage(session, 1, 0, QString(), fromMe);
        addAttachment(item, QStringLiteral("image/jpeg"), QString(), QByteArray(), previewPath);
        const QList<const MsgSession *> sessions{&session};
        const QString out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(out + QStringLiteral("/image"));
        SmsData2HTML(sessions, {}).exportSessions(out);
        QCOMPARE(QImage(out + QStringLiteral("/image/SMS_0.png")).pixelColor(0, 0), firstPixel);
    }

    // A file that is there goes through the media entry: shown as a browser can, linked to
    // the original, or its name, size and why.
    void attachmentsThroughTheMediaEntry_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QString>("cell");       // %1 stands for the link to the original
        QTest::newRow("heic picture") << "photo.heic" << "image/heic" << true
            << "<a href=\"%1\"><img src=\"image/SMS_media_0.jpg\" width=\"64\" height=\"48\" alt=\"photo.heic\" /></a>";
        // A browser can show a JPEG, so the picture and the link both point at the original and no
        // copy is made, unlike the HEIC above.
        QTest::newRow("jpeg shown from the original") << "photo.jpg" << "image/jpeg" << true
            << "<a href=\"%1\"><img src=\"%1\" width=\"64\" height=\"48\" alt=\"photo.jpg\" /></a>";
        QTest::newRow("audio message") << "voice-opus.caf" << "audio/x-caf" << true
            << "break-word\"><audio controls preload=\"metadata\" style=\"width:220px;\" src=\"image/SMS_media_0.m4a\"></audio><br />"
               "<a href=\"%1\">voice-opus.caf</a> (0:02)&nbsp;</td>";
        QTest::newRow("amr") << "voice.amr" << "audio/amr" << true
            << "<audio controls preload=\"metadata\" style=\"width:220px;\" src=\"image/SMS_media_0.m4a\"></audio><br />"
               "<a href=\"%1\">voice.amr</a> (0:01)";
        // The film itself is playable and is used from where it lies; just a poster picture is
        // made. The HEVC film below needs an .mp4 copy as well.
        QTest::newRow("h264 film") << "film-h264.mov" << "video/quicktime" << true
            << "<video controls preload=\"metadata\" poster=\"image/SMS_media_0-poster.jpg\" width=\"96\" "
               "height=\"64\" src=\"%1\"></video><br /><a href=\"%1\">film-h264.mov</a> (0:02)";
        QTest::newRow("hevc film") << "film-hevc.mov" << "video/quicktime" << true
            << "<video controls preload=\"metadata\" poster=\"image/SMS_media_0-poster.jpg\" width=\"96\" "
               "height=\"64\" src=\"image/SMS_media_0.mp4\"></video><br /><a href=\"%1\">film-hevc.mov</a> (0:02)";
        // Input that cannot be read does not fail the export: the bubble gives the link, the size
        // and the reason.
        QTest::newRow("truncated heic") << "truncated.heic" << "image/heic" << true
            << "break-word\"><a href=\"%1\">truncated.heic</a><br />300 B<br /><span class=\"media-problem\">"
               "Not shown: the HEIC file is damaged or cut short";
        QTest::newRow("caf with a broken header") << "broken-header.caf" << "audio/x-caf" << true
            << "<a href=\"%1\">broken-header.caf</a><br />4.5 KB<br /><span class=\"media-problem\">"
               "Not shown: the CAF audio cannot be read: its header is damaged";
        QTest::newRow("mov cut short") << "cut-short.mov" << "video/quicktime" << true
            << "<a href=\"%1\">cut-short.mov</a><br />5.9 KB<br /><span class=\"media-problem\">"
               "Not shown: the QuickTime/MP4 file cannot be read";
        // The bytes decide and not the name: a sound file called .jpg is recognised as sound, gets
        // its playing time and a note, and is not placed in an image tag.
        QTest::newRow("sound under a picture's name") << "song.jpg" << "image/jpeg" << true
            << "<a href=\"%1\">song.jpg</a> (0:02)<br /><span class=\"media-note\">named .jpg, but its bytes are a "
               "CAF audio</span>&nbsp;</td>";
        // With conversion off the picture stays linked, but the bubble explains why it is not
        // shown.
        QTest::newRow("kept as stored") << "photo.heic" << "image/heic" << false
            << "<a href=\"%1\">photo.heic</a><br />540 B<br /><span class=\"media-problem\">Not shown: kept as "
               "stored: a browser cannot show a HEIC picture</span>&nbsp;</td>";
    }
    void attachmentsThroughTheMediaEntry()
    {
        QFETCH(QString, file);
        QFETCH(QString, mimeType);
        QFETCH(bool, convert);
        QFETCH(QString, cell);
        // The path points into the test data, outside the output folder, so the page has to reach
        // it by a relative link.
        const QString original = testsupport::dataPath(QStringLiteral("media/") + file);
        MsgSession session;
        addAttachment(addMessage(session, 1, 0, QString()), mimeType, original);
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        SmsData2HTML writer(sessions, {});
        writer.setConvertMedia(convert);
        QCOMPARE(writer.exportSessions(dir.path()), 0);
        // Builds the link as the page should have it: relative to the output folder and
        // percent-encoded, with slashes left alone so that the path keeps its parts.
        const QString link = QString::fromLatin1(QUrl::toPercentEncoding(QDir(dir.path()).relativeFilePath(original), "/"));
        const QString page = QString::fromUtf8(testsupport::readAll(dir.path() + QStringLiteral("/Messages.html")));
        // One arg call fills every %1 in the cell, so a row may use the link twice. On failure the
        // page is printed from the first received bubble onwards.
        QVERIFY2(page.contains(cell.arg(link)), qPrintable(page.mid(page.indexOf(QLatin1String("<div class=\"main-left\">")))));
        // What the page points at is there.
        for (const QString &name : QDir(dir.path() + QStringLiteral("/image")).entryList({QStringLiteral("SMS_media_*")}))
            QVERIFY(page.contains(QStringLiteral("\"image/") + name + QLatin1Char('"')));
    }

    // When there is no icon to show, the bubble falls back to the path and the size: 1536 bytes
    // are 1.5 KB. No picture file may be written for it either.
    void missingIconShowsPathAndSize()
    {
        MsgSession session;
        MsgItem *item = addMessage(session, 1, 0, QString());
        addAttachment(item, QStringLiteral("video/quicktime"), QStringLiteral("/data/clip.mov"),
                      QByteArray(1536, 'x'));
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        // An image folder already there is not filled, so the icons are missing.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("image")));
        SmsData2HTML(sessions, {}).exportSessions(dir.path());
        QVERIFY(testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"))
                    .contains("break-word\">/data/clip.mov<br />1.5 KB&nbsp;</td>"));
        QVERIFY(folderEntries(dir.path() + QStringLiteral("/image")).isEmpty());
    }

    void textBubble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("emoji in the message text")
            << QStringLiteral("Yes \U0001F604 <b>") << QByteArray()
            << QByteArray("<span style=\" font-weight:800;\">Yes <img src=\"image/smiles_01_01.png\" /> "
                          "&lt;b&gt;</span><br />&nbsp;</td>");
        // A flag is two code points, here the letters J and P, and must become one picture. A text
        // part also goes without the bold span that surrounds the message text.
        QTest::newRow("flag in a text part")
            << QString() << QStringLiteral("\U0001F1EF\U0001F1F5!").toUtf8()
            << QByteArray("break-word\"><img src=\"image/cars_06_05.png\" />!&nbsp;</td>");
    }

    void textBubble()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, cell);
        MsgSession session;
        MsgItem *item = addMessage(session, 1, 0, text);
        // Rows without a body test the message text alone, so they get no attachment.
        if (!body.isEmpty())
            addAttachment(item, QStringLiteral("text/plain"), QString(), body);
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        // A folder already there is not filled: these checks need no resource pictures.
        QDir(dir.path()).mkdir(QStringLiteral("image"));
        SmsData2HTML(sessions, {}).exportSessions(dir.path());
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        QVERIFY2(page.contains(cell), page.constData());
    }

    // The group name is used with outer blanks removed and markup escaped. Without it the
    // participants are listed, by name or, lacking one, by address.
    void pageTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("group title") << QStringLiteral(" Trip <2> ") << 1 << QByteArray("<title>Trip &lt;2&gt;</title>");
        QTest::newRow("participants") << QString() << 1 << QByteArray("<title>Ann, +15550002</title>");
        QTest::newRow("several conversations") << QStringLiteral("Trip") << 2 << QByteArray("<title>Messages</title>");
    }

    // A page of one conversation is titled by its name, else by its participants.
    void pageTitle()
    {
        QFETCH(QString, name);
        QFETCH(int, sessions);
        QFETCH(QByteArray, title);
        MsgSession first;
        first.name = name;
        addHandle(first, 1, QStringLiteral("+15550001"), QStringLiteral("Ann"));
        addHandle(first, 2, QStringLiteral("+15550002"));
        addMessage(first, 1, 0, QStringLiteral("hi"));
        MsgSession second;
        // The null entry must not count as a conversation: the list has two entries in the first
        // two rows, and the page still gets the title of its one session.
        QList<const MsgSession *> list{&first, nullptr};
        if (sessions == 2)
            list.append(&second);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("image"));
        QCOMPARE(SmsData2HTML(list, {}).exportSessions(dir.path()), 0);
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        QVERIFY2(page.contains(title), page.left(400).constData());
        // The heading in the page stays the same whatever the title is.
        QVERIFY(page.contains("<h1>Messages</h1>"));
    }

    // A text of nothing but the placeholder gives no text bubble, just the picture. Mixed with
    // words, the placeholder is taken out and the rest stays, including the blank in "see ".
    void placeholderTextIsNotABubble()
    {
        MsgSession session;
        MsgItem *item = addMessage(session, 1, 0, QString(QChar(0xFFFC)), true);
        addAttachment(item, QStringLiteral("image/png"), QString(), pngBytes(filled(10, 10, Qt::red)));
        addMessage(session, 1, 0, QStringLiteral("see ") + QChar(0xFFFC));
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        // A folder already there is not filled: these checks need no resource pictures.
        QDir(dir.path()).mkdir(QStringLiteral("image"));
        SmsData2HTML(sessions, {}).exportSessions(dir.path());
        const QByteArray page = testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"));
        // Two messages but one text bubble, which belongs to the second message added.
        QCOMPARE(page.count("class=\"mid-c\""), 1);
        QVERIFY(page.contains("font-weight:800;\">see </span>"));
        QVERIFY(page.contains("<img src=\"image/SMS_0.png\" />"));
        QVERIFY(!page.contains(QString(QChar(0xFFFC)).toUtf8()));
    }

    void noticeNamesTheOtherSide_data()
    {
        QTest::addColumn<bool>("fromMe");
        QTest::addColumn<int>("stopped");
        QTest::addColumn<int>("fromOther");
        // The casts in the rows are needed because a value must have exactly the type of its
        // column, and a plain 1 is an int.
        QTest::addColumn<qint64>("handleId");
        QTest::addColumn<QString>("notice");
        // The direction decides who is named first: "Ann ... with you" for a received notice, "You
        // ... with Ann" for a sent one. The stopped column chooses between "stopped" and
        // "started".
        QTest::newRow("received") << false << 1 << 1 << qint64(1)
                                  << QStringLiteral("Ann stopped sharing location with you");
        QTest::newRow("sent") << true << 0 << 0 << qint64(1)
                              << QStringLiteral("You started sharing location with Ann");
        // The id 0 belongs to no participant and yields "Me", while an id that is merely not in
        // the session, as in the next row, yields "Unknow", spelled as the page writes it.
        QTest::newRow("sent, no participant") << true << 1 << 0 << qint64(0)
                                              << QStringLiteral("You stopped sharing location with Me");
        QTest::newRow("received, unknown") << false << 0 << 1 << qint64(7)
                                           << QStringLiteral("Unknow started sharing location with you");
    }

    void noticeNamesTheOtherSide()
    {
        QFETCH(bool, fromMe);
        QFETCH(int, stopped);
        QFETCH(int, fromOther);
        QFETCH(qint64, handleId);
        QFETCH(QString, notice);
        MsgSession session;
        addHandle(session, 1, QStringLiteral("+1555"), QStringLiteral("Ann"));
        MsgItem *item = addMessage(session, handleId, 0, QString(), fromMe);
        item->kind = MsgItem::LocationSharing;
        item->sharingStopped = stopped;
        item->sharingFromOther = fromOther;
        const QList<const MsgSession *> sessions{&session};
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("image")));
        SmsData2HTML(sessions, {}).exportSessions(dir.path());
        QVERIFY(testsupport::readAll(dir.path() + QStringLiteral("/Messages.html"))
                    .contains(QStringLiteral("<p>%1</p></div>").arg(notice).toUtf8()));
    }

    // The unit changes at 1000 but the division is by 1024, so 1000 bytes read 0.98 KB. Results
    // have two significant digits, which turns 150000 bytes, about 146 KB, into "1.5e+02 KB".
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("999") << qint64(999) << QStringLiteral("999 B");
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("0.98 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("150000") << qint64(150000) << QStringLiteral("1.5e+02 KB");
        QTest::newRow("1.5 MB") << qint64(1536 * 1024) << QStringLiteral("1.5 MB");
        // The first factor is already 64 bits wide, so the product is too; as plain int it would
        // overflow.
        QTest::newRow("3 GB") << qint64(3) * 1024 * 1024 * 1024 << QStringLiteral("3 GB");
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SmsData2HTML::sizeText(bytes), text);
    }
};

// Creates the application object whose folder resourcePictures asks for, without needing a
// display.
QTEST_GUILESS_MAIN(TestSmsData2Html)
#include "tst_smsdata2html.moc"
