/*
 * Runs the tool's backup commands against small backups made on the spot and checks the files they
 * write. Every test takes the same path: fill a SyntheticBackup in a temporary folder, confirm
 * made.ok(), start the tool with runTool, then compare the exit code, the error output and the
 * written files, mostly as text decoded by readText. The expected strings are exact pieces of
 * HTML, CSV, TXT or JSON, so a change of the tool's wording, folder names or page size must be
 * made here too. The tests share no state, since each has its own temporary folder.
 */
#include "support/messagestores.h"
#include "support/phonebackups.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using PhoneBackups::kScript;

// Domains that files are stored under in a backup. The message database goes under the first and
// its attachment files under the second, although the database names those files by a path
// starting with "~/".
const QString kHome = QStringLiteral("HomeDomain");
const QString kMedia = QStringLiteral("MediaDomain");

using Run = testsupport::ToolRun;
using testsupport::runTool;

// Decodes a whole file by its first two bytes: after FF FE it reads 16-bit units, so a file of 10
// bytes gives (10 - 2) / 2 = 4 of them; otherwise the bytes are taken as UTF-8. The length is
// passed along, so a zero unit in a UTF-16 file does not end the text and can still be looked for.
// A file that cannot be opened gives an empty string, on which a contains check for expected text
// fails.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // The message files are UTF-16 with a byte-order mark, the pages UTF-8.
    if (bytes.startsWith("\xff\xfe"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return QString::fromUtf8(bytes);
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data is
// not a test itself: it fills the table whose rows the slot of the same name fetches, one run per
// row.
class TestBackupMessages : public QObject
{
    Q_OBJECT

private slots:
    void exportPages();
    void readConversation();
    void chatSendersByName();
    void localTimes_data();
    void localTimes();
    void nothingDropped();
    void mediaOption_data();
    void mediaOption();
    void longNamesFitTheFileSystem();
};

void TestBackupMessages::exportPages()
{
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("backups"));
    SyntheticBackup made(parent);
    PhoneBackups::hostileTexts(made, 10001);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    // Hashes taken before the run are compared afterwards, so a file of the backup that was
    // changed, added or removed by the export fails the test.
    const QMap<QString, QByteArray> before = SyntheticBackup::hashes(made.folder());
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A locked note does not fail the export: the exit code stays 0 and the loss is told on the
    // error output, even with --quiet.
    QVERIFY2(run.err.contains("notes: 1 locked notes were left out"), run.err.constData());
    QCOMPARE(SyntheticBackup::hashes(made.folder()), before);
    // The output folder must be the one new entry next to the backups; a temporary file left
    // beside it would show up in this list.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("backups"), QStringLiteral("out")}));

    // One folder per conversation, the long one on two linked pages, and the index naming both.
    const QString first = out + QStringLiteral("/messages/html/Conversation ..bTripb/Messages.html");
    // Further pages of a conversation go into a subfolder of its own folder, here Long/page-2, so
    // their relative links need one "../" more than those of the first page.
    const QString long1 = out + QStringLiteral("/messages/html/Long/Messages.html");
    const QString long2 = out + QStringLiteral("/messages/html/Long/page-2/Messages.html");
    for (const QString &page : {first, long1, long2})
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
    // The pictures of the page design are stored once beside the conversation folders and shared
    // by them; a copy inside Long would mean they are written again per conversation.
    QVERIFY(QFileInfo(out + QStringLiteral("/messages/html/image/user-logo.png")).isFile());
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/messages/html/Long/image")));
    const QString index = readText(out + QStringLiteral("/messages/index.html"));
    // The same name takes three forms. The folder drops the slashes and angle brackets, so
    // "../<b>Trip</b>" ends up as "..bTripb" and cannot climb out of the output; the link
    // percent-encodes the space; the visible text keeps every character, with the brackets
    // escaped.
    QVERIFY(index.contains(QStringLiteral("href=\"html/Conversation%20..bTripb/Messages.html\">../&lt;b&gt;Trip&lt;/b&gt;</a>")));
    QVERIFY(index.contains(QStringLiteral("href=\"html/Long/Messages.html\">Long</a></td><td>+15550100100</td><td>10001</td>")));
    const QString page1 = readText(long1);
    // The link climbs from html/Long to html and comes back down through Long/page-2, so it
    // depends on the folder name as written to disk.
    QVERIFY(page1.contains(QStringLiteral("<a href=\"../Long/page-2/Messages.html\">Next page</a>")));
    QVERIFY(page1.contains(QStringLiteral("<a href=\"../../index.html\">All conversations</a>")));
    QVERIFY(page1.contains(QStringLiteral("line 10000")));
    QVERIFY(!page1.contains(QStringLiteral("line 10001<")));
    // Oldest first across the split: page 1 from the first message on, page 2 after it.
    const int oldest = page1.indexOf(QStringLiteral(">line 1</span>"));
    QVERIFY(oldest > 0 && oldest < page1.indexOf(QStringLiteral(">line 2</span>")));
    QVERIFY(page1.indexOf(QStringLiteral(">line 9999</span>")) < page1.indexOf(QStringLiteral(">line 10000</span>")));
    const QString page2 = readText(long2);
    // From html/Long/page-2, two steps up lead to html and three to messages, where the index
    // lies. A wrong depth would give a link that looks right but opens nothing.
    QVERIFY(page2.contains(QStringLiteral("<a href=\"../../Long/Messages.html\">Previous page</a>")));
    QVERIFY(page2.contains(QStringLiteral("<a href=\"../../../index.html\">All conversations</a> | "
                                          "<a href=\"../../Long/Messages.html\">Previous page</a> | Page 2 of 2</div>")));
    QVERIFY(page2.contains(QStringLiteral("line 10001")));
    // A conversation of one page links back to the index alone.
    QVERIFY(readText(first).contains(QStringLiteral("<body><div class=\"pages\"><a href=\"../../index.html\">"
                                                    "All conversations</a></div>")));
    // The shared pictures are reached from the second page by two steps up, out of page-2 and
    // Long, where a first page needs one.
    QVERIFY(page2.contains(QStringLiteral("url(../../image/message-top-l.png)")));

    // Chats likewise: a page each through the chat page export, the long one on two, all in the index.
    const QString chats = out + QStringLiteral("/whatsapp/html/");
    // Chat pages carry the device and chat name in the file name. "<script>alert(1)</script>"
    // loses its brackets and slash and becomes "scriptalert(1)script" for both the folder and the
    // file.
    const QString chat = chats + QStringLiteral("scriptalert(1)script/Ann's iPhone's scriptalert(1)script.html");
    const QString chat1 = chats + QStringLiteral("Long chat/Ann's iPhone's Long chat.html");
    // Unlike a conversation's second page, a chat's second page gets a folder beside the first
    // one, with the page number in its name, so links between the two go up just one step.
    const QString chat2 = chats + QStringLiteral("Long chat, page 2/Ann's iPhone's Long chat, page 2.html");
    for (const QString &page : {chat, chat1, chat2})
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
    // A single page holding all chats must not be written next to the page-per-chat folders.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/whatsapp/Ann's iPhone's whatsapp.html")));
    QVERIFY(index.contains(QStringLiteral("<h2>WhatsApp chats</h2>")));
    // Apostrophes are encoded as %27 in the link, and the comma of a second page's name as %2C
    // below, while the visible chat name stays plain.
    QVERIFY(index.contains(QStringLiteral("<a href=\"../whatsapp/html/Long%20chat/Ann%27s%20iPhone%27s%20Long%20chat.html\">"
                                          "Long chat</a></td><td>Long chat (+15550100200)</td><td>10001</td>")));
    QVERIFY(index.contains(QStringLiteral(">&lt;script&gt;alert(1)&lt;/script&gt;</a>")));
    const QString chatPage1 = readText(chat1);
    QVERIFY(chatPage1.contains(QStringLiteral("<a href=\"../../../messages/index.html\">All conversations</a> | Page 1 of 2 | "
                                              "<a href=\"../Long%20chat%2C%20page%202/Ann%27s%20iPhone%27s%20Long%20chat%2C%20page%202.html\">"
                                              "Next page</a>")));
    // The &nbsp; that follows a chat text serves as its end mark here, as the closing tag does for
    // the message pages.
    QVERIFY(chatPage1.contains(QStringLiteral("chat line 10000&nbsp;")));
    QVERIFY(!chatPage1.contains(QStringLiteral("chat line 10001&nbsp;")));
    const QString chatPage2 = readText(chat2);
    QVERIFY(chatPage2.contains(QStringLiteral("<a href=\"../Long%20chat/Ann%27s%20iPhone%27s%20Long%20chat.html\">Previous page</a>")));
    QVERIFY(chatPage2.contains(QStringLiteral("chat line 10001&nbsp;")));
    // The page counter belongs to split chats; a chat that fits on one page shows the link to the
    // index and nothing after it.
    QVERIFY(!readText(chat).contains(QStringLiteral("Page 1 of")));
    QVERIFY(readText(chat).contains(QStringLiteral("<div class=\"pages\"><a href=\"../../../messages/index.html\">"
                                                   "All conversations</a></div>")));

    // The hostile texts reach every document as text: escaped in pages, never markup.
    int documents = 0;
    // Walks the whole output instead of a fixed list of files, so a new kind of HTML, CSV or TXT
    // document comes under these checks without a change here.
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".html")) && !path.endsWith(QLatin1String(".csv")) && !path.endsWith(QLatin1String(".txt")))
            continue;
        // "/Long" matches the folders of the long conversation and of both pages of the long chat.
        // They are skipped before the count, so they neither need the script text nor add to the
        // number of documents.
        if (path.contains(QLatin1String("/Long")) || path.contains(QLatin1String("/image/")))
            continue;
        const QString text = readText(path);
        QVERIFY2(!text.contains(QChar(0)), qPrintable(path));
        if (path.endsWith(QLatin1String(".html"))) {
            // The absence checks hold for all HTML pages visited, but the escaped script is
            // demanded just from those that are neither an index nor under /phone/. Asking for the
            // escaped form as well keeps a page that silently dropped the text from passing.
            QVERIFY2(!text.contains(kScript), qPrintable(path));
            QVERIFY2(!text.contains(QStringLiteral("<img src=x>")), qPrintable(path));
            if (!path.endsWith(QLatin1String("index.html")) && !path.contains(QLatin1String("/phone/")))
                QVERIFY2(text.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")), qPrintable(path));
        } else if (!path.contains(QLatin1String("/phone/"))) {
            // Plain files hold the text as it is; the notes text file escapes it as its pages do.
            QVERIFY2(text.contains(kScript) || text.contains(kScript.toHtmlEscaped()), qPrintable(path));
        }
        ++documents;
    }
    // Guards the loop itself: if the export wrote little or the filters above skipped too much,
    // the checks inside would pass by not running.
    QVERIFY(documents >= 9);
    const QString txt = readText(out + QStringLiteral("/messages/txt/messages.txt"));
    // The two halves "nul" and "here" stand together with no zero character between them, and
    // U+FFFD, the Unicode replacement character, reaches the UTF-16 file intact.
    QVERIFY(txt.contains(QStringLiteral("nulhere \uFFFD")));
    // The files read each conversation from its oldest message on, as the pages do.
    const QString csv = readText(out + QStringLiteral("/messages/csv/messages.csv"));
    for (const auto &[file, end] : {qMakePair(txt, QStringLiteral("\r\n")), qMakePair(csv, QStringLiteral("\""))}) {
        const int one = file.indexOf(QStringLiteral("line 1") + end);
        QVERIFY(one > 0);
        QVERIFY(one < file.indexOf(QStringLiteral("line 2") + end));
        QVERIFY(file.indexOf(QStringLiteral("line 10000") + end) < file.indexOf(QStringLiteral("line 10001") + end));
        QVERIFY(file.indexOf(kScript) < file.indexOf(QStringLiteral("nulhere")));
    }
    // The attachment keeps its own name inside the media folder.
    QVERIFY(QFileInfo(out + QStringLiteral("/phone/phone.media/img src=x.png")).isFile());
}

// Rows for the --media option. The first passes no option and expects the same result as
// "converted", which pins the default. The last expects exit code 2 for a value the option does
// not know.
void TestBackupMessages::mediaOption_data()
{
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("shown");   // what the page shows of a HEIC photo; "" when nothing is written
    QTest::newRow("converted by default") << QStringList() << 0 << "<img src=\"image/SMS_media_0.jpg\" width=\"64\" height=\"48\"";
    QTest::newRow("converted") << QStringList{QStringLiteral("--media"), QStringLiteral("converted")} << 0
                               << "<img src=\"image/SMS_media_0.jpg\" width=\"64\" height=\"48\"";
    QTest::newRow("original") << QStringList{QStringLiteral("--media"), QStringLiteral("original")} << 0
                              << "Not shown: kept as stored: a browser cannot show a HEIC picture";
    QTest::newRow("a value it does not take") << QStringList{QStringLiteral("--media"), QStringLiteral("copy")} << 2 << "";
}

// Exports one message whose only content is a HEIC photo and checks how the page shows it. The
// photo file is copied out under all accepted values; what changes is whether a JPEG is made for
// the page.
void TestBackupMessages::mediaOption()
{
    QFETCH(QStringList, option);
    QFETCH(int, exitCode);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    // The message text is the single character U+FFFC, which marks the place of an attachment. The
    // photo is tied to it by the join table, and the date is in nanoseconds: 700000000 seconds
    // after the start of 2001.
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, display_name) VALUES (1, 'c1', 'Photos')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', '\uFFFC', 1, 'iMessage', 700000000000000000, 0)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1)"),
        QStringLiteral("INSERT INTO attachment (ROWID, guid, filename, uti, transfer_name) VALUES "
                       "(1, 'a1', '~/Library/SMS/Attachments/ab/A1/IMG_0001.HEIC', 'public.heic', 'IMG_0001.HEIC')"),
        QStringLiteral("INSERT INTO message_attachment_join VALUES (1, 1)")});
    const QByteArray heic = testsupport::readAll(testsupport::dataPath(QStringLiteral("media/photo.heic")));
    // The path matches the database's file name without "~/", and lies in the media domain. If the
    // two differ, the export cannot find the photo and the page shows neither of the expected
    // texts.
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/ab/A1/IMG_0001.HEIC"), &heic);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The row's option goes last, so an empty list leaves the command as a user would type it
    // without --media.
    const Run run = runTool(QStringList{QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out,
                                        QStringLiteral("--quiet")} + option);
    QCOMPARE(run.exitCode, exitCode);
    // A refused value must stop the tool before it creates anything, so the output folder itself
    // may not exist.
    if (exitCode != 0) {
        QVERIFY2(run.err.contains("--media takes converted or original, not \"copy\""), run.err.constData());
        QVERIFY(!QFileInfo::exists(out));
        return;
    }
    const QString page = readText(out + QStringLiteral("/messages/html/Photos/Messages.html"));
    QVERIFY2(page.contains(shown), qPrintable(page));
    // The original, copied out of the backup, is linked either way.
    QVERIFY(page.contains(QStringLiteral("<a href=\"../../../phone/phone.media/IMG_0001.HEIC\">")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/phone/phone.media/IMG_0001.HEIC")));
    // The JPEG must exist exactly when "original" was not asked for, which covers the default row
    // as well as "converted". Comparing the two booleans also catches a JPEG written although the
    // page does not use it.
    QCOMPARE(QFileInfo::exists(out + QStringLiteral("/messages/html/Photos/image/SMS_media_0.jpg")),
             !option.contains(QStringLiteral("original")));
}

// Reads a backup into JSON instead of pages, first one conversation picked by name, then chats and
// notes that are exported again from the file.
void TestBackupMessages::readConversation()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    PhoneBackups::hostileTexts(made, 3);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString file = dir.filePath(QStringLiteral("phone.json"));
    // "long" has to find the conversation named "Long", so case does not matter, and "nobody"
    // matches nothing without failing the run. Repeated --conversation options add up rather than
    // replace each other.
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), file,
                             QStringLiteral("--only"), QStringLiteral("messages"), QStringLiteral("--conversation"),
                             QStringLiteral("long"), QStringLiteral("--conversation"), QStringLiteral("nobody")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QFile json(file);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonArray sessions = QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("sessions")).toArray();
    // One session means the filter kept the other conversations of the backup out of the file.
    QCOMPARE(sessions.size(), 1);
    const QJsonObject session = sessions.at(0).toObject();
    QCOMPARE(session.value(QStringLiteral("name")).toString(), QStringLiteral("Long"));
    const QJsonArray messages = session.value(QStringLiteral("messages")).toArray();
    QCOMPARE(messages.size(), 3);
    // Whole objects are compared, so an extra or missing key fails as well as a wrong value. The
    // date is in whole seconds counted from 2001, and isFromMe is a number, not a boolean.
    QCOMPARE(messages.at(0).toObject(), (QJsonObject{{QStringLiteral("handleId"), 1}, {QStringLiteral("date"), 700000001},
                                                     {QStringLiteral("text"), QStringLiteral("line 1")},
                                                     {QStringLiteral("isFromMe"), 1}}));
    QCOMPARE(session.value(QStringLiteral("handles")).toArray().at(0).toObject(),
             (QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("address"), QStringLiteral("+15550100100")}}));

    // Chats and notes written to the file load back into their exports.
    const QString records = dir.filePath(QStringLiteral("records.json"));
    // The set names given to --only are used again below as the set to export, as its --kind and
    // as the folder and file name.
    QCOMPARE(runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), records,
                      QStringLiteral("--only"), QStringLiteral("whatsapp,notes")}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("records"));
    for (const QString &set : {QStringLiteral("whatsapp"), QStringLiteral("notes")}) {
        // The file name starts with the --owner value, so "Ann" gives "Ann's notes.txt" inside the
        // folder "notes". A backup export puts the device's name there instead.
        const Run exported = runTool({QStringLiteral("records"), QStringLiteral("export"), QStringLiteral("txt"), records, set, out,
                                      QStringLiteral("--owner"), QStringLiteral("Ann"), QStringLiteral("--kind"), set});
        QVERIFY2(exported.exitCode == 0, exported.err.constData());
        const QString text = readText(out + QLatin1Char('/') + set + QStringLiteral("/Ann's ") + set + QStringLiteral(".txt"));
        QVERIFY2(text.contains(set == QLatin1String("notes") ? QStringLiteral("Note body") : QStringLiteral("chat")),
                 qPrintable(text.left(300)));
    }
}

// A chat store whose message records stand where names were: every file the export writes
// (pages, TXT, CSV, the phone-data file) names the people, and none holds a record.
void TestBackupMessages::chatSendersByName()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    const QString domain = QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared");
    made.addDatabase(QStringLiteral("HomeDomain"), QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Ann', 'Lee')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, value) VALUES (1, 1, 3, '+44 7700 900123')")});
    made.addDatabase(domain, QStringLiteral("ChatStorage.sqlite"), MessageStores::whatsappSenderRows());
    made.addDatabase(domain, QStringLiteral("ContactsV2.sqlite"), MessageStores::kWhatsappSenderBook);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet")});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    // Each record is looked for in three forms: its full Base64 text, the first 8 characters of
    // that, and its raw bytes as Latin-1. Eight Base64 characters stand for 6 bytes, so a record
    // that was cut short on its way into a file is found too.
    QStringList forbidden;
    for (const QByteArray &record : MessageStores::whatsappSenderRecords())
        forbidden << QString::fromLatin1(record.toBase64()) << QString::fromLatin1(record.toBase64()).left(8)
                  << QString::fromLatin1(record);
    // Collects the suffixes of files that do show the group's events. Without it the search for
    // forbidden text would also pass on an export that left the chat out; the comparison below
    // demands all four file types.
    QStringList kinds;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".html")) && !path.endsWith(QLatin1String(".txt"))
            && !path.endsWith(QLatin1String(".csv")) && !path.endsWith(QLatin1String(".json")))
            continue;
        const QString text = readText(path);
        for (const QString &record : forbidden)
            QVERIFY2(!text.contains(record), qPrintable(path));
        if (text.contains(QLatin1String("A member joined")) && text.contains(QLatin1String("The group was created")))
            kinds << QFileInfo(path).suffix();
    }
    kinds.removeDuplicates();
    kinds.sort();
    QCOMPARE(kinds, (QStringList{QStringLiteral("csv"), QStringLiteral("html"), QStringLiteral("json"), QStringLiteral("txt")}));
    const QString phone = readText(out + QStringLiteral("/phone/phone.json"));
    // One member has just a number to show, so the number itself is the expected name. The strings
    // include the space after the colon, so they rely on the indented form of the JSON file.
    for (const char *name : {"\"member\": \"Ann Lee\"", "\"member\": \"Dan\"", "\"member\": \"Fay Book\"",
                             "\"member\": \"+15550177\""})
        QVERIFY2(phone.contains(QLatin1String(name)), name);
}

// The rows put one instant on two local days. A bare literal is stored as a QString, so the zone
// has to be wrapped to match its QByteArray column.
void TestBackupMessages::localTimes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("day");       // MM-dd-yyyy of the files, empty: filtered out
    QTest::addColumn<QString>("clock");
    // The message and the chat line were written at 2023-03-09 02:30:00 UTC.
    QTest::newRow("New York") << QByteArray("America/New_York") << QString() << "03-08-2023" << "21:30";
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << QString() << "03-09-2023" << "11:30";
    QTest::newRow("New York, since its next day") << QByteArray("America/New_York") << "2023-03-09" << "" << "";
    QTest::newRow("Tokyo, since its day") << QByteArray("Asia/Tokyo") << "2023-03-09" << "03-09-2023" << "11:30";
}

// One instant shows as the same local time in every file, page and index row, and the day
// filters take that local day.
void TestBackupMessages::localTimes()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, since);
    QFETCH(QString, day);
    QFETCH(QString, clock);
    // Must stay alive until the tool has run: the zone applies while this object exists, which is
    // to the end of the test.
    const testsupport::ScopedTimeZone inZone(zone);
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    // 700021800 seconds after 2001-01-01 00:00:00 UTC.
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'SMS')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, display_name) VALUES (1, 'c1', 'Night')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'late', 1, 'SMS', 700021800000000000, 0)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1)")});
    // The chat store holds the same instant in seconds where the message above has it in
    // nanoseconds. Mixing up the units would give the two different times.
    made.addDatabase(QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"), QStringLiteral("ChatStorage.sqlite"),
                     MessageStores::kWhatsapp + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES "
                       "(1, '15550100100@s.whatsapp.net', 'Chat', 700021800)"),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT) VALUES "
                       "(1, 1, 0, 0, 700021800, 'chat late')")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString out = dir.filePath(QStringLiteral("out"));
    QStringList arguments{QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet"),
                          QStringLiteral("--only"), QStringLiteral("messages,whatsapp")};
    if (!since.isEmpty())
        arguments << QStringLiteral("--since") << since;
    const Run run = runTool(arguments);
    // An empty day marks a row whose filter keeps nothing. It must end with exit code 1 and no
    // messages folder, not with a successful but empty export.
    if (day.isEmpty()) {
        // The local day is before the filter's: nothing is kept, which the tool says.
        QVERIFY2(run.exitCode == 1, run.err.constData());
        QVERIFY2(run.err.contains("falls between 2023-03-09"), run.err.constData());
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/messages")));
        return;
    }
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString txt = readText(out + QStringLiteral("/messages/txt/messages.txt"));
    const QString csv = readText(out + QStringLiteral("/messages/csv/messages.csv"));
    const QString index = readText(out + QStringLiteral("/messages/index.html"));
    // The same day is written in three ways. From "03-08-2023", mid(6) gives "2023" and left(5)
    // gives "03-08", which makes "2023-03-08" for the index; the page wants "03/08/2023", and the
    // files take the value unchanged. The copy is needed because replace changes the string it is
    // called on.
    const QString year = day.mid(6);
    const QString isoDay = year + QLatin1Char('-') + day.left(5);
    const QString slashDay = QString(day).replace(QLatin1Char('-'), QLatin1Char('/'));
    QVERIFY2(txt.contains(QStringLiteral(" Date: %1 %2:00\r\nlate\r\n").arg(day, clock)), qPrintable(txt));
    QVERIFY2(csv.contains(QStringLiteral("\"%1 %2:00\"").arg(day, clock)), qPrintable(csv));
    const QString page = readText(out + QStringLiteral("/messages/html/Night/Messages.html"));
    QVERIFY2(page.contains(QStringLiteral("<p>Date: %1 %2</p>").arg(slashDay, clock)), qPrintable(page));
    // The index names the conversation and the chat by the same local minute.
    const QString minute = QStringLiteral("<td>%1 %2</td><td>%1 %2</td></tr>").arg(isoDay, clock);
    QCOMPARE(index.count(minute), 2);
}

// Every message the page shows is a row of the files: a chat picture not in the backup is named
// there, and a text that did not go out is not called sent.
void TestBackupMessages::nothingDropped()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    // Both messages are from the owner: the first is delivered without an error, the second is
    // undelivered with an error code. They must come out as "Sent" and "Not sent".
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'SMS')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, display_name) VALUES (1, 'c1', 'Ann')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me, is_delivered, error) VALUES "
                       "(1, 'm1', 'went out', 1, 'SMS', 700000000, 1, 1, 0), (2, 'm2', 'stuck', 1, 'SMS', 700000060, 1, 0, 4)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (1, 2)")});
    // The media row names gone.jpg, but no such file is added to the backup. Its message has no
    // text of its own and sits between two text messages, so a dropped row would leave a visible
    // gap in the order.
    made.addDatabase(QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"), QStringLiteral("ChatStorage.sqlite"),
                     MessageStores::kWhatsapp + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES "
                       "(1, '15550100100@s.whatsapp.net', 'Chat', 700000100)"),
        QStringLiteral("INSERT INTO ZWAMEDIAITEM (Z_PK, ZMEDIALOCALPATH) VALUES (1, 'Media/15550100100@s.whatsapp.net/a/b/gone.jpg')"),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT, ZMEDIAITEM) VALUES "
                       "(1, 1, 0, 0, 700000000, 'before', NULL), (2, 1, 0, 1, 700000050, NULL, 1), "
                       "(3, 1, 1, 0, 700000100, 'after', NULL)")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet"),
                             QStringLiteral("--only"), QStringLiteral("messages,whatsapp")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("whatsapp: 1 media files are not in the backup; each is named in its message"), run.err.constData());
    const QString csv = readText(out + QStringLiteral("/messages/csv/messages.csv"));
    // The leading line break ties the match to the start of a row, so the status is known to be
    // the first column; the fields are quoted and separated by tabs.
    QVERIFY2(csv.contains(QStringLiteral("\r\n\"Sent\"\t\"\"\t\"+15550100100\"")), qPrintable(csv));
    QVERIFY2(csv.contains(QStringLiteral("\r\n\"Not sent\"\t\"\"\t\"+15550100100\"")), qPrintable(csv));
    const QString note = QStringLiteral("[Attachment not in the backup: gone.jpg]");
    for (const QString &name : {QStringLiteral("csv"), QStringLiteral("txt")}) {
        const QString chats = readText(out + QStringLiteral("/whatsapp/Ann's iPhone's whatsapp.") + name);
        // Two of the three chat messages are incoming, the text "before" and the picture, so a
        // count of 1 would mean the picture lost its row.
        QCOMPARE(chats.count(QStringLiteral("Received")), 2);
        QVERIFY2(chats.indexOf(QStringLiteral("before")) < chats.indexOf(note), qPrintable(chats));
        QVERIFY2(chats.indexOf(note) < chats.indexOf(QStringLiteral("after")), qPrintable(chats));
    }
    const QString page = readText(out + QStringLiteral("/whatsapp/html/Chat/Ann's iPhone's Chat.html"));
    QVERIFY2(page.contains(QStringLiteral("<img src=\"image/picture.png\" /></td><td>") + note), qPrintable(page));
}

// Conversations, chats and a shared card named at length become folders and files whose names
// fit the file system (whole characters, 255 bytes at most), and the others are written too.
void TestBackupMessages::longNamesFitTheFileSystem()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    const QString a(300, QLatin1Char('a'));
    // Four bytes a face, two UTF-16 units: 80 units would cut one in half.
    QString faces = QStringLiteral("a");
    // The single "a" in front puts the pairs at odd positions: 80 units would be the "a", 39 whole
    // faces and one half. In UTF-8 the name takes 1 + 200 * 4 = 801 bytes, far beyond what a
    // folder name may have.
    for (int i = 0; i < 200; ++i)
        faces += QStringLiteral("😀");
    const QString han(300, QChar(0x65e5)); // three bytes each
    // A second conversation with a short name follows the long one, and the chat store below does
    // likewise, to show that a name too long does not stop the export of what comes after it.
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid, display_name) VALUES (1, 'c1', '%1'), (2, 'c2', 'Short')").arg(a),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1), (2, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'long one', 1, 'iMessage', 700000000000000000, 0), "
                       "(2, 'm2', 'short one', 1, 'iMessage', 700000060000000000, 0)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (2, 2)")});
    made.addDatabase(QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"), QStringLiteral("ChatStorage.sqlite"),
                     MessageStores::kWhatsapp + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES "
                       "(1, '15550100300@s.whatsapp.net', '%1', 700000000), (2, '15550100400@s.whatsapp.net', 'Pat', 700000000)")
            .arg(faces),
        QStringLiteral("INSERT INTO ZWAMEDIAITEM (Z_PK, ZVCARDNAME, ZVCARDSTRING) VALUES (1, '%1', 'BEGIN:VCARD\nFN:V\nEND:VCARD')").arg(han),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT, ZMEDIAITEM) VALUES "
                       "(1, 1, 0, 4, 700000000, NULL, 1), (2, 2, 0, 0, 700000000, 'hi Pat', NULL)")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet")});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    QStringList names;
    // Folders are listed along with files because the limit applies to each part of a path, not to
    // the path as a whole.
    QDirIterator it(out, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // The size is taken in UTF-8 bytes; counting characters would let 255 faces through at
        // 1020 bytes.
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        names << name;
    }
    // Conversation and chat folders keep 160 bytes, room for a number and a page.
    for (const QString &folder : {out + "/messages/html/" + a.left(160), out + "/messages/html/Short",
                                  out + "/whatsapp/html/" + faces.left(1 + 2 * 39), out + "/whatsapp/html/Pat"})
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    // The shared card's copy: a stem of at most 100 bytes (33 characters) and its suffix.
    QVERIFY(names.contains(han.left(33) + ".vcf"));
}

// The class with Q_OBJECT is declared in a source file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TestBackupMessages)
#include "tst_backupmessages.moc"
