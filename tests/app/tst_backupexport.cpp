#include "job/backupexport.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "support/phonebackups.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <thread>

namespace {

using Run = testsupport::ToolRun;
using testsupport::runTool;

const QString kOwner = QStringLiteral("Ann's iPhone");

// Every file under folder with its bytes; a calendar's stamp of the moment it was written is
// the one line that differs between two runs, and is left out.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

QByteArray withoutStamp(QByteArray bytes)
{
    const int at = bytes.indexOf("DTSTAMP:");
    if (at >= 0)
        bytes.remove(at, bytes.indexOf('\n', at) + 1 - at);
    return bytes;
}

QMap<QString, QByteArray> stampless(const QString &folder)
{
    QMap<QString, QByteArray> files = tree(folder);
    for (QByteArray &bytes : files)
        bytes = withoutStamp(bytes);
    return files;
}

// The folders a stage or a set-aside media folder would leave.
QStringList leftovers(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1String(".pdexport-")))
            found << path;
    }
    return found;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? withoutStamp(file.readAll()) : QByteArray("(missing)");
}

struct Phone {
    QTemporaryDir dir;
    QString device;
    Phone()
    {
        SyntheticBackup made(dir.filePath(QStringLiteral("backups")));
        PhoneBackups::everyKind(made);
        PhoneBackups::hostileTexts(made, 25);
        device = made.folder();
    }
};

} // namespace

class TestBackupExport : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsTheStepCommands_data();
    void sameBytesAsTheStepCommands();
    void recordsHandedOver();
    void setsTakenByTheirDataType_data();
    void setsTakenByTheirDataType();
    void stopAtEveryStep();
    void stopFromAnotherThread();
    void failingStepReported();
    void reExportReplacesWhatItWrote();
};

void TestBackupExport::sameBytesAsTheStepCommands_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one after another") << 1;
    QTest::newRow("eight at once") << 8;
}

// Each result holds the bytes its own command writes from the phone-data file the export wrote,
// whatever the number of steps at once.
void TestBackupExport::sameBytesAsTheStepCommands()
{
    QFETCH(int, jobs);
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    const QString out = phone.dir.filePath(QStringLiteral("out"));
    BackupExport job(backup);
    BackupExport::Options options;
    options.jobs = jobs;
    job.setOptions(options);
    QCOMPARE(job.run(out), BackupExport::Done);
    QVERIFY(leftovers(out).isEmpty());
    const QString data = out + QStringLiteral("/phone/phone.json");
    const QString by = phone.dir.filePath(QStringLiteral("by-command"));
    struct Command {
        QStringList arguments;
        QString made;      // under by-command
        QString result;    // under out
    };
    const QList<Command> commands = {
        {{"contacts", "export", "csv", data, by + "/contacts.csv"}, "contacts.csv", "contacts/contacts.csv"},
        {{"contacts", "export", "csv-outlook", data, by + "/o.csv"}, "o.csv", "contacts/contacts-outlook.csv"},
        {{"contacts", "export", "vcard-gmail", data, by + "/g.vcf"}, "g.vcf", "contacts/contacts-gmail.vcf"},
        {{"contacts", "export", "vcard", data, by + "/cards", "--per-contact"}, "cards/John Smith.vcf", "contacts/cards/John Smith.vcf"},
        {{"records", "export", "csv", data, "calls", by, "--owner", kOwner, "--kind", "calls"}, "calls/Ann's iPhone's calls.csv", "calls/Ann's iPhone's calls.csv"},
        {{"records", "export", "ics", data, "calendar", by, "--owner", kOwner, "--kind", "calendar"}, "calendar/Ann's iPhone's calendar.ics", "calendar/Ann's iPhone's calendar.ics"},
        {{"records", "export", "html", data, "bookmarks", by, "--owner", kOwner, "--kind", "bookmarks"}, "bookmarks/Ann's iPhone's bookmarks.html", "bookmarks/Ann's iPhone's bookmarks.html"},
        {{"records", "export", "txt", data, "notes", by, "--owner", kOwner, "--kind", "notes"}, "notes/Ann's iPhone's notes.txt", "notes/Ann's iPhone's notes.txt"},
        {{"records", "export", "csv", data, "whatsapp", by, "--owner", kOwner, "--kind", "whatsapp"}, "whatsapp/Ann's iPhone's whatsapp.csv", "whatsapp/Ann's iPhone's whatsapp.csv"},
    };
    // The message files are the exception: the export walks each conversation oldest first,
    // while the command keeps a host's order; the comparison of both runs below covers them.
    for (const Command &command : commands) {
        const Run run = runTool(command.arguments + QStringList{QStringLiteral("--quiet")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(bytesOf(out + QLatin1Char('/') + command.result), bytesOf(by + QLatin1Char('/') + command.made));
    }
    // The pages too are the same whatever the number of steps at once.
    BackupExport again(backup);
    options.jobs = jobs == 1 ? 8 : 1;
    again.setOptions(options);
    const QString other = phone.dir.filePath(QStringLiteral("other"));
    QCOMPARE(again.run(other), BackupExport::Done);
    QMap<QString, QByteArray> first = stampless(out);
    QMap<QString, QByteArray> second = stampless(other);
    // The phone-data file names its media folder by its own path.
    first.remove(QStringLiteral("phone/phone.json"));
    second.remove(QStringLiteral("phone/phone.json"));
    QCOMPARE(first.keys(), second.keys());
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(it.value() == second.value(it.key()), qPrintable(it.key()));
}

// Records a host holds are exported as they are and stay the host's.
void TestBackupExport::recordsHandedOver()
{
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    BackupReader reader(backup);
    BackupContents contents;
    QVERIFY(reader.read(contents));
    const int sessions = contents.sessions.size();
    BackupExport job(contents, QStringLiteral("Ann"));
    const QString out = phone.dir.filePath(QStringLiteral("out"));
    QCOMPARE(job.run(out), BackupExport::Done);
    QCOMPARE(contents.sessions.size(), sessions);
    QVERIFY(QFileInfo(out + QStringLiteral("/calls/Ann's calls.html")).isFile());
    QVERIFY(QFileInfo(out + QStringLiteral("/messages/index.html")).isFile());
    QCOMPARE(job.startPage(), out + QStringLiteral("/index.html"));
    const QList<BackupExport::KindSummary> summary = job.summary();
    QCOMPARE(summary.first().kind, QStringLiteral("contacts"));
    QCOMPARE(summary.first().counted, QStringLiteral("2 contacts"));
    // The second fill's message store takes the place of the first's: Trip's 3 and Long's 25.
    QCOMPARE(summary.at(1).counted, QStringLiteral("2 conversations, 28 messages"));
    QCOMPARE(summary.at(2).counted, QStringLiteral("2 chats, 26 chat messages"));
    QCOMPARE(summary.last().kind, QStringLiteral("notes"));
    QCOMPARE(summary.last().left, QStringList{QStringLiteral("1 locked notes were left out (the tool cannot open them): \"Locked\" (iOS 17.2)")});
}

void TestBackupExport::setsTakenByTheirDataType_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("hostName");
    QTest::newRow("chats") << QStringLiteral("whatsapp") << QStringLiteral("chats");
    QTest::newRow("notes") << QStringLiteral("notes") << QStringLiteral("My notes");
    QTest::newRow("calls") << QStringLiteral("calls") << QStringLiteral("phone calls");
}

// A host's record set under a name of its own is exported as the kind its data type says, to
// the same bytes; a host that keeps its own phone data gets no phone-data file.
void TestBackupExport::setsTakenByTheirDataType()
{
    QFETCH(QString, kind);
    QFETCH(QString, hostName);
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    BackupContents contents;
    QVERIFY(BackupReader(backup).read(contents));
    const QString named = phone.dir.filePath(QStringLiteral("named"));
    BackupExport byKind(contents, QStringLiteral("Ann"));
    QCOMPARE(byKind.run(named), BackupExport::Done);

    QVERIFY(contents.recordSets.contains(kind));
    contents.recordSets.insert(hostName, contents.recordSets.take(kind));
    const QString renamed = phone.dir.filePath(QStringLiteral("renamed"));
    BackupExport byType(contents, QStringLiteral("Ann"));
    BackupExport::Options options;
    options.phoneDataFile = false;
    byType.setOptions(options);
    QCOMPARE(byType.run(renamed), BackupExport::Done);

    QMap<QString, QByteArray> first = stampless(named);
    const QMap<QString, QByteArray> second = stampless(renamed);
    QVERIFY(!QFileInfo::exists(renamed + QStringLiteral("/phone")));
    for (const QString &path : first.keys()) {
        if (path.startsWith(QLatin1String("phone/")))
            first.remove(path);
    }
    // The start page and the list of what was written name the phone-data file only where it is.
    QVERIFY(first.value(QStringLiteral("index.html")).contains("phone/phone.json"));
    QVERIFY(!second.value(QStringLiteral("index.html")).contains("phone.json"));
    for (const QString &path : {QStringLiteral("index.html"), QStringLiteral(".pdexport.list")})
        first.remove(path);
    QMap<QString, QByteArray> compared = second;
    compared.remove(QStringLiteral("index.html"));
    compared.remove(QStringLiteral(".pdexport.list"));
    QCOMPARE(compared.keys(), first.keys());
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(it.value() == compared.value(it.key()), qPrintable(it.key()));
    QCOMPARE(byType.summary().size(), byKind.summary().size());
    for (int i = 0; i < byKind.summary().size(); ++i)
        QCOMPARE(byType.summary().at(i).counted, byKind.summary().at(i).counted);
}

// A stop at any step keeps the steps before it whole, writes none from it on, and leaves no
// stage; the index is written for the pages that are whole.
void TestBackupExport::stopAtEveryStep()
{
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    BackupExport::Options options;
    options.jobs = 1;
    BackupExport plan(backup);
    plan.setOptions(options);
    QCOMPARE(plan.run(phone.dir.filePath(QStringLiteral("whole"))), BackupExport::Done);
    const QList<BackupExport::Step> all = plan.steps();
    QCOMPARE(all.size(), 25);
    QCOMPARE(all.last().words, QStringLiteral("conversation index"));
    for (int at = 0; at < all.size(); ++at) {
        const QString out = phone.dir.filePath(QStringLiteral("stopped-%1").arg(at));
        const QString label = QStringLiteral("writing ") + all.at(at).what;
        BackupExport job(backup);
        job.setOptions(options);
        job.setProgressFunction([&label](const BackupExport::Progress &progress) { return progress.step == label; });
        QCOMPARE(job.run(out), BackupExport::Stopped);
        const QList<BackupExport::Step> steps = job.steps();
        QCOMPARE(steps.size(), all.size());
        QVERIFY2(leftovers(out).isEmpty(), qPrintable(leftovers(out).join(QLatin1Char(' '))));
        bool paged = false;
        for (int i = 0; i < steps.size() - 1; ++i) {
            const BackupExport::Step &step = steps.at(i);
            const bool written = i < at;
            QVERIFY2(step.state == (written ? BackupExport::Step::Written : BackupExport::Step::Stopped), qPrintable(step.path));
            QVERIFY2(QFileInfo::exists(step.path) == written, qPrintable(step.path));
            paged = paged || (written && step.path.endsWith(QLatin1String("/html")));
        }
        QCOMPARE(steps.last().state == BackupExport::Step::Written, paged);
        QCOMPARE(QFileInfo::exists(steps.last().path), paged);
        QVERIFY(job.startPage().isEmpty());
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/index.html")));
    }
}

// requestStop from another thread while the steps run: what was written is whole, the rest
// is not there.
void TestBackupExport::stopFromAnotherThread()
{
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    BackupExport job(backup);
    // A stop asked for before the run belongs to no run.
    job.requestStop();
    QCOMPARE(job.run(phone.dir.filePath(QStringLiteral("first"))), BackupExport::Done);
    QSemaphore writing;
    QSemaphore asked;
    bool once = false;
    job.setProgressFunction([&](const BackupExport::Progress &progress) {
        if (!once && progress.step.startsWith(QLatin1String("writing")) && progress.done > 0) {
            once = true;
            writing.release();
            asked.acquire();
        }
        return false;
    });
    std::thread stopper([&]() {
        writing.acquire();
        job.requestStop();
        asked.release();
    });
    const QString out = phone.dir.filePath(QStringLiteral("out"));
    const BackupExport::Outcome outcome = job.run(out);
    stopper.join();
    QCOMPARE(outcome, BackupExport::Stopped);
    QVERIFY(leftovers(out).isEmpty());
    int written = 0;
    for (const BackupExport::Step &step : job.steps()) {
        QVERIFY(step.state == BackupExport::Step::Written || step.state == BackupExport::Step::Stopped);
        QCOMPARE(QFileInfo::exists(step.path), step.state == BackupExport::Step::Written);
        written += step.state == BackupExport::Step::Written ? 1 : 0;
    }
    // How many steps finished before the stop came depends on the machine; each is whole.
    QVERIFY(written > 0);
}

// A step that cannot put its file in place fails alone; the others are written.
void TestBackupExport::failingStepReported()
{
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    const QString out = phone.dir.filePath(QStringLiteral("out"));
    // A folder where the AOL file goes: the finished file cannot be renamed over it.
    QVERIFY(QDir().mkpath(out + QStringLiteral("/contacts/contacts-aol.csv/mine")));
    BackupExport job(backup);
    QCOMPARE(job.run(out), BackupExport::SomeFailed);
    int failed = 0;
    for (const BackupExport::Step &step : job.steps()) {
        if (step.path.endsWith(QLatin1String("contacts-aol.csv"))) {
            QCOMPARE(step.state, BackupExport::Step::Failed);
            QVERIFY2(step.problem.contains(QLatin1String("contacts-aol.csv")), qPrintable(step.problem));
            ++failed;
        } else {
            QVERIFY2(step.state == BackupExport::Step::Written, qPrintable(step.path));
        }
    }
    QCOMPARE(failed, 1);
    QVERIFY(QFileInfo(out + QStringLiteral("/contacts/contacts-aol.csv/mine")).isDir());
    QVERIFY(job.warnings().last().contains(QLatin1String("contacts-aol.csv")));
    QVERIFY(leftovers(out).isEmpty());
}

// A second export into the folder: one copy of each media file, the conversations it no longer
// writes gone, the person's own files where they were.
void TestBackupExport::reExportReplacesWhatItWrote()
{
    Phone phone;
    IosBackup backup;
    QVERIFY(backup.open(phone.device));
    const QString out = phone.dir.filePath(QStringLiteral("out"));
    BackupExport first(backup);
    QCOMPARE(first.run(out), BackupExport::Done);
    const QStringList before = tree(out).keys();
    const QString mine = out + QStringLiteral("/messages/html/my notes.txt");
    const QString myMedia = out + QStringLiteral("/phone/phone.media/mine.jpg");
    for (const QString &path : {mine, myMedia}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    BackupExport second(backup);
    QCOMPARE(second.run(out), BackupExport::Done);
    QVERIFY(QFileInfo(out + QStringLiteral("/messages/html/Conversation ..bTripb/Messages.html")).isFile());
    QStringList after = tree(out).keys();
    after.removeOne(QStringLiteral("messages/html/my notes.txt"));
    after.removeOne(QStringLiteral("phone/phone.media/mine.jpg"));
    QCOMPARE(after, before);
    QCOMPARE(bytesOf(mine), QByteArray("mine"));
    QCOMPARE(bytesOf(myMedia), QByteArray("mine"));

    // Filtered to one conversation: the pages of the others go, the index names one row.
    BackupExport::Options options;
    options.kinds = QStringList{QStringLiteral("messages")};
    options.conversations = QStringList{QStringLiteral("Long")};
    BackupExport third(backup);
    third.setOptions(options);
    QCOMPARE(third.run(out), BackupExport::Done);
    QVERIFY(QFileInfo(out + QStringLiteral("/messages/html/Long/Messages.html")).isFile());
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/messages/html/Conversation ..bTripb")));
    QCOMPARE(bytesOf(mine), QByteArray("mine"));
    // Kinds it did not write stay as the second export left them.
    QVERIFY(QFileInfo(out + QStringLiteral("/calls/Ann's iPhone's calls.html")).isFile());
    QVERIFY(QFileInfo(out + QStringLiteral("/whatsapp/html/Long chat/Ann's iPhone's Long chat.html")).isFile());
    QVERIFY(leftovers(out).isEmpty());
}

QTEST_MAIN(TestBackupExport)
#include "tst_backupexport.moc"
