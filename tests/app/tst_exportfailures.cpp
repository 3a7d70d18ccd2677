/*
 * Runs the pdexport tool as a separate process and checks what it leaves behind when an export
 * fails, is stopped, or must make its own folder. The failure tests share a pattern: lay down
 * known files, record a listing of the folder, run the tool, then compare exit code, error text,
 * listing and bytes. Placeholders such as {root} in the data rows stand for paths that exist only
 * at run time and are filled in just before the run. The sample phone.json is written once at the
 * start and serves as input for many tests. Disk errors come from a small mounted tmpfs, and those
 * rows are skipped where mounting is not possible.
 */
#include "safety/safetysupport.h"
#include "support/syntheticbackup.h"

#include <QJsonArray>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>
#include <sys/mount.h>

using namespace safety;

namespace {

// A small tmpfs holding the earlier output, then made full or read-only.
class Disk
{
public:
    enum Kind { Full, ReadOnly };

    // Does the whole setup and reports through isValid(): each early return leaves m_valid false,
    // so a caller must check it before using path(). The earlier files are written first, because
    // afterwards the disk takes no more data.
    Disk(Kind kind, const QMap<QString, QByteArray> &files)
    {
        const QByteArray target = QFile::encodeName(m_dir.path());
        // The size limit keeps the filling below quick. Mounting needs privileges many test runs
        // lack, and then nothing has been changed and the destructor has nothing to undo.
        if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=256k") != 0)
            return;
        // Set as soon as the mount succeeds, apart from m_valid, so that the destructor unmounts
        // even when a later step fails.
        m_mounted = true;
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            QDir().mkpath(QFileInfo(m_dir.filePath(it.key())).path());
            testsupport::writeAll(m_dir.filePath(it.key()), it.value());
        }
        if (kind == Full) {
            QFile filler(m_dir.filePath(QStringLiteral("filler")));
            // Unbuffered, so each write() result tells what the disk took. With a buffer, writes
            // would go on succeeding in memory after the space had run out.
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return;
            const QByteArray block(4096, 'x');
            // Whole blocks take nearly all the space; the loop ends at the first short or failed
            // write. The single bytes after it use up what is left of the last block, so that not
            // even a tiny output file fits.
            while (filler.write(block) == block.size()) {
            }
            while (filler.write("x", 1) == 1) {
            }
        } else if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                           nullptr) != 0) {
            return;
        }
        m_valid = true;
    }
    ~Disk()
    {
        // The destructor body runs before the members are destroyed, so the mount is gone before
        // m_dir removes its folder. MNT_DETACH lets the unmount succeed even if something still
        // holds a file open there.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_valid = false;
};

// Where a row of failure_data() runs. The rows store it as an int, because the enum is not
// registered as a meta type for a test column.
enum Place { Sandbox, FullDisk, ReadOnlyDisk };

// Works on its own copy of the words, so the row's command is unchanged. A placeholder is replaced
// anywhere inside a word, so "{root}/file/m.txt" becomes a full path, and a word without one
// passes through as it is.
QStringList expand(QStringList words, const QString &data, const QString &root)
{
    for (QString &word : words)
        word.replace(QLatin1String("{data}"), data).replace(QLatin1String("{root}"), root);
    return words;
}

} // namespace

class TestExportFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failure_data();
    void failure();
    void interruptKeepsTheEarlierFile();
    void stopWithKeepPartial();
    void perContactFolder();
    void longNames_data();
    void longNames();
    void demoKeepsUserFiles();
    void demoReplacesAnOlderLayout();
    void demoRefusesAnotherFolder_data();
    void demoRefusesAnotherFolder();
    void demoFolderCannotBeMade_data();
    void demoFolderCannotBeMade();
    void everyExportMakesItsFolder_data();
    void everyExportMakesItsFolder();
    void blankOutputPath_data();
    void blankOutputPath();

private:
    // Lives as long as the test object, so phone.json and the pictures stay in place for all the
    // tests that read m_data.
    QTemporaryDir m_input;
    QString m_data;
};

// Qt Test calls this once before the other slots; if it fails, none of them run. The pictures are
// copied into the folder that also receives phone.json.
void TestExportFailures::initTestCase()
{
    QVERIFY(copyDemoPictures(m_input.path()));
    m_data = m_input.filePath(QStringLiteral("phone.json"));
    QVERIFY(writeJson(m_data, demoPhone()));
}

// Each row gives the command, the files present beforehand and the exact error text. {root} in the
// reason is replaced at run time just as in the command, and the "pdexport: " prefix is added by
// the test.
void TestExportFailures::failure_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("earlier");  // files there before, relative to the root
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("exitCode");

    const QStringList none;
    // The earlier file lies inside "folder", so creating it also makes the folder that the command
    // then names as its output file.
    QTest::newRow("file over a folder") << int(Sandbox)
        << QStringList{"contacts", "export", "csv", "{data}", "{root}/folder"} << QStringList{"folder/inside.txt"}
        << "{root}/folder is a folder; give the name of a file" << 1;
    // Here "file" is an ordinary file, and the output path needs it to be a folder. The message
    // must name the part of the path that is in the way.
    QTest::newRow("folder under a file") << int(Sandbox)
        << QStringList{"messages", "export", "txt", "{data}", "{root}/file/m.txt"} << QStringList{"file"}
        << "cannot make the folder {root}/file: {root}/file is not a folder" << 1;
    QTest::newRow("records under a file") << int(Sandbox)
        << QStringList{"records", "export", "html", "{data}", "notes", "{root}/file", "--owner", "Ann", "--kind", "notes"}
        << QStringList{"file"} << "cannot make the folder {root}/file: {root}/file is not a folder" << 1;
    // On Linux /dev/full opens normally and answers writes with "No space left on device". This
    // checks the full-disk message without a mount, so the row runs even where the tmpfs rows are
    // skipped.
    QTest::newRow("a device that is full") << int(Sandbox)
        << QStringList{"contacts", "export", "vcard", "{data}", "/dev/full"} << none
        << "cannot write /dev/full: No space left on device" << 1;
    // A number in the place of a format name. The message lists the names together with their
    // codes, so a format added to the contacts export changes this expected text.
    QTest::newRow("code no writer has") << int(Sandbox)
        << QStringList{"contacts", "export", "12", "{data}", "{root}/c.csv"} << QStringList{"c.csv"}
        << "format 12 is not written by this exporter (contacts export writes: csv 1, csv-aol 7, csv-hotmail 5, csv-outlook 6, vcard 2, vcard-gmail 9, vcard-yahoo 8)" << 1;
    QTest::newRow("vcard, full disk") << int(FullDisk)
        << QStringList{"contacts", "export", "vcard", "{data}", "{root}/c.vcf"} << QStringList{"c.vcf"}
        << "cannot write {root}/c.vcf: No space left on device" << 1;
    QTest::newRow("csv, full disk") << int(FullDisk)
        << QStringList{"contacts", "export", "csv-outlook", "{data}", "{root}/c.csv"} << QStringList{"c.csv"}
        << "cannot write {root}/c.csv: No space left on device" << 1;
    // The earlier card is Ann Lee's while the error names John Smith's. Ann Lee's card must still
    // keep its old bytes, although the same export covers the whole folder.
    QTest::newRow("cards, full disk") << int(FullDisk)
        << QStringList{"contacts", "export", "vcard", "{data}", "{root}/cards", "--per-contact"} << QStringList{"cards/Ann Lee.vcf"}
        << "cannot write {root}/cards/John Smith.vcf: No space left on device" << 1;
    // The command names a folder, but the message names the page file inside it, which is where
    // the write failed.
    QTest::newRow("messages page, full disk") << int(FullDisk)
        << QStringList{"messages", "export", "html", "{data}", "{root}/page"} << QStringList{"page/Messages.html"}
        << "cannot write {root}/page/Messages.html: No space left on device" << 1;
    QTest::newRow("messages csv, full disk") << int(FullDisk)
        << QStringList{"messages", "export", "csv", "{data}", "{root}/m.csv"} << QStringList{"m.csv"}
        << "cannot write {root}/m.csv: No space left on device" << 1;
    QTest::newRow("chats page, full disk") << int(FullDisk)
        << QStringList{"records", "export", "html", "{data}", "chats", "{root}", "--owner", "Ann", "--kind", "chats"}
        << QStringList{"chats/Ann's chats.html"} << "cannot write {root}/chats/Ann's chats.html: No space left on device" << 1;
    // On a read-only disk the message names the folder, not the file as on a full disk.
    QTest::newRow("vcard, read-only disk") << int(ReadOnlyDisk)
        << QStringList{"contacts", "export", "vcard", "{data}", "{root}/c.vcf"} << QStringList{"c.vcf"}
        << "cannot write into {root}: Read-only file system" << 1;
    // Neither "new" nor "page" exists. The message names the whole folder that was asked for, not
    // the first part that could not be made.
    QTest::newRow("missing folder, read-only disk") << int(ReadOnlyDisk)
        << QStringList{"messages", "export", "html", "{data}", "{root}/new/page"} << none
        << "cannot make the folder {root}/new/page: Read-only file system" << 1;
}

// Each failure prints its reason on one line, and leaves what was there as it was: the earlier
// file whole, no partial page, no pictures, no stage.
void TestExportFailures::failure()
{
    // Runs one row in its place. The listing catches added, removed or resized files, and the byte
    // comparison at the end catches a file rewritten at the same size.
    QFETCH(int, place);
    QFETCH(QStringList, command);
    QFETCH(QStringList, earlier);
    QFETCH(QString, reason);
    QFETCH(int, exitCode);

    QMap<QString, QByteArray> files;
    // The content is made from the name, so a file that was overwritten or swapped with another
    // cannot pass for the original.
    for (const QString &name : earlier)
        files.insert(name, "earlier output of " + name.toUtf8() + '\n');
    QTemporaryDir sandbox;
    // Held by a pointer because only some rows need it. It stays alive to the end of the function,
    // so the disk is still mounted while the results are compared.
    std::unique_ptr<Disk> disk;
    QString root = sandbox.path();
    if (place == Sandbox) {
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            QDir().mkpath(QFileInfo(sandbox.filePath(it.key())).path());
            QVERIFY(testsupport::writeAll(sandbox.filePath(it.key()), it.value()));
        }
    } else {
        disk = std::make_unique<Disk>(place == FullDisk ? Disk::Full : Disk::ReadOnly, files);
        // Skips the row instead of failing it, since a refused mount says nothing about the tool.
        if (!disk->isValid())
            QSKIP("this process may not mount a tmpfs");
        root = disk->path();
    }
    // Taken after the disk is prepared, so on a full disk the filler file is in both listings.
    const QStringList before = listing(root);

    // --quiet keeps progress off standard error, which must hold the reason and nothing else for
    // the exact comparison below.
    const Run run = runTool(expand(command, m_data, root) << QStringLiteral("--quiet"));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.errors), "pdexport: " + reason.replace(QLatin1String("{root}"), root) + '\n');
    QCOMPARE(listing(root), before);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        QCOMPARE(testsupport::readAll(root + QLatin1Char('/') + it.key()), it.value());
}

// Ctrl-C stops the export through the progress callback; the earlier file stays, exit 130.
void TestExportFailures::interruptKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    QJsonArray contacts;
    // The export must be long enough for its progress lines to fill the pipe. With few contacts
    // the tool could finish before the signal was sent.
    for (int i = 0; i < 200000; ++i)
        contacts.append(QJsonObject{{"firstName", QStringLiteral("Contact %1").arg(i)}});
    const QString data = dir.filePath(QStringLiteral("many.json"));
    QVERIFY(writeJson(data, QJsonObject{{"contacts", contacts}}));
    const QString out = dir.filePath(QStringLiteral("contacts.vcf"));
    QVERIFY(testsupport::writeAll(out, "BEGIN:VCARD\r\nEND:VCARD\r\n"));

    // Standard error is a pipe this test reads only after the signal: once it is full the tool
    // waits in the middle of the export, so the signal cannot come too late.
    int errorPipe[2];
    QVERIFY(::pipe(errorPipe) == 0);
    const QString outputFile = dir.filePath(QStringLiteral("stdout.txt"));
    const pid_t pid = testsupport::startTool({QStringLiteral("contacts"), QStringLiteral("export"), QStringLiteral("vcard"),
                                              data, out, QStringLiteral("--progress=all")},
                                             errorPipe[1], outputFile);
    QVERIFY(pid > 0);
    ::close(errorPipe[1]);

    QByteArray errors;
    char buffer[65536];
    // Reads at most 64 bytes at a time, stopping once a full line is there. The first line,
    // "0/200000" with its line end, is 9 bytes, so little is drained and the pipe can still fill
    // up behind it.
    while (!errors.contains('\n')) {
        const ssize_t got = ::read(errorPipe[0], buffer, 64);
        QVERIFY(got > 0);
        errors.append(buffer, int(got));
    }
    // The first progress line proves that the export has begun, so the signal meets a running
    // export and not the tool's start.
    QVERIFY(errors.startsWith("0/200000\n"));
    QCOMPARE(::kill(pid, SIGINT), 0);
    // Draining the pipe lets the blocked tool go on and notice the stop, so it must come before
    // waitpid(), or both processes would wait for each other. The loop ends at end of file, which
    // is reached because this process closed its own copy of the write end above.
    for (ssize_t got; (got = ::read(errorPipe[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, int(got));
    ::close(errorPipe[0]);
    int waitStatus = 0;
    QCOMPARE(::waitpid(pid, &waitStatus, 0), pid);
    // The tool must end by its own exit, not be killed by the signal, since it still has to print
    // its message. The code 130 is 128 plus 2, the number of SIGINT.
    QVERIFY(WIFEXITED(waitStatus));
    QCOMPARE(WEXITSTATUS(waitStatus), 130);
    QVERIFY(testsupport::readAll(outputFile).endsWith("status: -2\n"));
    // Removed so that the folder count at the end covers just the input and the earlier output.
    QVERIFY(QFile::remove(outputFile));
    // Progress lines come before the message on the same stream, so the last line alone is
    // checked.
    const QByteArray last = errors.trimmed().split('\n').last();
    // The number of contacts done depends on when the signal lands, so a pattern is used. The path
    // is escaped because characters such as a dot have a meaning in it.
    QVERIFY2(QRegularExpression(QStringLiteral("^pdexport: stopped after \\d+ of 200000 contacts; %1 is kept as it was "
                                               "\\(--keep-partial keeps the part written\\)$")
                                    .arg(QRegularExpression::escape(out)))
                 .match(QString::fromUtf8(last)).hasMatch(), last.constData());
    QCOMPARE(testsupport::readAll(out), QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n"));
    // The two entries are many.json and contacts.vcf. Hidden entries are counted, so a temporary
    // file left beside the output would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// A stop with --keep-partial replaces the earlier file with the part written.
void TestExportFailures::stopWithKeepPartial()
{
    // Runs the same stop twice over the same earlier file, first without --keep-partial and then
    // with it, so the difference in the result comes from that option alone.
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("phone.json"));
    QJsonArray contacts;
    for (int i = 0; i < 32; ++i)
        contacts.append(QJsonObject{{"firstName", QStringLiteral("C%1").arg(i)}});
    QVERIFY(writeJson(data, QJsonObject{{"contacts", contacts}}));
    const QString out = dir.filePath(QStringLiteral("c.csv"));
    QVERIFY(testsupport::writeAll(out, "earlier\n"));
    // --cancel-after 3 leaves two contacts done, as the message says. The exit code is 1 here, not
    // the 130 of a stop by signal.
    const Run kept = runTool({"contacts", "export", "csv", data, out, "--quiet", "--cancel-after", "3"});
    QCOMPARE(kept.exitCode, 1);
    QCOMPARE(kept.errors, ("pdexport: stopped after 2 of 32 contacts; " + out
                           + " is kept as it was (--keep-partial keeps the part written)\n").toUtf8());
    QCOMPARE(testsupport::readAll(out), QByteArray("earlier\n"));

    const Run partial = runTool({"contacts", "export", "csv", data, out, "--quiet", "--cancel-after", "3",
                                 "--keep-partial"});
    QCOMPARE(partial.exitCode, 1);
    QCOMPARE(partial.errors, ("pdexport: stopped after 2 of 32 contacts; " + out + " holds them\n").toUtf8());
    // The header and the two contacts written before the stop.
    const QByteArray written = testsupport::readAll(out);
    // Each row starts with an empty first column, then the first name, hence the line end and
    // comma before C0. The commas on both sides of C2 keep the check from matching names such as
    // C20.
    QVERIFY(written.contains("\n,C0,") && written.contains("\n,C1,") && !written.contains(",C2,"));
}

// Checks how a card file gets its name: from the person's name, else the company, else "Unnamed"
// with a number. The output folder and its parent do not exist before the run.
void TestExportFailures::perContactFolder()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("phone.json"));
    QVERIFY(writeJson(data, QJsonObject{{"contacts", QJsonArray{
        QJsonObject{{"firstName", "Maria"}, {"lastName", QStringLiteral("Garc\u00eda")}},
        QJsonObject{{"company", "No Name Ltd"}},
        QJsonObject{{"firstName", "Bo"}},
        QJsonObject{{"notes", "nothing else"}}}}}));
    const QString cards = dir.filePath(QStringLiteral("new/cards"));
    const Run run = runTool({"contacts", "export", "vcard", data, cards, "--per-contact", "--quiet"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.errors.isEmpty());
    // entryList() sorts by name by default, so the order here is alphabetical, not that of the
    // contacts. Hidden entries are included, so anything left over in the folder fails the
    // comparison.
    QCOMPARE(QDir(cards).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"Bo.vcf", QStringLiteral("Maria Garc\u00eda.vcf"), "No Name Ltd.vcf", "Unnamed 1.vcf"}));
    // The parent folder must hold the cards folder alone, with no working folder left beside it.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("new"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"cards"});
    // An organisation's card is named and shown by the organisation.
    QVERIFY(testsupport::readAll(cards + QStringLiteral("/No Name Ltd.vcf")).contains("FN:No Name Ltd\nN:;;;;\nORG:No Name Ltd;\n"));
    QVERIFY(testsupport::readAll(cards + QStringLiteral("/Unnamed 1.vcf")).contains("NOTE:nothing else"));
}

// The expected names are computed from the 255-byte limit minus the suffix. The letters are ASCII,
// so here characters and bytes count the same.
void TestExportFailures::longNames_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("folder");     // where the names are looked at, under the root
    QTest::addColumn<QStringList>("names");  // the names there that end in the suffix
    QTest::addColumn<QString>("suffix");
    const QString a(300, QLatin1Char('a'));
    const QString k(300, QLatin1Char('k'));
    // Contacts 3 and 4 differ only after the 300th letter, so both shorten to the same 251 letters
    // plus ".vcf". The second then gives up two more letters for "_1": 249 + 2 + 4 = 255.
    QTest::newRow("cards") << QStringList{"contacts", "export", "vcard", "{contacts}", "{root}/cards/", "--per-contact"}
        << "cards" << QStringList{"Ann Lee.vcf", "Bo.vcf", a.left(251) + ".vcf", a.left(249) + "_1.vcf"} << ".vcf";
    // The id and underscore count towards the limit: 2 + 249 + 4 = 255. The ids already tell the
    // two long names apart, so no "_1" is added. In "2_Bo .vcf" the space before the missing last
    // name stays.
    QTest::newRow("cards by id") << QStringList{"contacts", "export", "vcard-gmail", "{contacts}", "{root}/cards/", "--per-contact"}
        << "cards" << QStringList{"1_Ann Lee.vcf", "2_Bo .vcf", "3_" + a.left(249) + ".vcf", "4_" + a.left(249) + ".vcf"} << ".vcf";
    // The title would be the owner followed by "'s chats", but the cut falls within the owner's
    // 300 letters: 250 + 5 for ".html" = 255.
    QTest::newRow("owner of a page") << QStringList{"records", "export", "html", "{data}", "chats", "{root}", "--owner", a, "--kind", "chats"}
        << "chats" << QStringList{a.left(250) + ".html"} << ".html";
    // The kind names both the folder and the file, and each is cut on its own: the folder to 255
    // letters, the file to 6 for "Ann's " + 245 + 4 for ".txt" = 255.
    QTest::newRow("kind of a document") << QStringList{"records", "export", "txt", "{data}", "notes", "{root}", "--owner", "Ann", "--kind", k}
        << k.left(255) << QStringList{"Ann's " + k.left(245) + ".txt"} << ".txt";
}

// A name too long for a file name is shortened by whole characters to 255 bytes with its
// suffix, still unique, and the others are written as ever.
void TestExportFailures::longNames()
{
    QFETCH(QStringList, command);
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString a(300, QLatin1Char('a'));
    const QString contacts = dir.filePath(QStringLiteral("contacts.json"));
    QVERIFY(writeJson(contacts, QJsonObject{{"contacts", QJsonArray{
        QJsonObject{{"id", 1}, {"firstName", "Ann"}, {"lastName", "Lee"}},
        QJsonObject{{"id", 2}, {"firstName", "Bo"}},
        QJsonObject{{"id", 3}, {"firstName", a}},
        QJsonObject{{"id", 4}, {"firstName", a}, {"lastName", "b"}}}}}));
    const QString root = dir.filePath(QStringLiteral("out"));
    for (QString &word : command)
        word.replace(QLatin1String("{contacts}"), contacts).replace(QLatin1String("{data}"), m_data)
            .replace(QLatin1String("{root}"), root);
    const Run run = runTool(command << QStringLiteral("--quiet"));
    // Compared before the exit code, so a failing run shows the tool's own message in the test
    // log.
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Filtering by suffix leaves out other files and folders an export may put beside its
    // documents.
    QStringList found = QDir(root + QLatin1Char('/') + folder).entryList({QLatin1Char('*') + suffix}, QDir::Files);
    found.sort();
    // The rows list names in the order of the contacts, so both lists are sorted the same way
    // before they are compared.
    names.sort();
    QCOMPARE(found, names);
    for (const QString &name : qAsConst(found))
        QVERIFY(QFileInfo(root + QLatin1Char('/') + folder + QLatin1Char('/') + name).size() > 0);
}

void TestExportFailures::demoKeepsUserFiles()
{
    QTemporaryDir dir;
    QVERIFY(runTool({"demo", dir.path()}).exitCode == 0);
    const QStringList mine{"contacts/keep.txt", "messages/csv/Attachment/mine.jpg", "notes/image/mine.png",
                           "sample/notes.txt", "mine/file.txt"};
    for (const QString &name : mine) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QVERIFY(testsupport::writeAll(dir.filePath(name), name.toUtf8()));
    }
    // Taken after the person's files are added and before the second run, so the final comparison
    // covers their files and the demo's together.
    const QStringList first = listing(dir.path());
    const Run again = runTool({"demo", dir.path()});
    QCOMPARE(again.exitCode, 0);
    for (const QString &name : mine)
        QCOMPARE(testsupport::readAll(dir.filePath(name)), name.toUtf8());
    // The second run wrote the same files as the first, and numbered no attachment anew.
    QCOMPARE(listing(dir.path()), first);
}

// A folder an older demo wrote, whose list names its results in another layout: those go, the
// person's files stay.
void TestExportFailures::demoReplacesAnOlderLayout()
{
    QTemporaryDir dir;
    // The first three must disappear. sample/phone.json is also part of the present layout, so it
    // is replaced and not removed.
    const QStringList older{"chats/Ann's chats.html", "chats/image/0.png", "messages/html/Messages.html",
                            "sample/phone.json"};
    // chats/mine.txt is created like the others but is missing from the list below, which is what
    // marks it as the person's own.
    for (const QString &name : older + QStringList{"chats/mine.txt"}) {
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(name)).path()));
        QVERIFY(testsupport::writeAll(dir.filePath(name), name.toUtf8()));
    }
    // The list is a heading line followed by one path a line, relative to the demo folder.
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral(".pdexport-demo")),
                                  "# Written by pdexport demo: the files it wrote, which its next run replaces.\n"
                                  + older.join(QLatin1Char('\n')).toUtf8() + '\n'));
    QCOMPARE(runTool({"demo", dir.path()}).exitCode, 0);
    for (const QString &name : older.mid(0, 3))
        QVERIFY2(!QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    // The folder goes too once its last listed file is removed, while "chats" stays because it
    // still holds mine.txt.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("chats/image"))));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("chats/mine.txt"))), QByteArray("chats/mine.txt"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("messages/html/Ann Lee/Messages.html"))).isFile());
    // Each old file held its own name as content, so JSON here proves that the sample was written
    // anew.
    QVERIFY(testsupport::readAll(dir.filePath(QStringLiteral("sample/phone.json"))).startsWith("{\n \"groups\""));
}

void TestExportFailures::demoRefusesAnotherFolder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("a person's files") << QStringList{"letter.txt", "photos/cat.jpg"};
    QTest::newRow("only a hidden file") << QStringList{".profile"};
    // The file has the right name, but its content is "mine: .pdexport-demo", so the name alone
    // must not make the folder count as the demo's.
    QTest::newRow("a list the demo did not write") << QStringList{".pdexport-demo"};
    // No files means that the test fills the folder with a real backup export, whose contacts
    // folder resembles the demo's layout.
    QTest::newRow("an export of a backup") << QStringList();
}

// Into a folder that is neither empty nor its own the demo writes nothing: one line, exit 1.
void TestExportFailures::demoRefusesAnotherFolder()
{
    QFETCH(QStringList, files);
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("mine"));
    if (files.isEmpty()) {
        SyntheticBackup made(root.filePath(QStringLiteral("backups")));
        made.addDatabase(QStringLiteral("HomeDomain"), QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"),
                         BackupSchemas::kAddressBook + QStringList{
                             QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Ann', 'Lee')")});
        QVERIFY2(made.ok(), qPrintable(made.error()));
        const Run exported = runTool({"backup", "export", made.folder(), dir, "--quiet"});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(QFileInfo(dir + QStringLiteral("/contacts/contacts.csv")).isFile());
    }
    for (const QString &name : files) {
        QVERIFY(QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + name).path()));
        QVERIFY(testsupport::writeAll(dir + QLatin1Char('/') + name, "mine: " + name.toUtf8() + '\n'));
    }
    const QStringList before = listing(dir);
    QMap<QString, QByteArray> bytes;
    // Hidden files are included, as two of the rows consist of nothing else.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        bytes.insert(path, testsupport::readAll(path));
    }

    const Run run = runTool({"demo", dir});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.errors),
             "pdexport: " + dir + " holds files the demo did not write; give it an empty or new folder\n");
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(listing(dir), before);
    for (auto file = bytes.constBegin(); file != bytes.constEnd(); ++file)
        QCOMPARE(testsupport::readAll(file.key()), file.value());
}

void TestExportFailures::demoFolderCannotBeMade_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file") << "file" << "cannot make the folder {root}/file: {root}/file is not a folder";
    QTest::newRow("under a file") << "file/demo" << "cannot make the folder {root}/file/demo: {root}/file is not a folder";
}

// The demo folder is output like any other: one line naming it and why, exit status 1.
void TestExportFailures::demoFolderCannotBeMade()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir root;
    QVERIFY(testsupport::writeAll(root.filePath(QStringLiteral("file")), "mine\n"));
    const Run run = runTool({"demo", root.filePath(folder)});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.errors), "pdexport: " + reason.replace(QLatin1String("{root}"), root.path()) + '\n');
    // A listing entry is the name and the size: "mine" with its line end is 5 bytes.
    QCOMPARE(listing(root.path()), QStringList{"file 5"});
    QCOMPARE(testsupport::readAll(root.filePath(QStringLiteral("file"))), QByteArray("mine\n"));
}

// Neither a nor a/b exists before the run. The result column is the path that must exist
// afterwards, relative to the temporary folder.
void TestExportFailures::everyExportMakesItsFolder_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("result");
    QTest::newRow("contacts file") << QStringList{"contacts", "export", "csv", "{data}", "{root}/a/b/c.csv"} << "a/b/c.csv";
    QTest::newRow("cards") << QStringList{"contacts", "export", "vcard-gmail", "{data}", "{root}/a/b", "--per-contact"} << "a/b";
    QTest::newRow("messages file") << QStringList{"messages", "export", "txt", "{data}", "{root}/a/b/m.txt"} << "a/b/m.txt";
    QTest::newRow("messages page") << QStringList{"messages", "export", "html", "{data}", "{root}/a/b"} << "a/b/Messages.html";
    // "calendar" picks the record set, while --kind names the folder and, with the owner, the
    // file: a/b/cal/Ann's cal.ics.
    QTest::newRow("records") << QStringList{"records", "export", "ics", "{data}", "calendar", "{root}/a/b", "--owner", "Ann", "--kind", "cal"}
                             << "a/b/cal/Ann's cal.ics";
}

void TestExportFailures::everyExportMakesItsFolder()
{
    QFETCH(QStringList, command);
    QFETCH(QString, result);
    QTemporaryDir dir;
    const Run run = runTool(expand(command, m_data, dir.path()) << QStringLiteral("--quiet"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.errors.isEmpty());
    QVERIFY(QFileInfo::exists(dir.filePath(result)));
}

// Combines three blank paths with the exports from allExports() and four further commands, so an
// export added to that list is covered without a change here.
void TestExportFailures::blankOutputPath_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("output");

    const struct {
        const char *name;
        QString path;
    } blanks[] = {{"empty", QString()}, {"blank", QStringLiteral(" ")},
                  {"whitespace", QStringLiteral(" \t  ")}};
    for (const auto &blank : blanks) {
        for (const Export &e : allExports()) {
            // The path as the person gave it, also where a folder prefix is asked for.
            QStringList words = arguments(e, QStringLiteral("{data}"), QStringLiteral("{out}"));
            for (QString &word : words) {
                // The whole word is replaced, with whatever follows {out}. Keeping a trailing part
                // would turn the blank into a usable path such as "/name".
                if (word.startsWith(QLatin1String("{out}")))
                    word = blank.path;
            }
            QTest::addRow("%s, %s", qPrintable(exportName(e)), blank.name)
                << words << "the output path is empty" << QByteArray("status: -1\n");
        }
        QTest::addRow("backup export, %s", blank.name)
            << QStringList{"backup", "export", "{backup}", blank.path, "--quiet"}
            << "the output path is empty" << QByteArray("status: -1\n");
        QTest::addRow("backup read -o, %s", blank.name)
            << QStringList{"backup", "read", "{backup}", "-o", blank.path, "--quiet"}
            << "the output path after -o is empty" << QByteArray("status: -1\n");
        // This command and the demo print no status line, so their expected standard output is
        // empty.
        QTest::addRow("contacts import -o, %s", blank.name)
            << QStringList{"contacts", "import", "vcard", "{cards}", "-o", blank.path}
            << "the output path after -o is empty" << QByteArray();
        QTest::addRow("demo, %s", blank.name)
            << QStringList{"demo", blank.path} << "the output path is empty" << QByteArray();
    }
}

// A blank output path is refused as it was given: one line, exit status 1, and nothing made in
// the working folder, beside the input or at the root (where "" joined with a name points).
void TestExportFailures::blankOutputPath()
{
    QFETCH(QStringList, command);
    QFETCH(QString, reason);
    QFETCH(QByteArray, output);
    QTemporaryDir input;
    QTemporaryDir working;
    const SyntheticBackup backup(input.path());
    QVERIFY(backup.ok());
    const QString cards = input.filePath(QStringLiteral("cards.vcf"));
    QVERIFY(testsupport::writeAll(cards, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n"));
    QVERIFY(copyDemoPictures(input.path()));
    QVERIFY(QFile::copy(m_data, input.filePath(QStringLiteral("phone.json"))));
    for (QString &word : command) {
        word.replace(QLatin1String("{data}"), input.filePath(QStringLiteral("phone.json")))
            .replace(QLatin1String("{backup}"), backup.folder())
            .replace(QLatin1String("{cards}"), cards);
    }
    const QStringList inputBefore = listing(input.path());
    // Compares just the names at the top level of the file system, so another process that adds or
    // removes an entry there during the run also fails the test.
    const QStringList rootBefore = QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // Runs the tool inside an empty folder of its own, where a relative path made by mistake would
    // show up in the listing.
    const testsupport::ToolRun run = testsupport::runTool(command, working.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), "pdexport: " + reason + '\n');
    QCOMPARE(run.out, output);
    QCOMPARE(listing(working.path()), QStringList());
    QCOMPARE(listing(input.path()), inputBefore);
    QCOMPARE(QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), rootBefore);
}

QTEST_GUILESS_MAIN(TestExportFailures)
#include "tst_exportfailures.moc"
