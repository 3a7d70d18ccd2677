#include "job/phonedata.h"
#include "job/phonedataloader.h"
#include "support/phonebackups.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kHome = QStringLiteral("HomeDomain");

using Run = testsupport::ToolRun;
using testsupport::runTool;

} // namespace

class TestBackupCommands : public QObject
{
    Q_OBJECT

private slots:
    void info();
    void readWritesPhoneData();
    void exportWritesEveryKind_data();
    void exportWritesEveryKind();
    void backupUntouched_data();
    void backupUntouched();
    void refusalWritesNothing();
    void severalDevices();
    void stoppedReadLeavesNothing();
    void unexpectedColumns();
    void exportAsAPersonMeetsIt_data();
    void exportAsAPersonMeetsIt();
    void summaryAndStartPage();
    void deviceListMarksRefusals();
    void rereadKeepsOneCopy();
};

void TestBackupCommands::info()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const Run text = runTool({QStringLiteral("backup"), QStringLiteral("info"), dir.path()});
    QCOMPARE(text.exitCode, 0);
    QVERIFY(text.out.contains("device     Ann's iPhone\n"));
    QVERIFY(text.out.contains("iOS        17.2\n"));
    QVERIFY(text.out.contains("date       2024-03-14 09:26\n"));
    QVERIFY(text.out.contains("calls      2 calls\n"));
    QVERIFY(text.out.contains("notes      not in this backup\n"));
    const Run json = runTool({QStringLiteral("backup"), QStringLiteral("info"), made.folder(), QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(object.value(QStringLiteral("device")).toString(), QStringLiteral("Ann's iPhone"));
    QCOMPARE(object.value(QStringLiteral("model")).toString(), QStringLiteral("iPhone14,2"));
    QCOMPARE(object.value(QStringLiteral("encrypted")).toBool(true), false);
    QCOMPARE(object.value(QStringLiteral("counts")).toObject().toVariantMap(),
             (QVariantMap{{QStringLiteral("contacts"), 2}, {QStringLiteral("calls"), 2},
                          {QStringLiteral("calendar"), 1}, {QStringLiteral("bookmarks"), 1},
                          {QStringLiteral("messages"), 1}}));
}

void TestBackupCommands::readWritesPhoneData()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    const QString out = dir.filePath(QStringLiteral("out/phone.json"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out,
                             QStringLiteral("--quiet")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.endsWith("status: 0\n"));
    PhoneData data;
    PhoneDataLoader loader;
    QVERIFY2(loader.load(out, data), qPrintable(loader.errorString()));
    QCOMPARE(data.contacts.size(), 2);
    QCOMPARE(data.contacts.at(0)->phones.at(0)->label, QStringLiteral("mobile"));
    QCOMPARE(data.contacts.at(0)->photo, PhoneBackups::greenPng());
    QCOMPARE(data.groups.value(QStringLiteral("Family")), 3);
    // The photo stands under the card's number and address, and under the conversation's
    // handle that the matching rule gives to John, which is where the pages look it up.
    QCOMPARE(data.avatars.keys(), (QStringList{QStringLiteral("(555) 010-0100"), QStringLiteral("+15550100100"),
                                               QStringLiteral("john@example.org")}));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out/phone.media/contact-1.png"))));
    QCOMPARE(data.recordSets.keys(), (QStringList{"bookmarks", "calendar", "calls"}));
    const PRData *calls = data.recordSets.value(QStringLiteral("calls"));
    QCOMPARE(calls->at(0)->value(0), QStringLiteral("John Smith"));
    QCOMPARE(calls->at(1)->value(4), QStringLiteral("Missed"));
    QCOMPARE(data.recordSets.value(QStringLiteral("calendar"))->at(0)->sortValue(2).toString(), QStringLiteral("1*2*D=0WE"));
}

void TestBackupCommands::exportWritesEveryKind_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("folder given whole") << false;
    // The phone-data file in it names its pictures from its own folder, not the tool's.
    QTest::newRow("folder given from the working folder") << true;
}

void TestBackupCommands::exportWritesEveryKind()
{
    QFETCH(bool, relative);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    const QString out = dir.filePath(QStringLiteral("export"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(),
                             relative ? QStringLiteral("export") : out, QStringLiteral("--quiet")},
                            relative ? dir.path() : QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.out.contains("failed") && !run.err.contains("cannot"), run.out + run.err);
    for (const char *file : {"phone/phone.json", "contacts/contacts.csv", "contacts/contacts.vcf", "calls/Ann's iPhone's calls.html",
                             "calendar/Ann's iPhone's calendar.ics", "bookmarks/Ann's iPhone's bookmarks.html"})
        QVERIFY2(QFile::exists(QDir(out).filePath(QLatin1String(file))), file);
    QFile ics(QDir(out).filePath(QStringLiteral("calendar/Ann's iPhone's calendar.ics")));
    QVERIFY(ics.open(QIODevice::ReadOnly));
    // Weekly on Wednesdays from 2023-03-08 up to 2023-03-15: two occurrences.
    QVERIFY(ics.readAll().contains("RRULE:FREQ=WEEKLY;COUNT=2;BYDAY=WE\r\n"));

    // Every picture the conversation page shows (bubbles, avatars) is where the page names it.
    const QString pageFolder = QDir(out).filePath(QStringLiteral("messages/html/John Smith"));
    QFile page(pageFolder + QStringLiteral("/Messages.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QRegularExpressionMatchIterator pictures =
        QRegularExpression(QStringLiteral("(?:src=\"|url\\()([^\")]+)")).globalMatch(html);
    int named = 0;
    while (pictures.hasNext()) {
        const QString picture = QUrl::fromPercentEncoding(pictures.next().captured(1).toUtf8());
        QVERIFY2(QFileInfo::exists(QDir(pageFolder).filePath(picture)), qPrintable(picture));
        ++named;
    }
    QVERIFY(named > 0);
}

void TestBackupCommands::backupUntouched_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList{"info", "{backup}"};
    QTest::newRow("info --json") << QStringList{"info", "{backup}", "--json"};
    QTest::newRow("read") << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--quiet"};
    QTest::newRow("read stopped") << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--cancel-after", "2", "--quiet"};
    QTest::newRow("export") << QStringList{"export", "{backup}", "{out}", "--quiet"};
}

// Every command leaves each file of the backup as it was, and adds none (no -wal, -shm, journal).
void TestBackupCommands::backupUntouched()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QTemporaryDir outDir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    // A listed write-ahead log makes the reader copy the database out.
    SyntheticBackup::exec(made.folder() + QStringLiteral("/Manifest.db"), {QStringLiteral("PRAGMA journal_mode=WAL")});
    const auto before = SyntheticBackup::hashes(dir.path());
    for (QString &argument : arguments)
        argument.replace(QLatin1String("{backup}"), made.folder()).replace(QLatin1String("{out}"), outDir.path());
    const Run run = runTool(QStringList{QStringLiteral("backup")} + arguments);
    QVERIFY(run.exitCode == 0 || run.exitCode == 1);
    QCOMPARE(SyntheticBackup::hashes(dir.path()), before);
}

void TestBackupCommands::refusalWritesNothing()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    made.writePlist(QStringLiteral("Manifest.plist"), {{QStringLiteral("IsEncrypted"), true}}, true);
    const QString out = dir.filePath(QStringLiteral("out.json"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.contains("this backup is encrypted"));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.media"))));
}

void TestBackupCommands::severalDevices()
{
    QTemporaryDir dir;
    SyntheticBackup first(dir.path());
    SyntheticBackup second(dir.path(), QStringLiteral("15.1"), QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddcc"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("info"), dir.path()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("holds 2 backups"));
    QVERIFY(run.err.contains(second.folder().toUtf8() + "  Ann's iPhone, iOS 15.1, 2024-03-14 09:26"));
}

void TestBackupCommands::stoppedReadLeavesNothing()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    const QString out = dir.filePath(QStringLiteral("stopped.json"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out,
                             QStringLiteral("--cancel-after"), QStringLiteral("3"), QStringLiteral("--quiet")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.endsWith("status: 1\n"));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("stopped.media"))));
}

void TestBackupCommands::unexpectedColumns()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path(), QStringLiteral("19.0"));
    PhoneBackups::everyKind(made);
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistoryTemp.storedata"),
                     {QStringLiteral("CREATE TABLE ZCALLRECORD (Z_PK INTEGER PRIMARY KEY, ZWHEN REAL, ZADDRESS BLOB)")});
    const QString out = dir.filePath(QStringLiteral("phone.json"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out,
                             QStringLiteral("--quiet")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray("pdexport: warning: calls: table ZCALLRECORD has no column ZDATE as expected; "
                                 "skipped (iOS 19.0)\n"));
    QVERIFY(run.out.contains("calls: 2 calls\n"));
    QVERIFY(run.out.contains("calendar: 1 event\n"));
}

void TestBackupCommands::exportAsAPersonMeetsIt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // The standard error expected, whole; "~" before it: a line it holds.
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("outLeft");
    QTest::newRow("a filter that keeps nothing")
        << QStringList{"export", "{backup}", "{out}", "--conversation", "nobody", "--only", "messages", "--quiet"} << 1
        << "pdexport: no conversation or chat matches \"nobody\"; nothing was written\n" << false;
    QTest::newRow("since later than until")
        << QStringList{"export", "{backup}", "{out}", "--since", "2024-02-01", "--until", "2024-01-01"} << 2
        << "pdexport: --since 2024-02-01 is later than --until 2024-01-01, so no day is left\n" << false;
    QTest::newRow("kind names in any case")
        << QStringList{"export", "{backup}", "{out}", "--only", "CALLS,Contacts", "--quiet"} << 0 << "" << true;
    QTest::newRow("read given its file without -o")
        << QStringList{"read", "{backup}", "{out}.json"} << 2
        << "pdexport: backup read writes the file that -o names: pdexport backup read {backup} -o {out}.json\n" << false;
    QTest::newRow("Manifest.db names its backup")
        << QStringList{"export", "{backup}/Manifest.db", "{out}", "--only", "calls", "--quiet"} << 0 << "" << true;
    QTest::newRow("output inside the backup")
        << QStringList{"export", "{backup}", "{backup}/out"} << 2
        << "pdexport: {backup}/out lies inside the backup {backup}; give a folder outside it\n" << false;
    QTest::newRow("read into the backup")
        << QStringList{"read", "{backup}", "-o", "{backup}/phone.json"} << 2
        << "pdexport: {backup}/phone.json lies inside the backup {backup}; give a file outside it\n" << false;
    QTest::newRow("output is a file")
        << QStringList{"export", "{backup}", "{file}"} << 2
        << "pdexport: {file} is a file; give a folder to export into\n" << false;
    QTest::newRow("read into a folder")
        << QStringList{"read", "{backup}", "-o", "{dir}"} << 2 << "pdexport: {dir} is a folder; give the name of a file\n" << false;
    QTest::newRow("stopped while reading")
        << QStringList{"export", "{backup}", "{out}", "--cancel-after", "2", "--quiet"} << 1
        << "pdexport: stopped while reading the backup; nothing was written\n" << false;
    QTest::newRow("stopped while writing")
        << QStringList{"export", "{backup}", "{out}", "--jobs", "1", "--cancel-after", "30", "--quiet"} << 1
        << "~pdexport: stopped: " << true;
}

// Each mistake or stop gets one line saying what happened, its exit status, and leaves on disk
// only what was whole.
void TestBackupCommands::exportAsAPersonMeetsIt()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(bool, outLeft);
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    PhoneBackups::everyKind(made);
    const auto before = SyntheticBackup::hashes(made.folder());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString file = dir.filePath(QStringLiteral("a file"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("{backup}"), made.folder()).replace(QLatin1String("{out}"), out)
            .replace(QLatin1String("{file}"), file).replace(QLatin1String("{dir}"), dir.path());
    };
    for (QString &argument : arguments)
        argument = fill(argument);
    const Run run = runTool(QStringList{QStringLiteral("backup")} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (err.startsWith(QLatin1Char('~'))) {
        QVERIFY2(run.err.contains(fill(err.mid(1)).toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
    } else {
        QCOMPARE(QString::fromUtf8(run.err), fill(err));
    }
    if (exitCode != 0)
        QVERIFY2(!run.out.contains("status: 0"), run.out.constData());
    QCOMPARE(QFileInfo::exists(out), outLeft);
    QVERIFY(!QFileInfo::exists(out + QStringLiteral(".json")));
    QCOMPARE(SyntheticBackup::hashes(made.folder()), before);
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().contains(QLatin1String(".pdexport-")), qPrintable(it.filePath()));
}

// The summary names what was read and written per kind, and every link of the start page
// leads to a file or folder that is there.
void TestBackupCommands::summaryAndStartPage()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    PhoneBackups::everyKind(made);
    PhoneBackups::hostileTexts(made, 25);
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(), out, QStringLiteral("--quiet")});
    QCOMPARE(run.exitCode, 0);
    // Two contacts in eight results; the second message store takes the place of the first, so
    // Trip's 3 and Long's 25 messages; the chats hold 1 and 25.
    const QByteArray summary = "summary:\n"
                               "  contacts   2 contacts; 8 files written\n"
                               "  messages   2 conversations, 28 messages; 4 files written\n"
                               "  whatsapp   2 chats, 26 chat messages; 3 files written\n"
                               "  calls      2 calls; 2 files written\n"
                               "  calendar   1 event; 2 files written\n"
                               "  bookmarks  1 bookmark or visit; 2 files written\n"
                               "  notes      1 note; 3 files written\n"
                               "    1 locked notes were left out (the tool cannot open them): \"Locked\" (iOS 17.2)\n";
    QVERIFY2(run.out.contains(summary), run.out.constData());
    QVERIFY(run.out.endsWith("start page -> " + out.toUtf8() + "/index.html\nstatus: 0\n"));
    // The warning once, though it stands in the summary too.
    QCOMPARE(run.err.count("locked notes"), 1);

    QFile page(out + QStringLiteral("/index.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QRegularExpressionMatchIterator links = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).globalMatch(html);
    QStringList targets;
    while (links.hasNext()) {
        const QString target = QUrl::fromPercentEncoding(links.next().captured(1).toUtf8());
        QVERIFY2(QFileInfo::exists(QDir(out).filePath(target)), qPrintable(target));
        targets << target;
    }
    QVERIFY(targets.contains(QStringLiteral("messages/index.html")));
    QVERIFY(targets.contains(QStringLiteral("contacts/cards/")));
    QVERIFY(targets.contains(QStringLiteral("calls/Ann's iPhone's calls.html")));
    QVERIFY(targets.contains(QStringLiteral("phone/phone.json")));
    QCOMPARE(targets.size(), 24);
}

void TestBackupCommands::deviceListMarksRefusals()
{
    QTemporaryDir dir;
    SyntheticBackup good(dir.path());
    SyntheticBackup locked(dir.path(), QStringLiteral("17.2"), QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddcc"));
    locked.writePlist(QStringLiteral("Manifest.plist"), {{QStringLiteral("IsEncrypted"), true}}, true);
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), dir.path(), dir.filePath(QStringLiteral("out"))});
    QCOMPARE(run.exitCode, 2);
    const QList<QByteArray> lines = run.err.split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(1).endsWith(good.folder().toUtf8() + "  Ann's iPhone, iOS 17.2, 2024-03-14 09:26"));
    QVERIFY2(lines.at(2).startsWith("  " + locked.folder().toUtf8() + "  Ann's iPhone, iOS 17.2, 2024-03-14 09:26  (refused: "
                                    "this backup is encrypted"), lines.at(2).constData());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

// Read twice into the same file: one copy of each media file under its first name; a stopped
// third read leaves the file and its media folder as they were, a person's own file among them.
void TestBackupCommands::rereadKeepsOneCopy()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    PhoneBackups::everyKind(made);
    PhoneBackups::hostileTexts(made, 3);
    const QString out = dir.filePath(QStringLiteral("phone.json"));
    const QString media = dir.filePath(QStringLiteral("phone.media"));
    const QStringList read{QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out,
                           QStringLiteral("--quiet")};
    QCOMPARE(runTool(read).exitCode, 0);
    const QStringList first = QDir(media).entryList(QDir::Files, QDir::Name);
    // John's photo (contact 1, a PNG) and the attachment under its cleaned name.
    QCOMPARE(first, (QStringList{QStringLiteral("contact-1.png"), QStringLiteral("img src=x.png")}));
    QCOMPARE(runTool(read).exitCode, 0);
    QCOMPARE(QDir(media).entryList(QDir::Files, QDir::Name), first);
    QFile mine(media + QStringLiteral("/mine.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    QCOMPARE(runTool(read).exitCode, 0);
    QCOMPARE(QDir(media).entryList(QDir::Files, QDir::Name), first + QStringList{QStringLiteral("mine.txt")});
    const auto before = SyntheticBackup::hashes(dir.path() + QStringLiteral("/phone.media"));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    file.close();
    const Run stopped = runTool(read + QStringList{QStringLiteral("--cancel-after"), QStringLiteral("3")});
    QCOMPARE(stopped.exitCode, 1);
    QCOMPARE(stopped.err, QByteArray("pdexport: stopped while reading the backup; nothing was written\n"));
    QCOMPARE(SyntheticBackup::hashes(dir.path() + QStringLiteral("/phone.media")), before);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("backups"), QStringLiteral("phone.json"), QStringLiteral("phone.media")}));
}

QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
