#include "job/phonedata.h"
#include "job/phonedataloader.h"
#include "support/messagestores.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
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

QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One backup with a row or two of every kind read.
void fill(SyntheticBackup &made)
{
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Smith'), (2, NULL, NULL)"),
        QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES (1, 1, 3, 1, '(555) 010-0100'), "
                       "(2, 1, 4, NULL, 'john@example.org')"),
        QStringLiteral("INSERT INTO ABGroup (ROWID, Name) VALUES (3, 'Family')"),
        QStringLiteral("INSERT INTO ABGroupMembers (group_id, member_type, member_id) VALUES (3, 0, 1)")});
    const QString images = made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBookImages.sqlitedb"),
                                            BackupSchemas::kAddressBookImages);
    SyntheticBackup::exec(images, {QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (1, x'%1')")
                                       .arg(QString::fromLatin1(png().toHex()))});
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZADDRESS) VALUES "
                       "(1, 1, 1, 1, 700000000, 60, '+15550100100'), (2, 0, 1, 0, 701000000, 0, '+44 20 7946 0000')")});
    made.addDatabase(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), BackupSchemas::kCalendar + QStringList{
        QStringLiteral("INSERT INTO CalendarItem (ROWID, summary, start_date, start_tz, end_date, all_day) VALUES "
                       "(1, 'Stand-up', 700000000, 'UTC', 700003600, 0)"),
        QStringLiteral("INSERT INTO Recurrence (frequency, interval, end_date, specifier, owner_id) VALUES "
                       "(2, 1, 700600000, 'D=0WE', 1)")});
    // John's number as the messages database writes it, not as his card does.
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid) VALUES (1, 'c1')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'hi', 1, 'iMessage', 700000000000000000, 0)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1)")});
    made.addDatabase(kHome, QStringLiteral("Library/Safari/Bookmarks.db"), BackupSchemas::kBookmarks + QStringList{
        QStringLiteral("INSERT INTO bookmarks (id, parent, title, url) VALUES (0, NULL, '', NULL), (1, 0, 'Example', 'https://example.com/')")});
}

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
};

void TestBackupCommands::info()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    fill(made);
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
    fill(made);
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
    QCOMPARE(data.contacts.at(0)->photo, png());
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
    fill(made);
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
    fill(made);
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
    fill(made);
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
    fill(made);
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
    fill(made);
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

QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
