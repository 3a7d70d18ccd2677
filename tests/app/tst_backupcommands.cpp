/*
 * Runs the tool's backup commands (info, read, export) on made-up iPhone backups and checks what a
 * person would get from them: exit status, both output streams and the files left on disk. A test
 * makes a SyntheticBackup in a temporary folder, fills it through PhoneBackups or buildPhone,
 * calls runTool with the command line and compares the result with literal text. The backup must
 * be finished before the tool runs, and where hashes of it are compared, they are taken between
 * those two steps. Exit status 0 stands for a finished command, 1 for one that was stopped or had
 * nothing to write, 2 for one that was refused. The tests share no folders, so they do not depend
 * on the order in which they run.
 */
#include "job/phonedata.h"
#include "job/phonedataloader.h"
#include "support/backupencryptor.h"
#include "support/messagestores.h"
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

// A file of the backup is addressed by one of these domains together with its path inside the
// domain, both when it is added and when pathOf looks it up again.
const QString kHome = QStringLiteral("HomeDomain");
const QString kNotesDomain = QStringLiteral("AppDomainGroup-group.com.apple.notes");

// The phones the counts of info and read are compared on.
enum Phone {
    // Every kind, with what a read leaves out of the counts: a reaction, a status chat, a locked note.
    EveryKind,
    // Notes alone (one locked by its body), messages listed but not copied, a calendar without
    // its table, a chat store that is no database.
    NotesAndGaps,
    // A note store without the table of its notes.
    NotesWithoutTable,
};

// Fills an empty backup with one of the phones above. Nothing is returned: a database that could
// not be made shows in made.ok(), which the caller has to check before it runs the tool.
void buildPhone(SyntheticBackup &made, Phone phone)
{
    // Lacks the header an SQLite file starts with, so opening it as a chat store gives the "file
    // is not a database" reason that the gaps row expects.
    const QByteArray garbage(4096, 'x');
    switch (phone) {
    case EveryKind:
        // The order matters: the message store of hostileTexts takes the place of the one
        // everyKind made, and the statements below go into the store that is there at the end. The
        // 3 is the number of messages in the Long conversation and in the second chat.
        PhoneBackups::everyKind(made);
        PhoneBackups::hostileTexts(made, 3);
        // The reaction points at message m1 and is joined to chat 1 like a message of its own. A
        // count of plain rows would give 7 messages; the expected 6 are Trip's 3 and Long's 3.
        SyntheticBackup::exec(made.pathOf(kHome, QStringLiteral("Library/SMS/sms.db")), {
            QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me, associated_message_guid, "
                           "associated_message_type) VALUES (4, 'm4', 'Liked', 1, 'iMessage', 700000180000000000, 1, 'p:0/m1', 2001)"),
            QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 4)")});
        // A third chat session with one message in it. Counted as a chat it would turn the
        // expected "2 chats, 4 chat messages" into 3 chats and 5 messages.
        SyntheticBackup::exec(made.pathOf(QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"),
                                          QStringLiteral("ChatStorage.sqlite")), {
            QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME) VALUES (3, 'status@broadcast', 'Status')"),
            QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT) VALUES "
                           "(2, 3, 0, 0, 700000000, 'a status')")});
        break;
    case NotesAndGaps:
        // Notes 10 and 11 differ in their bodies: 10 gets one that noteBody made and can be read,
        // 11 gets bytes that make it count as locked. Together they give "1 note, 1 locked note".
        made.addDatabase(kNotesDomain, QStringLiteral("NoteStore.sqlite"), MessageStores::kNotes + QStringList{
            QStringLiteral("INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, ZTITLE1) VALUES (10, 12, 'Open'), (11, 12, 'Shut')"),
            QStringLiteral("INSERT INTO ZICNOTEDATA (ZNOTE, ZDATA) VALUES (10, x'%1'), (11, x'62706c697374')")
                .arg(QString::fromLatin1(MessageStores::noteBody(QStringLiteral("open")).toHex()))});
        // With nullptr for the content the file is listed in the index but not put into the
        // folder, which is a different reason from a file that the index does not list at all.
        made.addFile(kHome, QStringLiteral("Library/SMS/sms.db"), nullptr);
        // A sound database with a table Calendar but no CalendarItem, so the reason reported is
        // the lacking table and not an unreadable file.
        made.addDatabase(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"),
                         {QStringLiteral("CREATE TABLE Calendar (ROWID INTEGER PRIMARY KEY, title TEXT)")});
        made.addFile(QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"), QStringLiteral("ChatStorage.sqlite"),
                     &garbage);
        break;
    case NotesWithoutTable:
        // Leaves out the statement at index 1, the one that creates ZICCLOUDSYNCINGOBJECT. The
        // expected text names that table, so a change in the order of MessageStores::kNotes has to
        // be followed here.
        made.addDatabase(kNotesDomain, QStringLiteral("NoteStore.sqlite"), {MessageStores::kNotes.at(0), MessageStores::kNotes.at(2)});
        break;
    }
}

using Run = testsupport::ToolRun;
using testsupport::runTool;

} // namespace

// Qt Test calls the private slots as tests; a slot whose name ends in _data runs first and fills
// the table of rows for the test of the same name, which then runs once per row. A new test
// therefore needs its declaration among these slots, or it is not run.
class TestBackupCommands : public QObject
{
    Q_OBJECT

private slots:
    void info();
    void countsAgree_data();
    void countsAgree();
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

// Asks for the same backup twice, as text and as JSON. The first run is given the folder above the
// backup, which is enough while it holds a single one; severalDevices shows the refusal when it
// holds two.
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
    // Compared as the end of the output, so the order of the kinds, the column widths and the fact
    // that nothing follows them are all fixed. Kinds the backup lacks still have their line.
    QVERIFY(text.out.endsWith("contacts   2 contacts\n"
                              "messages   1 conversation, 1 message\n"
                              "calls      2 calls\n"
                              "calendar   1 event\n"
                              "bookmarks  1 bookmark or visit\n"
                              "notes      missing: not in this backup\n"
                              "whatsapp   missing: not in this backup\n"));
    const Run json = runTool({QStringLiteral("backup"), QStringLiteral("info"), made.folder(), QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(object.value(QStringLiteral("device")).toString(), QStringLiteral("Ann's iPhone"));
    QCOMPARE(object.value(QStringLiteral("model")).toString(), QStringLiteral("iPhone14,2"));
    // The default of true makes a key that is absent or no boolean fail the comparison instead of
    // passing as "not encrypted".
    QCOMPARE(object.value(QStringLiteral("encrypted")).toBool(true), false);
    // The whole map is compared: notes and whatsapp, which this backup lacks, must have no entry
    // here, not an entry of 0. For messages the number is that of conversations, the "records"
    // below.
    QCOMPARE(object.value(QStringLiteral("counts")).toObject().toVariantMap(),
             (QVariantMap{{QStringLiteral("contacts"), 2}, {QStringLiteral("calls"), 2},
                          {QStringLiteral("calendar"), 1}, {QStringLiteral("bookmarks"), 1},
                          {QStringLiteral("messages"), 1}}));
    // Beside the plain numbers, each kind's records and items in words, or why it is missing.
    const QJsonObject kinds = object.value(QStringLiteral("kinds")).toObject();
    QCOMPARE(kinds.keys(), (QStringList{"bookmarks", "calendar", "calls", "contacts", "messages", "notes", "whatsapp"}));
    QCOMPARE(kinds.value(QStringLiteral("messages")).toObject().toVariantMap(),
             (QVariantMap{{QStringLiteral("records"), 1}, {QStringLiteral("items"), 1},
                          {QStringLiteral("words"), QStringLiteral("1 conversation, 1 message")}}));
    // Calls have no "items" entry, because a call is a record without parts; a conversation has
    // one for its messages. A kind that is missing has neither number, just the reason and the
    // words.
    QCOMPARE(kinds.value(QStringLiteral("calls")).toObject().toVariantMap(),
             (QVariantMap{{QStringLiteral("records"), 2}, {QStringLiteral("words"), QStringLiteral("2 calls")}}));
    QCOMPARE(kinds.value(QStringLiteral("notes")).toObject().toVariantMap(),
             (QVariantMap{{QStringLiteral("missing"), QStringLiteral("not in this backup")},
                          {QStringLiteral("words"), QStringLiteral("missing: not in this backup")}}));
}

// Info and read count the same records and items in the same words, and name a kind the backup
// lacks as missing, with the reason, in both; read shows only the kinds asked for.
void TestBackupCommands::countsAgree_data()
{
    // The info column is the end of what info prints, the read column is what read prints before
    // its closing "written" and "status" lines. The options go to read alone, so info shows the
    // same lines whatever a row asks read for.
    QTest::addColumn<int>("phone");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("read");
    // Trip holds three messages and a reaction, which is a line of the first; Long three more.
    // The chats hold one and three; the status chat is none. One note is read, one is locked.
    QTest::newRow("every kind")
        << int(EveryKind) << QStringList()
        << QByteArray("contacts   2 contacts\n"
                      "messages   2 conversations, 6 messages\n"
                      "calls      2 calls\n"
                      "calendar   1 event\n"
                      "bookmarks  1 bookmark or visit\n"
                      "notes      1 note, 1 locked note\n"
                      "whatsapp   2 chats, 4 chat messages\n")
        << QByteArray("contacts: 2 contacts, 1 group\n"
                      "messages: 2 conversations, 6 messages\n"
                      "calls: 2 calls\n"
                      "calendar: 1 event\n"
                      "bookmarks: 1 bookmark or visit\n"
                      "notes: 1 note, 1 locked note\n"
                      "whatsapp: 2 chats, 4 chat messages\n");
    // The kinds come out in the tool's own order, notes before whatsapp, though the option names
    // them the other way round. Info is not compared again here: an output ends with an empty
    // array in any case.
    QTest::newRow("chats and notes asked for")
        << int(EveryKind) << QStringList{"--only", "whatsapp,notes"} << QByteArray()
        << QByteArray("notes: 1 note, 1 locked note\n"
                      "whatsapp: 2 chats, 4 chat messages\n");
    // Messages the backup holds, of which the days asked for keep none: counted, not missing.
    QTest::newRow("no message in the days asked for")
        << int(EveryKind) << QStringList{"--only", "messages", "--since", "2030-01-01"} << QByteArray()
        << QByteArray("messages: 0 conversations, 0 messages\n");
    // Shared by the two rows below, since both run info on the same phone. Four different reasons
    // stand in it: not in the backup, listed but absent, a table lacking, and a file that is no
    // database.
    const QByteArray gaps("contacts   missing: not in this backup\n"
                          "messages   missing: listed in the index but absent from the folder (sms.db)\n"
                          "calls      missing: not in this backup\n"
                          "calendar   missing: the database lacks its table CalendarItem (Calendar.sqlitedb)\n"
                          "bookmarks  missing: not in this backup\n"
                          "notes      1 note, 1 locked note\n"
                          "whatsapp   missing: the database cannot be read (ChatStorage.sqlite: file is not a database)\n");
    QTest::newRow("gaps, every kind asked for")
        << int(NotesAndGaps) << QStringList() << gaps
        << QByteArray("contacts: missing: not in this backup\n"
                      "messages: missing: listed in the index but absent from the folder (sms.db)\n"
                      "calls: missing: not in this backup\n"
                      "calendar: missing: the database lacks its table CalendarItem (Calendar.sqlitedb)\n"
                      "bookmarks: missing: not in this backup\n"
                      "notes: 1 note, 1 locked note\n"
                      "whatsapp: missing: the database cannot be read (ChatStorage.sqlite: file is not a database)\n");
    // No line of contacts, which were neither asked for nor in the backup.
    QTest::newRow("gaps, notes asked for")
        << int(NotesAndGaps) << QStringList{"--only", "notes"} << gaps << QByteArray("notes: 1 note, 1 locked note\n");
    // The three last lines of info are enough here: they show the reason for notes between two
    // kinds that are simply not in the backup.
    QTest::newRow("note store without its table")
        << int(NotesWithoutTable) << QStringList{"--only", "notes"}
        << QByteArray("bookmarks  missing: not in this backup\n"
                      "notes      missing: the database lacks its table ZICCLOUDSYNCINGOBJECT (NoteStore.sqlite)\n"
                      "whatsapp   missing: not in this backup\n")
        << QByteArray("notes: missing: the database lacks its table ZICCLOUDSYNCINGOBJECT (NoteStore.sqlite)\n");
}

// Builds the row's phone, then holds info and read against the row's texts. The agreement of the
// two commands lies in the table, where the same words stand in both columns; the outputs are not
// compared with each other.
void TestBackupCommands::countsAgree()
{
    QFETCH(int, phone);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, read);
    QTemporaryDir dir;
    SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
    buildPhone(made, Phone(phone));
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const Run shown = runTool({QStringLiteral("backup"), QStringLiteral("info"), made.folder()});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(shown.out.endsWith(info), shown.out.constData());
    const QString out = dir.filePath(QStringLiteral("phone.json"));
    // Missing kinds are no failure: the rows with gaps expect exit status 0 as well, with the
    // reason standing in the output.
    const Run run = runTool(QStringList{QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"),
                                        out, QStringLiteral("--quiet")} + options);
    QCOMPARE(run.exitCode, 0);
    // Compared whole, so a line for a kind that was not asked for fails the test. It also fixes
    // that --quiet keeps the counts, the name of the written file and the status.
    QCOMPARE(run.out, read + "written: " + out.toUtf8() + "\nstatus: 0\n");
}

// Takes the written file back in through PhoneDataLoader, so what is checked is what a later
// export would work on, and not the layout of the JSON.
void TestBackupCommands::readWritesPhoneData()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    // The folder "out" does not exist yet; read has to make it.
    const QString out = dir.filePath(QStringLiteral("out/phone.json"));
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out,
                             QStringLiteral("--quiet")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.endsWith("status: 0\n"));
    PhoneData data;
    PhoneDataLoader loader;
    QVERIFY2(loader.load(out, data), qPrintable(loader.errorString()));
    // The size comes first because QCOMPARE leaves the test on a mismatch, before at(0) below
    // could reach past the end of the list.
    QCOMPARE(data.contacts.size(), 2);
    QCOMPARE(data.contacts.at(0)->phones.at(0)->label, QStringLiteral("mobile"));
    QCOMPARE(data.contacts.at(0)->photo, PhoneBackups::greenPng());
    QCOMPARE(data.groups.value(QStringLiteral("Family")), 3);
    // The photo stands under the card's number and address, and under the conversation's
    // handle that the matching rule gives to John, which is where the pages look it up.
    QCOMPARE(data.avatars.keys(), (QStringList{QStringLiteral("(555) 010-0100"), QStringLiteral("+15550100100"),
                                               QStringLiteral("john@example.org")}));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out/phone.media/contact-1.png"))));
    // Just the kinds kept as record sets appear here. The backup also holds contacts and a
    // conversation, but the contacts were checked through their own list above and neither kind
    // has a key in this map.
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

// Runs a whole export and looks into three of its results: the expected files exist, the
// calendar's repetition is written as a rule, and the pictures named by a conversation page are on
// disk.
void TestBackupCommands::exportWritesEveryKind()
{
    QFETCH(bool, relative);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    const QString out = dir.filePath(QStringLiteral("export"));
    // In the relative case the tool is started in dir.path() and given "export", which names the
    // same folder as out. The checks below can therefore use out for both rows.
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(),
                             relative ? QStringLiteral("export") : out, QStringLiteral("--quiet")},
                            relative ? dir.path() : QString());
    QCOMPARE(run.exitCode, 0);
    // Checked besides the exit status, so that a message about a single failed result is noticed
    // and printed with the failure.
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
    // Captures what follows src=" or url( up to the next quote or closing bracket. From
    // src="image/a%20b.png" it takes image/a%20b.png, which the loop decodes to image/a b.png
    // before it looks for the file.
    QRegularExpressionMatchIterator pictures =
        QRegularExpression(QStringLiteral("(?:src=\"|url\\()([^\")]+)")).globalMatch(html);
    int named = 0;
    while (pictures.hasNext()) {
        const QString picture = QUrl::fromPercentEncoding(pictures.next().captured(1).toUtf8());
        QVERIFY2(QFileInfo::exists(QDir(pageFolder).filePath(picture)), qPrintable(picture));
        ++named;
    }
    // Without this a page that names no picture, or writes them in a form the pattern does not
    // match, would pass with the loop never entered.
    QVERIFY(named > 0);
}

// Five commands, once on a plain and once on an encrypted backup, make ten rows. The temporary
// folders do not exist yet when the table is filled, so {backup} and {out} stand in the arguments
// until the test puts the real paths in.
void TestBackupCommands::backupUntouched_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("encrypted");
    for (const bool encrypted : {false, true}) {
        const char *suffix = encrypted ? ", encrypted" : "";
        QTest::addRow("info%s", suffix) << QStringList{"info", "{backup}"} << encrypted;
        QTest::addRow("info --json%s", suffix) << QStringList{"info", "{backup}", "--json"} << encrypted;
        QTest::addRow("read%s", suffix) << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--quiet"} << encrypted;
        QTest::addRow("read stopped%s", suffix)
            << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--cancel-after", "2", "--quiet"} << encrypted;
        QTest::addRow("export%s", suffix) << QStringList{"export", "{backup}", "{out}", "--quiet"} << encrypted;
    }
}

// Every command leaves each file of the backup as it was, and adds none (no -wal, -shm, journal).
void TestBackupCommands::backupUntouched()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, encrypted);
    QTemporaryDir dir;
    // The results go into a second temporary folder, because the hashes cover the whole of the
    // first one and a file written there would count as a change.
    QTemporaryDir outDir;
    SyntheticBackup made(dir.path());
    PhoneBackups::everyKind(made);
    // A listed write-ahead log makes the reader copy the database out.
    SyntheticBackup::exec(made.folder() + QStringLiteral("/Manifest.db"), {QStringLiteral("PRAGMA journal_mode=WAL")});
    // Encrypts the finished folder, so this has to follow the last change to its contents. The
    // password is set after the check on encrypt, which could leave the test early with the
    // variable still set.
    if (encrypted) {
        BackupEncryptor encryptor;
        QVERIFY(encryptor.encrypt(made.folder()));
        qputenv("PDEXPORT_BACKUP_PASSWORD", "correct horse");
    }
    // Taken after the journal change and the encryption, which both alter the files themselves.
    // Comparing the two results as a whole finds a changed file as well as one that was added or
    // removed.
    const auto before = SyntheticBackup::hashes(dir.path());
    for (QString &argument : arguments)
        argument.replace(QLatin1String("{backup}"), made.folder()).replace(QLatin1String("{out}"), outDir.path());
    const Run run = runTool(QStringList{QStringLiteral("backup")} + arguments);
    // Cleared before the next check can leave the test, so that the password does not reach the
    // runs of later rows and tests.
    qunsetenv("PDEXPORT_BACKUP_PASSWORD");
    // Status 1 is accepted for the rows stopped by --cancel-after. Status 2 is not: a refused
    // command would leave the backup as it was without having read it, and the comparison below
    // would prove nothing.
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());
    QCOMPARE(SyntheticBackup::hashes(dir.path()), before);
}

// A backup that calls itself encrypted but has no keybag cannot be opened with a password either,
// so it is refused with status 2 and one line. Neither the output file nor the media folder named
// after it may be left behind.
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
    QVERIFY(run.err.contains("this backup is encrypted, but Manifest.plist holds no keybag"));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.media"))));
}

// The two backups lie side by side in one folder, so the folder given does not say which is meant.
// The tool refuses with status 2 and lists them with device, version and date; the 15.1 given to
// the second shows that the details come from that backup.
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

// A stop is no refusal: the exit status is 1 and the status line is still printed. Neither the
// file nor its media folder is there afterwards, so a person does not take part of a phone for the
// whole.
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
    // A further call store with the expected table name but unknown columns, added to the good
    // one. It is skipped with a warning, and the two calls of the good store are still counted.
    // The exact comparison of the error output below also shows that nothing else is warned about.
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

// Status 2 marks arguments that are refused before work starts, status 1 a run that was stopped or
// found nothing to write. The outLeft column says whether the folder {out} exists afterwards,
// which is so for the successful exports and for the one stopped while writing.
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
    // The file name is given where it is not expected. The test checks for every row that no
    // {out}.json exists, which is the file this one would have written.
    QTest::newRow("read given its file without -o")
        << QStringList{"read", "{backup}", "{out}.json"} << 2
        << "pdexport: backup read writes the file that -o names: pdexport backup read {backup} -o {out}.json\n" << false;
    // A person may pick the file Manifest.db instead of the folder it lies in; the tool takes it
    // as the backup around it.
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
    // The larger count lets the reading finish, so the stop falls into the writing. What was
    // already exported stays, hence the true at the end, and just the beginning of the message is
    // compared.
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
    // An empty file that really exists, for the row that gives {file} as the folder to export
    // into.
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Takes the text by value because replace changes the string it is called on. The arguments
    // and the expected message both go through it, so they name the same paths.
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("{backup}"), made.folder()).replace(QLatin1String("{out}"), out)
            .replace(QLatin1String("{file}"), file).replace(QLatin1String("{dir}"), dir.path());
    };
    for (QString &argument : arguments)
        argument = fill(argument);
    const Run run = runTool(QStringList{QStringLiteral("backup")} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    // With the mark, the rest of the text has to stand somewhere in the error output and the
    // output must be one line. Without it the output is compared whole, and a second line would
    // already fail there.
    if (err.startsWith(QLatin1Char('~'))) {
        QVERIFY2(run.err.contains(fill(err.mid(1)).toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
    } else {
        QCOMPARE(QString::fromUtf8(run.err), fill(err));
    }
    // The exit status and the printed status must not contradict each other. A refused command may
    // print no status line at all, so just the wrong one is looked for.
    if (exitCode != 0)
        QVERIFY2(!run.out.contains("status: 0"), run.out.constData());
    QCOMPARE(QFileInfo::exists(out), outLeft);
    QVERIFY(!QFileInfo::exists(out + QStringLiteral(".json")));
    QCOMPARE(SyntheticBackup::hashes(made.folder()), before);
    // Looks through the whole temporary folder for paths that hold ".pdexport-", the names of
    // unfinished work. Hidden entries are asked for because a name that begins with a dot is left
    // out of a listing otherwise.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().contains(QLatin1String(".pdexport-")), qPrintable(it.filePath()));
}

// The summary names what was read and written per kind, and every link of the start page
// leads to a file or folder that is there.
void TestBackupCommands::summaryAndStartPage()
{
    QTemporaryDir dir;
    // The backup lies in a folder of its own so that the export can go beside it: an output folder
    // inside the backup is refused.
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
                               "  notes      1 note, 1 locked note; 3 files written\n"
                               "    1 locked notes were left out (the tool cannot open them): \"Locked\" (iOS 17.2)\n";
    // The lines are looked for as one block, so their order and the absence of other lines between
    // them count too. The note left out is named under its kind, with the reason.
    QVERIFY2(run.out.contains(summary), run.out.constData());
    QVERIFY(run.out.endsWith("start page -> " + out.toUtf8() + "/index.html\nstatus: 0\n"));
    // The warning once, though it stands in the summary too.
    QCOMPARE(run.err.count("locked notes"), 1);

    QFile page(out + QStringLiteral("/index.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // Takes the links in the order of the page and keeps repeated ones. They are decoded before
    // use, as in "Ann%27s%20iPhone", which stands for "Ann's iPhone".
    QRegularExpressionMatchIterator links = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).globalMatch(html);
    QStringList targets;
    while (links.hasNext()) {
        const QString target = QUrl::fromPercentEncoding(links.next().captured(1).toUtf8());
        QVERIFY2(QFileInfo::exists(QDir(out).filePath(target)), qPrintable(target));
        targets << target;
    }
    QVERIFY(targets.contains(QStringLiteral("messages/index.html")));
    // The slash at the end marks a folder; the existence check in the loop accepts folders as well
    // as files.
    QVERIFY(targets.contains(QStringLiteral("contacts/cards/")));
    QVERIFY(targets.contains(QStringLiteral("calls/Ann's iPhone's calls.html")));
    QVERIFY(targets.contains(QStringLiteral("phone/phone.json")));
    // Fixes the number of links, repeated ones included. A further result or kind on the start
    // page changes it, and the counts of files in the summary above may have to follow.
    QCOMPARE(targets.size(), 24);
}

// Three devices in one folder, so the export is refused and lists them. Each is in another state:
// one that can be read, one marked as encrypted, and one whose Status.plist says that the backup
// was not finished.
void TestBackupCommands::deviceListMarksRefusals()
{
    QTemporaryDir dir;
    SyntheticBackup good(dir.path());
    // An encrypted device opens with its password, so it is marked, not refused.
    SyntheticBackup locked(dir.path(), QStringLiteral("17.2"), QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddcc"));
    locked.writePlist(QStringLiteral("Manifest.plist"), {{QStringLiteral("IsEncrypted"), true}}, true);
    SyntheticBackup cut(dir.path(), QStringLiteral("17.2"), QStringLiteral("ffffffffffffffffffffffffffffffffffffffff"));
    cut.writePlist(QStringLiteral("Status.plist"), {{QStringLiteral("SnapshotState"), QStringLiteral("uploading")}}, true);
    const Run run = runTool({QStringLiteral("backup"), QStringLiteral("export"), dir.path(), dir.filePath(QStringLiteral("out"))});
    QCOMPARE(run.exitCode, 2);
    const QList<QByteArray> lines = run.err.split('\n');
    // One line of message, three devices and the empty piece after the last line break make five.
    // The check also keeps the at() calls below within the list.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(1).endsWith(good.folder().toUtf8() + "  Ann's iPhone, iOS 17.2, 2024-03-14 09:26"));
    QCOMPARE(lines.at(2), "  " + locked.folder().toUtf8() + "  Ann's iPhone, iOS 17.2, 2024-03-14 09:26  (encrypted)");
    // Compared from the start of the line, since the reason goes on after the words given here.
    QVERIFY2(lines.at(3).startsWith("  " + cut.folder().toUtf8() + "  Ann's iPhone, iOS 17.2, 2024-03-14 09:26  (refused: "
                                    "the backup did not finish"), lines.at(3).constData());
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
    // Kept as one list so that the repeated runs are the same command; the last one just adds the
    // option that stops it.
    const QStringList read{QStringLiteral("backup"), QStringLiteral("read"), made.folder(), QStringLiteral("-o"), out,
                           QStringLiteral("--quiet")};
    QCOMPARE(runTool(read).exitCode, 0);
    const QStringList first = QDir(media).entryList(QDir::Files, QDir::Name);
    // John's photo (contact 1, a PNG) and the attachment under its cleaned name.
    QCOMPARE(first, (QStringList{QStringLiteral("contact-1.png"), QStringLiteral("img src=x.png")}));
    QCOMPARE(runTool(read).exitCode, 0);
    // The same names again: a second copy of the photo or the attachment under another name would
    // make the list longer.
    QCOMPARE(QDir(media).entryList(QDir::Files, QDir::Name), first);
    // A file the tool did not write, put into its media folder. It has to outlast a complete read
    // as well as a stopped one.
    QFile mine(media + QStringLiteral("/mine.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    QCOMPARE(runTool(read).exitCode, 0);
    // Appending the name gives the sorted order the listing asks for, because "mine.txt" comes
    // after "contact-1.png" and "img src=x.png".
    QCOMPARE(QDir(media).entryList(QDir::Files, QDir::Name), first + QStringList{QStringLiteral("mine.txt")});
    const auto before = SyntheticBackup::hashes(dir.path() + QStringLiteral("/phone.media"));
    QFile file(out);
    // Read and closed before the stopped run, then opened again after it, so that the comparison
    // sees the file then under that name and not one still held open.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    file.close();
    const Run stopped = runTool(read + QStringList{QStringLiteral("--cancel-after"), QStringLiteral("3")});
    QCOMPARE(stopped.exitCode, 1);
    QCOMPARE(stopped.err, QByteArray("pdexport: stopped while reading the backup; nothing was written\n"));
    QCOMPARE(SyntheticBackup::hashes(dir.path() + QStringLiteral("/phone.media")), before);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    // The whole content of the temporary folder, hidden entries included, so a work file or folder
    // left by the stopped read would show as a fourth name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("backups"), QStringLiteral("phone.json"), QStringLiteral("phone.media")}));
}

// Supplies main and runs the slots of the class. The moc file has to be included in this source,
// after the class, because a class with Q_OBJECT that is declared in a .cpp file has no header for
// its generated code to include.
QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
