// Chat HTML pages: style sheet, page images, chat blocks and message bubbles.

#include "output/chtmlexporter.h"
#include "support/chatfixtures.h"
#include "support/memorytarget.h"
#include "support/testsupport.h"
#include "translate/cwhatsapp2htmltranslate.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using testsupport::ChatMessage;
using testsupport::makeChat;
using testsupport::MemoryTarget;

// Lets ChatMessage travel through QTest::addColumn and QFETCH, which keep values by meta type. It
// has to stand at global scope, before the first such use.
Q_DECLARE_METATYPE(ChatMessage)

namespace {

// The line of dashes that stands on both sides of the word "Chats" under a chat's heading.
const QString RULE(48, QLatin1Char('-'));

// The user cell and the bubble cell of a message, written out piece by piece.
QString userCell(const QString &name, const QString &picture)
{
    // The name goes in twice, as the title attribute and as visible text, and it is inserted as
    // given. A test with markup in the name must therefore pass it already escaped, as
    // markupInNamesIsText does.
    return QStringLiteral("<td valign=\"bottom\">\n<div class=\"user\" title=\"") + name
        + QStringLiteral("\">\n<div><img src=\"image/") + picture
        + QStringLiteral("\"></img></div>\n") + name + QStringLiteral("\n</div></td>");
}

// Stops inside the top right cell on purpose: for a received message of a deleted chat the deleted
// icon goes there, before BUBBLE_MIDDLE_OPEN closes the cell.
const QString BUBBLE_OPEN = QStringLiteral(
    "<td valign=\"bottom\">\n<table class='rm'>\n<tbody><tr>\n<td>\n"
    "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"msg-box\">\n"
    "<tr><td class=\"top-l\"></td><td class=\"top-c\"></td><td class=\"top-r\">\n");
// Closes the top row and starts the middle one. The mid-c cell with the message content comes
// right after it.
const QString BUBBLE_MIDDLE_OPEN = QStringLiteral("</td></tr>\n<tr><td class=\"mid-l\"></td>\n");
// Ends the inner table and the cell around it. What follows is a sibling cell in the outer row,
// either empty or holding the exclamation mark.
const QString BUBBLE_MIDDLE_CLOSE = QStringLiteral(
    "\n<td class=\"mid-r\"></td></tr>\n"
    "<tr><td class=\"bot-l\"></td><td class=\"bot-c\"></td><td class=\"bot-r\"></td></tr></table>\n"
    "</td>\n");
// Closes the outer row and table. For received messages a like cell may come just before it.
const QString BUBBLE_CLOSE = QStringLiteral("\n</tr></tbody>\n</table>\n</td>");

// Wraps the expected messages in the heading of the chat that translateOne builds, so the two must
// keep the same name, contact and phone.
QString chatBlock(const QString &body)
{
    return QStringLiteral("<div class=\"main\"><h2>Chat: Family&nbsp;&nbsp;Name: Ann&nbsp;&nbsp;"
                          "Phone: 1</h2>")
        + RULE + QStringLiteral("Chats") + RULE + body + QStringLiteral("</div>");
}

// The line expected above a message that keeps the fixture's default date. Tests that compare a
// whole block rely on that default.
const QString DATE = QStringLiteral("<p>Date: 2026-01-31 09:30</p>");

// Exports one chat and returns its block. Passing a target lets a test look at the stored pictures
// afterwards; otherwise a local one is used and dropped. On failure the text "failed" comes back,
// which matches no expected block, so the calling test reports it.
QString translateOne(const QList<ChatMessage> &messages, int flags = 0,
                     const QString &picture = QString(), MemoryTarget *target = nullptr)
{
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("Family"), QStringLiteral("Ann"), QStringLiteral("1"),
                          messages, flags, picture));
    MemoryTarget own;
    MemoryTarget *out = target ? target : &own;
    CWhatsapp2HtmlTranslate translator(&data);
    if (!translator.translate(out, QStringLiteral("Me's Chats"), 1, true))
        return QStringLiteral("failed");
    // The page top and the closing of the wrap are tested on their own.
    return out->writes.value(1);
}

} // namespace

// Tests run on generated pictures in a temporary folder shared by the whole class. Most compare
// with hand-written pieces of HTML through MemoryTarget; the last ones export real pages to look
// at file names and at what a second export leaves alone.
class TestWhatsappHtml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void styleSheet();
    void pageImagesAndTop();
    void bubbles_data();
    void bubbles();
    void groupEventAndEmptyMessage();
    void pictureAndIcons();
    void imageNumberingSharedByAvatarsAndPictures();
    void roundAvatar_data();
    void roundAvatar();
    void avatarFallback_data();
    void avatarFallback();
    void markupInNamesIsText();
    void linesAndLinks();
    void wholePage();
    void secondExportKeepsFirstPictures_data();
    void secondExportKeepsFirstPictures();
    void secondExportKeepsFirstMedia();

private:
    // Removed with its content when the test object goes away, so the two paths below are valid
    // only during the run.
    QTemporaryDir m_dir;
    QString m_avatar;
    QString m_photo;
};

// Qt Test runs this before the other slots, and if a check here fails, the remaining tests are not
// run. They can therefore rely on both picture files being there.
void TestWhatsappHtml::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_avatar = m_dir.filePath(QStringLiteral("avatar.png"));
    // Wider than high, so that making it a round avatar has to deal with a picture that is not
    // square.
    QImage avatar(120, 80, QImage::Format_RGB32);
    avatar.fill(Qt::darkGreen);
    QVERIFY(avatar.save(m_avatar));
    m_photo = m_dir.filePath(QStringLiteral("photo.jpg"));
    // Twice the 250 pixels a bubble shows, which gives round numbers for the scaled size: 250 x
    // 150.
    QImage photo(500, 300, QImage::Format_RGB32);
    photo.fill(Qt::yellow);
    QVERIFY(photo.save(m_photo));
}

void TestWhatsappHtml::styleSheet()
{
    PRData data(PRData::Chats);
    QCOMPARE(CWhatsapp2HtmlTranslate(&data).smsStyle().toUtf8(),
             testsupport::readAll(testsupport::dataPath(QStringLiteral("translate/chat-style.html"))));
}

void TestWhatsappHtml::pageImagesAndTop()
{
    PRData data(PRData::Chats);
    // A chat with neither contact, phone nor messages, to see what is written even when there is
    // nothing to tell.
    data.addItem(makeChat(QStringLiteral("Family"), QString(), QString(), {}));
    MemoryTarget target;
    CWhatsapp2HtmlTranslate translator(&data);
    QVERIFY(translator.translate(&target, QStringLiteral("<Me>'s Chats"), 1, true));
    // The copies are compared by position, so a picture added to the translator has to be added
    // here at the same place. They are copied although this chat has no message that would use
    // them.
    const QStringList names = {
        "message-top-l.png", "message-top-c.png", "message-top-r.png", "message-middle-l.png",
        "message-bg.png", "message-middle-r.png", "message-bot-l.png", "message-bot-c.png",
        "message-bot-r.png", "rmessage-top-l.png", "rmessage-top-c.png", "rmessage-top-r.png",
        "rmessage-middle-l.png", "rmessage-bg.png", "rmessage-middle-r.png", "rmessage-bot-l.png",
        "rmessage-bot-c.png", "rmessage-bot-r.png", "exclamation.png", "del_msg_recv.png",
        "del_msg_send.png", "broadcast.png", "msglike.png", "msgnolike.png", "user-logo.png",
        "audio.png", "video.png", "vcard.png", "location.png", "picture.png", "document.png"};
    // Checked before the loop, since at(i) below would go out of range if fewer copies had been
    // made.
    QCOMPARE(target.copies.size(), names.size());
    // The pictures are taken from a Resource folder next to the running program, so the test needs
    // that folder beside its own executable.
    const QString resources = QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resource/Emoji_files/");
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(target.copies.at(i).second, names.at(i));
        QCOMPARE(target.copies.at(i).first, resources + names.at(i));
        // Every picture the page refers to is shipped.
        QVERIFY2(!QImage(target.copies.at(i).first).isNull(), qPrintable(names.at(i)));
    }
    // One write for the page top, one for the single chat and one for the closing of the wrap.
    // Other tests count on this layout when they read the chat from index 1.
    QCOMPARE(target.writes.size(), 3);
    QCOMPARE(target.writes.at(0),
             QStringLiteral("<div id=\"wrap\"><div id=\"top\"><h1>&lt;Me&gt;'s Chats</h1></div>"));
    // A chat without messages still gets its heading and separator.
    QCOMPARE(target.writes.at(1),
             QStringLiteral("<div class=\"main\"><h2>Chat: Family&nbsp;&nbsp;Name: &nbsp;&nbsp;"
                            "Phone: </h2>")
                 + RULE + QStringLiteral("Chats") + RULE + QStringLiteral("</div>"));
    QCOMPARE(target.writes.at(2), QStringLiteral("</div>"));
}

void TestWhatsappHtml::bubbles_data()
{
    QTest::addColumn<ChatMessage>("message");
    // Columns are typed, so the flag values in the rows below are cast to int to match.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    // A fresh message counts as a received text. The tests set just the fields that matter to
    // them.
    ChatMessage received;
    received.content = QStringLiteral("hi & bye");
    received.member = QStringLiteral("Bob");
    QTest::newRow("received from member")
        << received << 0
        << DATE + QStringLiteral("<div class=\"main-left\"><table><tr>")
               + userCell(QStringLiteral("Bob"), QStringLiteral("user-logo.png"))
               + BUBBLE_OPEN + BUBBLE_MIDDLE_OPEN
               + QStringLiteral("<td class=\"mid-c\">hi &amp; bye&nbsp;</td>")
               + BUBBLE_MIDDLE_CLOSE + QStringLiteral("<td></td>") + BUBBLE_CLOSE
               + QStringLiteral("</table></tr></div>");

    // No member: the chat's name stands in; a like without count shows the empty heart.
    ChatMessage liked = received;
    liked.member.clear();
    // The like type stays at its default, and with that the picture is msgnolike.png with no
    // number below it.
    liked.drawLike = true;
    QTest::newRow("received, deleted chat, like")
        << liked << int(PRAbstractItem::Deleted)
        << DATE + QStringLiteral("<div class=\"main-left\"><table><tr>")
               + userCell(QStringLiteral("Family"), QStringLiteral("user-logo.png"))
               + BUBBLE_OPEN
               + QStringLiteral("<img src='image/del_msg_recv.png' style='top:3px;left:0px; position:relative;' />\n")
               + BUBBLE_MIDDLE_OPEN
               + QStringLiteral("<td class=\"mid-c\">hi &amp; bye&nbsp;</td>")
               + BUBBLE_MIDDLE_CLOSE + QStringLiteral("<td></td>\n")
               + QStringLiteral("<td align=\"center\"><img src=\"image/msgnolike.png\" /></td>")
               + BUBBLE_CLOSE + QStringLiteral("</table></tr></div>");

    // Own, not delivered, liked twice: like cell first, the exclamation after the bubble.
    ChatMessage failed;
    failed.content = QStringLiteral("lost");
    // An own message goes into main-right and its user cell comes after the bubble instead of
    // before it. The name shown is always "Me", so the member set below must not appear.
    failed.fromMe = true;
    // Fills the cell after the bubble with the exclamation mark; in the other rows that cell stays
    // empty.
    failed.sentDone = false;
    failed.member = QStringLiteral("ignored");
    failed.drawLike = true;
    // Type 1 with a count of 2 selects msglike.png and prints the 2 under it.
    failed.likeType = 1;
    failed.likeCount = 2;
    QTest::newRow("own, failed, liked")
        << failed << 0
        << DATE + QStringLiteral("<div class=\"main-right\"><table><tr>")
               + QStringLiteral("<td align=\"center\"><img src=\"image/msglike.png\" />"
                                "<br /><font color=\"#000000\">2</font></td>")
               + BUBBLE_OPEN + BUBBLE_MIDDLE_OPEN
               + QStringLiteral("<td class=\"mid-c\">lost&nbsp;</td>") + BUBBLE_MIDDLE_CLOSE
               + QStringLiteral("<td><img src=\"image/exclamation.png\" /></td>") + BUBBLE_CLOSE
               + userCell(QStringLiteral("Me"), QStringLiteral("user-logo.png"))
               + QStringLiteral("</table></tr></div>");

    ChatMessage broadcast;
    broadcast.content = QStringLiteral("all");
    broadcast.fromMe = true;
    broadcast.broadcast = true;
    // Shared by both broadcast rows, which differ only in the icons placed before the table.
    const QString ownBubble = BUBBLE_OPEN + BUBBLE_MIDDLE_OPEN
        + QStringLiteral("<td class=\"mid-c\">all&nbsp;</td>") + BUBBLE_MIDDLE_CLOSE
        + QStringLiteral("<td></td>") + BUBBLE_CLOSE
        + userCell(QStringLiteral("Me"), QStringLiteral("user-logo.png"))
        + QStringLiteral("</table></tr></div>");
    QTest::newRow("own broadcast")
        << broadcast << 0
        << DATE + QStringLiteral("<div class=\"main-right\">"
                                 "<img src='image/broadcast.png' style='top:20px;left:5px; position:relative;' />"
                                 "<table><tr>")
               + ownBubble;
    // For an own message the deleted icon stands before the table rather than in the bubble's top
    // right cell. It takes the place 5 pixels from the left, and the broadcast icon moves on to
    // 10.
    QTest::newRow("own broadcast, deleted chat")
        << broadcast << int(PRAbstractItem::Deleted)
        << DATE + QStringLiteral("<div class=\"main-right\">"
                                 "<img src='image/del_msg_send.png' style='top:20px;left:5px; position:relative;' />"
                                 "<img src='image/broadcast.png' style='top:20px;left:10px; position:relative;' />"
                                 "<table><tr>")
               + ownBubble;
}

void TestWhatsappHtml::bubbles()
{
    QFETCH(ChatMessage, message);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    QCOMPARE(translateOne({message}, flags), chatBlock(expected));
}

void TestWhatsappHtml::groupEventAndEmptyMessage()
{
    // A group event becomes a plain escaped paragraph under its date, without bubble or user cell.
    ChatMessage event;
    event.type = MsgGroupEvent;
    event.content = QStringLiteral("Ann added <Bob>");
    // A message with nothing in it still leaves its date line, but no bubble.
    ChatMessage empty;
    ChatMessage unchecked;
    unchecked.content = QStringLiteral("skipped");
    // In a partly marked chat an unchecked message vanishes altogether, including its date. That
    // is why the expected block holds two dates for three messages.
    unchecked.checked = false;
    QCOMPARE(translateOne({event, empty, unchecked}, PRAbstractItem::PartlyMarked),
             chatBlock(DATE + QStringLiteral("<p>Ann added &lt;Bob&gt;</p>") + DATE));
}

void TestWhatsappHtml::pictureAndIcons()
{
    ChatMessage photo;
    photo.type = MsgPicture;
    photo.media = m_photo;
    photo.content = QStringLiteral("view");
    ChatMessage audio;
    audio.type = MsgAudio;
    // The recording does not exist, and the bubble then falls back to the audio icon without a
    // link. The empty caption still gets its &nbsp;.
    audio.media = QStringLiteral("/nonexistent/voice.opus");
    MemoryTarget target;
    // The target is passed in because the stored picture has to be examined as well as the block.
    const QString block = translateOne({photo, audio}, 0, QString(), &target);
    const QString pictureMiddle = QStringLiteral(
        "<td class=\"mid-c\"><table><tr><td><img src=\"image/0.png\" /></td>"
        "<td>view&nbsp;</td></tr></table></td>");
    const QString audioMiddle = QStringLiteral(
        "<td class=\"mid-c\"><table><tr><td><img src=\"image/audio.png\" /></td>"
        "<td>&nbsp;</td></tr></table></td>");
    QVERIFY(block.contains(pictureMiddle));
    QVERIFY(block.contains(audioMiddle));
    // The chat has no avatar, so the photo gets number 0. The audio message stores nothing.
    QCOMPARE(target.files.keys(), QStringList{QStringLiteral("0.png")});
    QImage stored;
    QVERIFY(stored.loadFromData(target.files.value(QStringLiteral("0.png")), "PNG"));
    // The 500 x 300 photo is halved to fit 250 pixels and keeps its proportions. It was a JPEG and
    // is stored as a PNG.
    QCOMPARE(stored.size(), QSize(250, 150));
}

// One counter runs through the whole page. Chat A's avatar is 0, chat B's avatar is 1 although it
// comes from the same file, and B's photo is 2. If avatars and photos were counted apart, one
// would overwrite the other.
void TestWhatsappHtml::imageNumberingSharedByAvatarsAndPictures()
{
    ChatMessage photo;
    photo.type = MsgPicture;
    photo.media = m_photo;
    ChatMessage text;
    text.content = QStringLiteral("x");
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("A"), QString(), QString(), {text}, 0, m_avatar));
    data.addItem(makeChat(QStringLiteral("B"), QString(), QString(), {photo}, 0, m_avatar));
    MemoryTarget target;
    QVERIFY(CWhatsapp2HtmlTranslate(&data).translate(&target, QString(), 2, true));
    QCOMPARE(target.files.keys(), (QStringList{QStringLiteral("0.png"), QStringLiteral("1.png"),
                                               QStringLiteral("2.png")}));
    // Each chat is one write, so index 1 is chat A and index 2 is chat B.
    QVERIFY(target.writes.at(1).contains(QStringLiteral("<img src=\"image/0.png\"></img>")));
    QVERIFY(target.writes.at(2).contains(QStringLiteral("<img src=\"image/1.png\"></img>")));
    QVERIFY(target.writes.at(2).contains(QStringLiteral("<img src=\"image/2.png\" />")));

    // The avatar is a white 50 x 50 square holding a round picture.
    QImage avatar;
    QVERIFY(avatar.loadFromData(target.files.value(QStringLiteral("0.png")), "PNG"));
    QCOMPARE(avatar.size(), QSize(50, 50));
    // The corner lies outside the circle and must show the white ground, while the centre shows
    // the picture.
    QCOMPARE(QColor(avatar.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(avatar.pixel(25, 25)), QColor(Qt::darkGreen));
}

void TestWhatsappHtml::roundAvatar_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("paletted");
    QTest::newRow("larger") << QSize(120, 80) << false;
    // A small picture is stretched to the whole circle rather than showing a cut-off quarter.
    QTest::newRow("smaller") << QSize(20, 20) << false;
    // QPainter cannot draw onto an Indexed8 image, so a picture with a palette has to be drawn
    // onto a canvas of another format to become an avatar.
    QTest::newRow("paletted") << QSize(64, 64) << true;
}

void TestWhatsappHtml::roundAvatar()
{
    QFETCH(QSize, size);
    QFETCH(bool, paletted);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    if (paletted)
        picture = picture.convertToFormat(QImage::Format_Indexed8);
    // The rows reuse one file name; each overwrites the picture before exporting it.
    const QString path = m_dir.filePath(QStringLiteral("round.png"));
    QVERIFY(picture.save(path));
    ChatMessage text;
    text.content = QStringLiteral("x");
    MemoryTarget target;
    // The returned block is not needed. If the export failed there would be no 0.png, and loading
    // it below would fail.
    translateOne({text}, 0, path, &target);
    QImage avatar;
    QVERIFY(avatar.loadFromData(target.files.value(QStringLiteral("0.png")), "PNG"));
    QCOMPARE(avatar.size(), QSize(50, 50));
    // The circle has its centre near (25, 25) and a radius of 25. Pixel (1, 1) is about 34 away
    // and (48, 48) about 33, so both are white.
    QCOMPARE(QColor(avatar.pixel(1, 1)), QColor(Qt::white));
    QCOMPARE(QColor(avatar.pixel(48, 48)), QColor(Qt::white));
    QCOMPARE(QColor(avatar.pixel(25, 25)), QColor(0, 0, 255));
    // At 23 and 22 pixels from the centre, this point and the next lie just inside the circle. A
    // 20 x 20 picture that was not stretched would reach none of the three blue points.
    QCOMPARE(QColor(avatar.pixel(25, 2)), QColor(0, 0, 255));
    QCOMPARE(QColor(avatar.pixel(47, 25)), QColor(0, 0, 255));
}

void TestWhatsappHtml::avatarFallback_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("no picture") << QString();
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/avatar.png");
    // Unlike the row above, this path exists and can be opened but holds no picture, so checking
    // for existence alone would not be enough.
    QTest::newRow("not an image") << QStringLiteral(PDEXPORT_SOURCE_DIR "/CMakeLists.txt");
    QTest::newRow("a folder") << QStringLiteral(PDEXPORT_SOURCE_DIR);
}

void TestWhatsappHtml::avatarFallback()
{
    QFETCH(QString, picture);
    ChatMessage text;
    text.content = QStringLiteral("x");
    MemoryTarget target;
    const QString block = translateOne({text}, 0, picture, &target);
    QVERIFY(block.contains(QStringLiteral("<img src=\"image/user-logo.png\"></img>")));
    // A rejected avatar must not leave a file behind; the page uses the shared user-logo.png.
    QVERIFY(target.files.isEmpty());
}

void TestWhatsappHtml::markupInNamesIsText()
{
    // Each field carries markup of its own, so a failure shows which field was not escaped.
    ChatMessage text;
    text.content = QStringLiteral("<i>hi</i>");
    text.member = QStringLiteral("<b>x</b>");
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("<s>chat</s>"), QStringLiteral("\"Ann\""),
                          QStringLiteral("<u>1</u>"), {text}));
    MemoryTarget target;
    QVERIFY(CWhatsapp2HtmlTranslate(&data).translate(&target, QString(), 1, true));
    const QString block = target.writes.at(1);
    QVERIFY(block.contains(QStringLiteral(
        "<h2>Chat: &lt;s&gt;chat&lt;/s&gt;&nbsp;&nbsp;Name: &quot;Ann&quot;&nbsp;&nbsp;"
        "Phone: &lt;u&gt;1&lt;/u&gt;</h2>")));
    QVERIFY(block.contains(userCell(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"),
                                    QStringLiteral("user-logo.png"))));
    QVERIFY(block.contains(QStringLiteral("&lt;i&gt;hi&lt;/i&gt;&nbsp;")));
    // The checks above prove that an escaped form is present. This one proves that no raw form is
    // left elsewhere in the block, and the tag is the failure message.
    for (const char *tag : {"<b>", "<i>", "<s>", "<u>", "\"Ann\""})
        QVERIFY2(!block.contains(QLatin1String(tag)), tag);
}

// A chat line keeps its line breaks; its web addresses are links, a script address is text.
void TestWhatsappHtml::linesAndLinks()
{
    // Three cases in one text: \n and \r\n each give a single <br />, the full stop after the
    // address stays outside the link, and the ampersand is escaped in the href as well as in the
    // visible text.
    ChatMessage text;
    text.content = QStringLiteral("look\nhttps://example.org/a?x=1&y=2.\r\njavascript:alert(1)");
    const QString block = translateOne({text});
    QVERIFY2(block.contains(QStringLiteral(
        "<td class=\"mid-c\">look<br /><a href=\"https://example.org/a?x=1&amp;y=2\" rel=\"noopener\">"
        "https://example.org/a?x=1&amp;y=2</a>.<br />javascript:alert(1)&nbsp;</td>")), qPrintable(block));
}

void TestWhatsappHtml::wholePage()
{
    ChatMessage received;
    received.content = QStringLiteral("Hi!");
    ChatMessage sent;
    sent.content = QStringLiteral("Hello");
    sent.fromMe = true;
    // A minute later than the default date of the first message, so the two date lines of the page
    // differ.
    sent.date = QDateTime(QDate(2026, 1, 31), QTime(9, 31));
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("Ann"), QStringLiteral("Ann Lee"),
                          QStringLiteral("+15550100"), {received, sent}));
    QTemporaryDir dir;
    CHtmlExporter target;
    CWhatsapp2HtmlTranslate translator(&data);
    target.setStyle(translator.smsStyle());
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Chats"), 1, true));
    QVERIFY(target.finish(true));
    const QByteArray expected =
        testsupport::readAll(testsupport::dataPath(QStringLiteral("translate/chat-page.html")));
    // Without this, an empty expected page would match an empty exported one and the test would
    // prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("Chats/Me's Chats.html"))), expected);
    // The page images must arrive as files beside the page, which the comparison of the HTML
    // cannot show.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Chats/image/message-top-l.png"))).isFile());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Chats/image/user-logo.png"))).isFile());
}

namespace {

// One chat with a round avatar of the given colour and one picture message, exported as a page
// into dir's "Chats" folder; the text of the page, expected under pageName, is returned.
QString exportPage(const QString &dir, const QString &pageName, const QString &avatar,
                   const QString &photo)
{
    // Each call builds its own data, exporter and translator, so nothing carries over from one
    // export to the next except what lies in the folder. That is what the tests of a second export
    // depend on.
    ChatMessage picture;
    picture.type = MsgPicture;
    picture.media = photo;
    PRData data(PRData::Chats);
    data.addItem(makeChat(QStringLiteral("Ann"), QString(), QString(), {picture}, 0, avatar));
    CHtmlExporter target;
    CWhatsapp2HtmlTranslate translator(&data);
    target.setStyle(translator.smsStyle());
    // The steps run in this order and stop at the first that fails. The empty string returned then
    // makes the callers' contains() checks fail.
    if (!target.initExporter(QDir(dir), QStringLiteral("Me"), QStringLiteral("Chats"))
        || !translator.translate(&target, QStringLiteral("Me's Chats"), 1, true)
        || !target.finish(true))
        return QString();
    // pageName only says where to look. The title given to translate is the same each time, and it
    // is the exporter that must choose "Me's Chats(1).html" for a second page.
    return QString::fromUtf8(
        testsupport::readAll(QDir(dir).filePath(QStringLiteral("Chats/") + pageName)));
}

QString solidPicture(const QString &path, const QSize &size, const QColor &colour)
{
    // Returns the path so that the call can stand directly as an argument of exportPage; it is
    // empty if the picture could not be saved. QImage picks the file format from the suffix.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path) ? path : QString();
}

} // namespace

void TestWhatsappHtml::secondExportKeepsFirstPictures_data()
{
    // An empty value means that no extra file is placed in the image folder between the two
    // exports.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("avatarName");
    // The first export took 0.png (its avatar); its picture, a file a browser shows, is shown
    // from where it lies and takes no name.
    QTest::newRow("names follow the first export's") << QString() << "1.png";
    // A name is taken by whatever holds it, and the counter moves on past each one.
    QTest::newRow("a later name held by another file") << "1.png" << "2.png";
}

void TestWhatsappHtml::secondExportKeepsFirstPictures()
{
    QFETCH(QString, taken);
    QFETCH(QString, avatarName);
    QTemporaryDir dir;
    const QString images = dir.filePath(QStringLiteral("Chats/image/"));
    // The pictures lie in the folder above Chats, which is why the page refers to them with ../ in
    // front.
    const QString first = exportPage(
        dir.path(), QStringLiteral("Me's Chats.html"), solidPicture(dir.filePath(QStringLiteral("red.png")), {80, 80}, Qt::red),
        solidPicture(dir.filePath(QStringLiteral("yellow.png")), {500, 300}, Qt::yellow));
    QVERIFY(first.contains(QStringLiteral("<img src=\"image/0.png\"></img>")));
    // Linked to the original and shown from it, made smaller to the bubble's 250 pixels.
    QVERIFY(first.contains(QStringLiteral("<a href=\"../yellow.png\"><img src=\"../yellow.png\" width=\"250\" "
                                          "height=\"150\" alt=\"yellow.png\" /></a>")));
    // Kept as bytes before the second export runs, so that the later comparison notices a file
    // that was rewritten.
    const QByteArray firstAvatar = testsupport::readAll(images + QStringLiteral("0.png"));
    QVERIFY(!firstAvatar.isEmpty());
    QByteArray other("not a picture");
    if (!taken.isEmpty()) {
        // Written after the first export, which creates the image folder. The file closes at the
        // end of this block, so its content is on disk before the second export looks for a free
        // name.
        QFile file(images + taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other);
    }

    // A new translator starts counting at 0 again. With 0.png from the first export it has to move
    // to 1.png, and with 1.png planted as well, to 2.png.
    const QString second = exportPage(
        dir.path(), QStringLiteral("Me's Chats(1).html"), solidPicture(dir.filePath(QStringLiteral("blue.png")), {80, 80}, Qt::blue),
        solidPicture(dir.filePath(QStringLiteral("green.png")), {100, 200}, Qt::green));
    // The first page itself must stay as it was, not only its pictures.
    QCOMPARE(QString::fromUtf8(testsupport::readAll(
                 dir.filePath(QStringLiteral("Chats/Me's Chats.html")))),
             first);
    QVERIFY(second.contains(QStringLiteral("<img src=\"image/%1\"></img>").arg(avatarName)));
    // At 100 x 200 the picture is narrower than 250 pixels, so it keeps its own size, whereas the
    // yellow one was reduced.
    QVERIFY(second.contains(QStringLiteral("<a href=\"../green.png\"><img src=\"../green.png\" width=\"100\" "
                                           "height=\"200\" alt=\"green.png\" /></a>")));
    // The second page must not point to the first chat's avatar. An empty page would pass this, so
    // the contains() checks above are needed too.
    QVERIFY(!second.contains(QStringLiteral("image/0.png")));

    QCOMPARE(testsupport::readAll(images + QStringLiteral("0.png")), firstAvatar);
    if (!taken.isEmpty())
        QCOMPARE(testsupport::readAll(images + taken), other);
    QImage avatar(images + avatarName);
    QCOMPARE(avatar.size(), QSize(50, 50));
    // Blue is the second avatar's colour, which shows that the new file really comes from this
    // export.
    QCOMPARE(QColor(avatar.pixel(25, 25)), QColor(Qt::blue));
}

void TestWhatsappHtml::secondExportKeepsFirstMedia()
{
    // A converted copy is never written over one an earlier export into the folder made.
    QTemporaryDir dir;
    // A HEIC photo is not shown from where it lies like the PNG files above. The page shows a JPEG
    // copy from the image folder and links to the original.
    const QString heic = testsupport::dataPath(QStringLiteral("media/photo.heic"));
    const QString first = exportPage(dir.path(), QStringLiteral("Me's Chats.html"), QString(), heic);
    const QString copy = dir.filePath(QStringLiteral("Chats/image/media_0.jpg"));
    const QByteArray firstCopy = testsupport::readAll(copy);
    QCOMPARE(QImage(copy).size(), QSize(64, 48));
    // The path from the page to the photo, percent-encoded except for the slashes, which must stay
    // as separators. It is worked out here because the temporary folder differs from run to run.
    const QString link = QString::fromLatin1(QUrl::toPercentEncoding(QDir(dir.filePath(QStringLiteral("Chats"))).relativeFilePath(heic), "/"));
    QVERIFY2(first.contains(QStringLiteral("<a href=\"%1\"><img src=\"image/media_0.jpg\" width=\"64\" height=\"48\" "
                                           "alt=\"photo.heic\" /></a>").arg(link)), qPrintable(first));
    const QString second = exportPage(dir.path(), QStringLiteral("Me's Chats(1).html"), QString(), heic);
    // The same photo is converted again under the next number instead of reusing media_0.jpg or
    // writing over it.
    QVERIFY(second.contains(QStringLiteral("<img src=\"image/media_1.jpg\"")));
    QCOMPARE(testsupport::readAll(copy), firstCopy);
}

// Also provides the application object that applicationDirPath() needs in pageImagesAndTop.
QTEST_MAIN(TestWhatsappHtml)
#include "tst_whatsapphtml.moc"
