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

using Run = testsupport::ToolRun;
using testsupport::runTool;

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

class TestBackupMessages : public QObject
{
    Q_OBJECT

private slots:
    void exportPages();
    void readConversation();
};

void TestBackupMessages::exportPages()
{
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("backups"));
    SyntheticBackup made(parent);
    PhoneBackups::hostileTexts(made, 10001);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QMap<QString, QByteArray> before = SyntheticBackup::hashes(made.folder());
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("notes: 1 locked notes were left out"), run.err.constData());
    QCOMPARE(SyntheticBackup::hashes(made.folder()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("backups"), QStringLiteral("out")}));

    // One folder per conversation, the long one on two linked pages, and the index naming both.
    const QString first = out + QStringLiteral("/messages/html/Conversation ..bTripb/Messages.html");
    const QString long1 = out + QStringLiteral("/messages/html/Long/Messages.html");
    const QString long2 = out + QStringLiteral("/messages/html/Long/page-2/Messages.html");
    for (const QString &page : {first, long1, long2})
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
    QVERIFY(QFileInfo(out + QStringLiteral("/messages/html/image/user-logo.png")).isFile());
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/messages/html/Long/image")));
    const QString index = readText(out + QStringLiteral("/messages/index.html"));
    QVERIFY(index.contains(QStringLiteral("href=\"html/Conversation%20..bTripb/Messages.html\">../&lt;b&gt;Trip&lt;/b&gt;</a>")));
    QVERIFY(index.contains(QStringLiteral("href=\"html/Long/Messages.html\">Long</a></td><td>+15550100100</td><td>10001</td>")));
    const QString page1 = readText(long1);
    QVERIFY(page1.contains(QStringLiteral("<a href=\"../Long/page-2/Messages.html\">Next page</a>")));
    QVERIFY(page1.contains(QStringLiteral("<a href=\"../../index.html\">All conversations</a>")));
    QVERIFY(page1.contains(QStringLiteral("line 10000")));
    QVERIFY(!page1.contains(QStringLiteral("line 10001<")));
    const QString page2 = readText(long2);
    QVERIFY(page2.contains(QStringLiteral("<a href=\"../../Long/Messages.html\">Previous page</a>")));
    QVERIFY(page2.contains(QStringLiteral("line 10001")));
    QVERIFY(page2.contains(QStringLiteral("url(../../image/message-top-l.png)")));

    // Chats likewise: a page each through the chat page export, the long one on two, all in the index.
    const QString chats = out + QStringLiteral("/whatsapp/html/");
    const QString chat = chats + QStringLiteral("scriptalert(1)script/Ann's iPhone's scriptalert(1)script.html");
    const QString chat1 = chats + QStringLiteral("Long chat/Ann's iPhone's Long chat.html");
    const QString chat2 = chats + QStringLiteral("Long chat, page 2/Ann's iPhone's Long chat, page 2.html");
    for (const QString &page : {chat, chat1, chat2})
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/whatsapp/Ann's iPhone's whatsapp.html")));
    QVERIFY(index.contains(QStringLiteral("<h2>WhatsApp chats</h2>")));
    QVERIFY(index.contains(QStringLiteral("<a href=\"../whatsapp/html/Long%20chat/Ann%27s%20iPhone%27s%20Long%20chat.html\">"
                                          "Long chat</a></td><td>Long chat (+15550100200)</td><td>10001</td>")));
    QVERIFY(index.contains(QStringLiteral(">&lt;script&gt;alert(1)&lt;/script&gt;</a>")));
    const QString chatPage1 = readText(chat1);
    QVERIFY(chatPage1.contains(QStringLiteral("<a href=\"../../../messages/index.html\">All conversations</a> | Page 1 of 2 | "
                                              "<a href=\"../Long%20chat%2C%20page%202/Ann%27s%20iPhone%27s%20Long%20chat%2C%20page%202.html\">"
                                              "Next page</a>")));
    QVERIFY(chatPage1.contains(QStringLiteral("chat line 10000&nbsp;")));
    QVERIFY(!chatPage1.contains(QStringLiteral("chat line 10001&nbsp;")));
    const QString chatPage2 = readText(chat2);
    QVERIFY(chatPage2.contains(QStringLiteral("<a href=\"../Long%20chat/Ann%27s%20iPhone%27s%20Long%20chat.html\">Previous page</a>")));
    QVERIFY(chatPage2.contains(QStringLiteral("chat line 10001&nbsp;")));
    QVERIFY(!readText(chat).contains(QStringLiteral("Page 1 of")));

    // The hostile texts reach every document as text: escaped in pages, never markup.
    int documents = 0;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".html")) && !path.endsWith(QLatin1String(".csv")) && !path.endsWith(QLatin1String(".txt")))
            continue;
        if (path.contains(QLatin1String("/Long")) || path.contains(QLatin1String("/image/")))
            continue;
        const QString text = readText(path);
        QVERIFY2(!text.contains(QChar(0)), qPrintable(path));
        if (path.endsWith(QLatin1String(".html"))) {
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
    QVERIFY(documents >= 9);
    const QString txt = readText(out + QStringLiteral("/messages/txt/messages.txt"));
    QVERIFY(txt.contains(QStringLiteral("nulhere \uFFFD")));
    // The attachment keeps its own name inside the media folder.
    QVERIFY(QFileInfo(out + QStringLiteral("/phone/phone.media/img src=x.png")).isFile());
}

void TestBackupMessages::readConversation()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    PhoneBackups::hostileTexts(made, 3);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const QString file = dir.filePath(QStringLiteral("phone.json"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), file,
                             QStringLiteral("--only"), QStringLiteral("messages"), QStringLiteral("--conversation"),
                             QStringLiteral("long"), QStringLiteral("--conversation"), QStringLiteral("nobody")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QFile json(file);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonArray sessions = QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("sessions")).toArray();
    QCOMPARE(sessions.size(), 1);
    const QJsonObject session = sessions.at(0).toObject();
    QCOMPARE(session.value(QStringLiteral("name")).toString(), QStringLiteral("Long"));
    const QJsonArray messages = session.value(QStringLiteral("messages")).toArray();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.at(0).toObject(), (QJsonObject{{QStringLiteral("handleId"), 1}, {QStringLiteral("date"), 700000001},
                                                     {QStringLiteral("text"), QStringLiteral("line 1")},
                                                     {QStringLiteral("isFromMe"), 1}}));
    QCOMPARE(session.value(QStringLiteral("handles")).toArray().at(0).toObject(),
             (QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("address"), QStringLiteral("+15550100100")}}));

    // Chats and notes written to the file load back into their exports.
    const QString records = dir.filePath(QStringLiteral("records.json"));
    QCOMPARE(runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), records,
                      QStringLiteral("--only"), QStringLiteral("whatsapp,notes")}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("records"));
    for (const QString &set : {QStringLiteral("whatsapp"), QStringLiteral("notes")}) {
        const Run exported = runTool({QStringLiteral("records"), QStringLiteral("export"), QStringLiteral("txt"), records, set, out,
                                      QStringLiteral("--owner"), QStringLiteral("Ann"), QStringLiteral("--kind"), set});
        QVERIFY2(exported.exitCode == 0, exported.err.constData());
        const QString text = readText(out + QLatin1Char('/') + set + QStringLiteral("/Ann's ") + set + QStringLiteral(".txt"));
        QVERIFY2(text.contains(set == QLatin1String("notes") ? QStringLiteral("Note body") : QStringLiteral("chat")),
                 qPrintable(text.left(300)));
    }
}

QTEST_MAIN(TestBackupMessages)
#include "tst_backupmessages.moc"
