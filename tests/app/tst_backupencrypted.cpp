#include "support/backupencryptor.h"
#include "support/messagestores.h"
#include "support/phonebackups.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kHome = QStringLiteral("HomeDomain");
const QString kMedia = QStringLiteral("MediaDomain");
const QByteArray kPassword = "s3cret p\xc3\xa4ss";   // UTF-8, with a space
const char kVariable[] = "PDEXPORT_BACKUP_PASSWORD";

using Run = testsupport::ToolRun;
// Standard input as an empty pipe: no terminal to ask on.
const QByteArray kNoInput;

// Contacts, a conversation with a picture, calls and bookmarks; sms.db carries a listed
// write-ahead log, so it is decrypted into the private folder rather than into memory.
void fill(SyntheticBackup &made, bool withContacts)
{
    if (withContacts) {
        made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), BackupSchemas::kAddressBook + QStringList{
            QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Smith')"),
            QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES (1, 1, 3, NULL, '+15550100100')")});
    }
    made.addDatabase(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZADDRESS) VALUES "
                       "(1, 1, 1, 1, 700000000, 60, '+15550100100')")});
    made.addDatabase(kHome, QStringLiteral("Library/Safari/Bookmarks.db"), BackupSchemas::kBookmarks + QStringList{
        QStringLiteral("INSERT INTO bookmarks (id, parent, title, url) VALUES (0, NULL, '', NULL), (1, 0, 'Example', 'https://example.com/')")});
    // The newest rows live only in the log.
    made.addDatabaseWithLog(kHome, QStringLiteral("Library/SMS/sms.db"), MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid) VALUES (1, 'c1')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'hi', 1, 'iMessage', 700000000000000000, 0)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1)")}, {
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(2, 'm2', 'look \uFFFC', 1, 'iMessage', 700000100000000000, 1)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 2)"),
        QStringLiteral("INSERT INTO attachment (ROWID, guid, filename, uti, mime_type, transfer_name) VALUES "
                       "(1, 'a1', '~/Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG', 'public.png', NULL, 'IMG_0001.PNG')"),
        QStringLiteral("INSERT INTO message_attachment_join VALUES (2, 1)")});
    // A real picture: the pages convert and show it, so a broken one would add lines of its own.
    const QByteArray bytes = PhoneBackups::greenPng();
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG"), &bytes);
}

// The backup under parent/name, encrypted or not; path of its device folder, empty on failure.
QString makeBackup(const QString &parent, const QString &name, bool encrypted, quint32 passwordIterations = 16,
                   bool withContacts = true)
{
    QDir().mkpath(QDir(parent).filePath(name));
    SyntheticBackup made(QDir(parent).filePath(name));
    fill(made, withContacts);
    if (encrypted) {
        BackupEncryptor::Options options;
        options.password = kPassword;
        options.passwordIterations = passwordIterations;
        BackupEncryptor encryptor(options);
        if (!encryptor.encrypt(made.folder()))
            return QString();
    }
    return made.ok() ? made.folder() : QString();
}

// Ends a started tool that a failed check left running (pid set to 0 once it was waited for),
// and closes the test's end of its pipe or terminal (fd set to -1 once closed).
struct Reaper {
    pid_t &pid;
    int fd;
    ~Reaper()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (fd >= 0)
            ::close(fd);
    }
};

// "backup" and the arguments with {backup} and {out} filled in.
QStringList commandLine(const QStringList &arguments, const QString &backup, const QString &out)
{
    QStringList words{QStringLiteral("backup")};
    for (QString argument : arguments)
        words.append(argument.replace(QLatin1String("{backup}"), backup).replace(QLatin1String("{out}"), out));
    return words;
}

// Every file under folder with its bytes, by path relative to it.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), testsupport::readAll(path));
    }
    return files;
}

} // namespace

class TestBackupEncrypted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsUnencrypted_data();
    void sameAsUnencrypted();
    void passwordSources_data();
    void passwordSources();
    void withoutPassword_data();
    void withoutPassword();
    void wrongPassword_data();
    void wrongPassword();
    void interrupted_data();
    void interrupted();
    void terminalPrompt_data();
    void terminalPrompt();

private:
    QTemporaryDir m_dir;
    QString m_plain;
    QString m_encrypted;
};

void TestBackupEncrypted::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_plain = makeBackup(m_dir.path(), QStringLiteral("plain"), false);
    m_encrypted = makeBackup(m_dir.path(), QStringLiteral("encrypted"), true);
    QVERIFY(!m_plain.isEmpty() && !m_encrypted.isEmpty());
    qunsetenv(kVariable);
}

void TestBackupEncrypted::sameAsUnencrypted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList{"info", "{backup}"};
    QTest::newRow("info --json") << QStringList{"info", "{backup}", "--json"};
    QTest::newRow("read") << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--quiet"};
    QTest::newRow("export") << QStringList{"export", "{backup}", "{out}", "--quiet"};
}

// Every command gives what it gives for the same backup unencrypted; the backup stays as it
// was, nothing stays in the temporary folder, and the password shows nowhere.
void TestBackupEncrypted::sameAsUnencrypted()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir plainOut;
    QTemporaryDir encryptedOut;
    QTemporaryDir temporary;
    QTemporaryDir runtime;
    testsupport::ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    // Qt makes its runtime folder under TMPDIR when none is set; it is not the tool's.
    testsupport::ScopedVariable runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto before = SyntheticBackup::hashes(m_encrypted);
    const auto run = [&](const QString &backup, const QString &out) {
        return testsupport::runTool(commandLine(arguments, backup, out));
    };
    const Run plain = run(m_plain, plainOut.path());
    QCOMPARE(plain.exitCode, 0);
    Run encrypted;
    {
        testsupport::ScopedVariable password(kVariable, kPassword);
        encrypted = run(m_encrypted, encryptedOut.path());
    }
    QVERIFY2(encrypted.exitCode == 0, encrypted.err.constData());
    // Steps run side by side, so lines of different steps may come in another order.
    QList<QByteArray> encryptedLines = encrypted.err.split('\n');
    QList<QByteArray> plainLines = plain.err.split('\n');
    std::sort(encryptedLines.begin(), encryptedLines.end());
    std::sort(plainLines.begin(), plainLines.end());
    QCOMPARE(encryptedLines, plainLines);
    const QByteArray shown = QByteArray(encrypted.out)
                                 .replace(m_encrypted.toUtf8(), m_plain.toUtf8())
                                 .replace(encryptedOut.path().toUtf8(), plainOut.path().toUtf8())
                                 .replace("encrypted  yes", "encrypted  no")
                                 .replace("\"encrypted\": true", "\"encrypted\": false");
    QCOMPARE(shown, plain.out);
    if (arguments.first() == QLatin1String("info"))
        QVERIFY2(encrypted.out.contains("messages   1 conversation, 2 messages\n") || encrypted.out.contains("\"messages\": 2"), encrypted.out.constData());
    const QMap<QString, QByteArray> expected = contentsOf(plainOut.path());
    const QMap<QString, QByteArray> written = contentsOf(encryptedOut.path());
    QCOMPARE(written.keys(), expected.keys());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        QVERIFY2(!it.value().contains(kPassword), qPrintable(it.key()));
        // The phone-data file (which names its media by whole path) and the media are the same.
        if (it.key().endsWith(QLatin1String(".json")) || it.key().contains(QLatin1String(".media/"))) {
            const QByteArray same = QByteArray(it.value()).replace(encryptedOut.path().toUtf8(), plainOut.path().toUtf8());
            QVERIFY2(same == expected.value(it.key()), qPrintable(it.key()));
        }
    }
    if (arguments.first() != QLatin1String("info"))
        QVERIFY(written.values().contains(PhoneBackups::greenPng()));
    QVERIFY(!encrypted.out.contains(kPassword) && !encrypted.err.contains(kPassword));
    QCOMPARE(SyntheticBackup::hashes(m_encrypted), before);
    QCOMPARE(testsupport::entriesBelow(temporary.path()), QStringList());
}

void TestBackupEncrypted::passwordSources_data()
{
    QTest::addColumn<QByteArray>("fileBytes");    // null: no --password-file
    QTest::addColumn<bool>("standardInput");      // --password-file - with fileBytes on standard input
    QTest::addColumn<QByteArray>("variable");     // null: unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    const QByteArray none;
    QTest::newRow("file") << kPassword + "\n" << false << none << 0 << "";
    QTest::newRow("file without a line end") << kPassword << false << none << 0 << "";
    QTest::newRow("file with CR LF and more lines") << kPassword + "\r\nsecond line\n" << false << none << 0 << "";
    QTest::newRow("standard input") << kPassword + "\n" << true << none << 0 << "";
    QTest::newRow("variable") << none << false << kPassword << 0 << "";
    QTest::newRow("the file before the variable") << kPassword + "\n" << false << QByteArray("wrong") << 0 << "";
    QTest::newRow("a space more is another password") << kPassword + " \n" << false << none << 2
                                                      << "pdexport: wrong password for this backup\n";
    QTest::newRow("empty file") << QByteArray("") << false << kPassword << 2
                                << "pdexport: --password-file: {file} holds no password on its first line\n";
    QTest::newRow("empty first line") << QByteArray("\n") + kPassword << false << none << 2
                                      << "pdexport: --password-file: {file} holds no password on its first line\n";
    QTest::newRow("nothing on standard input") << QByteArray("") << true << none << 2
                                               << "pdexport: --password-file: standard input holds no password on its first line\n";
}

void TestBackupEncrypted::passwordSources()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(bool, standardInput);
    QFETCH(QByteArray, variable);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("password.txt"));
    QStringList arguments{QStringLiteral("backup"), QStringLiteral("read"), m_encrypted, QStringLiteral("-o"),
                          dir.filePath(QStringLiteral("out/phone.json")), QStringLiteral("--quiet")};
    if (standardInput)
        arguments += {QStringLiteral("--password-file"), QStringLiteral("-")};
    else if (!fileBytes.isNull()) {
        QVERIFY(testsupport::writeAll(file, fileBytes));
        arguments += {QStringLiteral("--password-file"), file};
    }
    testsupport::ScopedVariable password(kVariable, variable);
    const QByteArray input = standardInput ? fileBytes : QByteArray();
    const Run run = testsupport::runTool(arguments, QString(), &input);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err), QString(error).replace(QLatin1String("{file}"), file));
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("out/phone.json"))), exitCode == 0);
    QVERIFY(!run.out.contains(kPassword) && !run.err.contains(kPassword));
}

void TestBackupEncrypted::withoutPassword_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList{"info", "{backup}"};
    QTest::newRow("info --json") << QStringList{"info", "{backup}", "--json"};
    QTest::newRow("read") << QStringList{"read", "{backup}", "-o", "{out}/phone.json"};
    QTest::newRow("export") << QStringList{"export", "{backup}", "{out}/export"};
}

// No file, no variable and no terminal: one line saying how to give the password; info shows
// what the plists tell first. Nothing is written.
void TestBackupEncrypted::withoutPassword()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir out;
    const Run run = testsupport::runTool(commandLine(arguments, m_encrypted, out.path()), QString(), &kNoInput);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("pdexport: %1: this backup is encrypted; give its password with --password-file FILE "
                            "(- reads standard input) or in the variable PDEXPORT_BACKUP_PASSWORD\n").arg(m_encrypted));
    if (arguments.contains(QStringLiteral("--json"))) {
        QCOMPARE(run.out.count("\"encrypted\": true"), 1);
        QVERIFY(run.out.contains("\"device\": \"Ann's iPhone\""));
    } else if (arguments.first() == QLatin1String("info")) {
        QCOMPARE(run.out, QByteArray("folder     " + m_encrypted.toUtf8() + "\ndevice     Ann's iPhone\n"
                                     "model      iPhone14,2\niOS        17.2\ndate       2024-03-14 09:26\n"
                                     "encrypted  yes\n"));
    } else {
        QCOMPARE(run.out, QByteArray());
    }
    QCOMPARE(testsupport::entriesBelow(out.path()), QStringList());
}

void TestBackupEncrypted::wrongPassword_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList{"info", "{backup}"};
    QTest::newRow("read") << QStringList{"read", "{backup}", "-o", "{out}/phone.json"};
    QTest::newRow("export") << QStringList{"export", "{backup}", "{out}/export"};
}

void TestBackupEncrypted::wrongPassword()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir out;
    testsupport::ScopedVariable password(kVariable, QByteArray("s3cret pass"));
    const Run run = testsupport::runTool(commandLine(arguments, m_encrypted, out.path()), QString(), &kNoInput);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QByteArray("pdexport: wrong password for this backup\n"));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(testsupport::entriesBelow(out.path()), QStringList());
}

void TestBackupEncrypted::interrupted_data()
{
    QTest::addColumn<bool>("duringDecryption");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("read, while the key is derived") << false << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--progress=all"};
    // The messages' first count comes while sms.db lies decrypted in the private folder.
    QTest::newRow("read, while decrypting") << true << QStringList{"read", "{backup}", "-o", "{out}/phone.json", "--only", "messages", "--progress=all"};
    QTest::newRow("export, while decrypting") << true << QStringList{"export", "{backup}", "{out}/export", "--only", "messages", "--progress=all"};
}

// Ctrl-C: exit 130, and neither the output nor the temporary folder keeps anything. Standard
// error is a pipe the test fills first but for the key derivation's line, so the tool waits on
// its first count (sms.db decrypted in the private folder by then) until the signal has come.
void TestBackupEncrypted::interrupted()
{
    QFETCH(bool, duringDecryption);
    QFETCH(QStringList, arguments);
    QTemporaryDir out;
    QTemporaryDir temporary;
    // Without contacts the first count is the messages'; four million rounds (0.7 s) make the
    // signal come while the derivation runs.
    const QString backup = makeBackup(out.path(), QStringLiteral("backup"), true,
                                      duringDecryption ? 16 : 4000000, false);
    QVERIFY(!backup.isEmpty());
    testsupport::ScopedVariable password(kVariable, kPassword);
    QTemporaryDir runtime;
    testsupport::ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    testsupport::ScopedVariable runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString line = QStringLiteral("deriving the key from the password\n");

    int errorPipe[2];
    QVERIFY(::pipe2(errorPipe, O_CLOEXEC) == 0);
    const int capacity = fcntl(errorPipe[1], F_GETPIPE_SZ);
    QVERIFY(capacity > line.size());
    // Room for the derivation's line only: the tool then waits on its first count, or on the
    // line saying it stopped.
    const QByteArray filler(capacity - line.size(), '.');
    QCOMPARE(int(::write(errorPipe[1], filler.constData(), size_t(filler.size()))), filler.size());
    pid_t pid = testsupport::startTool(commandLine(arguments, backup, out.path() + QStringLiteral("/result")), errorPipe[1]);
    ::close(errorPipe[1]);
    QVERIFY(pid > 0);
    // A check that fails below must not leave the tool waiting on its pipe.
    Reaper reaper{pid, errorPipe[0]};

    // Wait until the tool stands still on its full standard error.
    if (duringDecryption) {
        QTRY_VERIFY_WITH_TIMEOUT(!testsupport::entriesBelow(temporary.path()).isEmpty(), 20000);
        QTest::qWait(200);
        QVERIFY(!testsupport::entriesBelow(temporary.path()).isEmpty());
    } else {
        // The derivation's line fills the pipe to the brim: the tool then derives, its
        // Ctrl-C handler in place; the derivation takes 0.7 s.
        int waiting = 0;
        QTRY_VERIFY_WITH_TIMEOUT(::ioctl(errorPipe[0], FIONREAD, &waiting) == 0 && waiting == capacity, 20000);
        QTest::qWait(100);
    }
    QCOMPARE(::kill(pid, SIGINT), 0);
    QByteArray errors;
    char buffer[65536];
    for (ssize_t got; (got = ::read(errorPipe[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, int(got));
    ::close(errorPipe[0]);
    reaper.fd = -1;
    int waitStatus = 0;
    QCOMPARE(::waitpid(pid, &waitStatus, 0), pid);
    pid = 0;
    QVERIFY2(WIFEXITED(waitStatus), qPrintable(QStringLiteral("signal %1: %2").arg(WTERMSIG(waitStatus)).arg(QString::fromUtf8(errors.mid(filler.size())))));
    QCOMPARE(WEXITSTATUS(waitStatus), 130);
    errors.remove(0, filler.size());
    QVERIFY2(errors.startsWith(line.toUtf8()), errors.constData());
    QVERIFY(!errors.contains(kPassword));
    QCOMPARE(testsupport::entriesBelow(temporary.path()), QStringList());
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("result/phone.json"))));
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("result/phone.media"))));
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("result/export/phone/phone.json"))));
}

void TestBackupEncrypted::terminalPrompt_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("interrupt");
    QTest::newRow("no source given") << QStringList() << false;
    QTest::newRow("--password-file - on a terminal") << QStringList{"--password-file", "-"} << false;
    QTest::newRow("Ctrl-C at the prompt") << QStringList() << true;
}

// On a terminal the tool asks, with echo off: what is typed never shows on it. Ctrl-C at the
// prompt ends the command (130) with the terminal's echo back on.
void TestBackupEncrypted::terminalPrompt()
{
    QFETCH(QStringList, options);
    QFETCH(bool, interrupt);
    QTemporaryDir out;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        QSKIP("this machine gives no pseudo-terminal");
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(terminal >= 0);
    testsupport::ScopedVariable noVariable(kVariable, QByteArray());
    const QString data = out.filePath(QStringLiteral("phone.json"));
    pid_t pid = testsupport::startTool(QStringList{QStringLiteral("backup"), QStringLiteral("read"), m_encrypted,
                                                   QStringLiteral("-o"), data, QStringLiteral("--quiet")} + options,
                                       terminal, QString(), terminal);
    ::close(terminal);
    QVERIFY(pid > 0);
    Reaper reaper{pid, master};
    QByteArray shown;
    char buffer[4096];
    // A tool that stops talking fails the test rather than hanging it.
    const auto readSome = [&]() {
        pollfd ready {master, POLLIN, 0};
        if (::poll(&ready, 1, 60000) <= 0)
            return false;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0)
            shown.append(buffer, int(got));
        return got > 0;
    };
    while (!shown.contains("Password of the backup ") && readSome()) {
    }
    QVERIFY2(shown.contains(QByteArray("Password of the backup ") + m_encrypted.toUtf8() + ": "), shown.constData());
    if (interrupt) {
        QCOMPARE(::kill(pid, SIGINT), 0);
    } else {
        const QByteArray typed = kPassword + "\n";
        QCOMPARE(int(::write(master, typed.constData(), size_t(typed.size()))), typed.size());
    }
    // The slave side closes when the tool ends; reading then fails with EIO.
    while (readSome()) {
    }
    int waitStatus = 0;
    QCOMPARE(::waitpid(pid, &waitStatus, 0), pid);
    pid = 0;
    termios settings {};
    QCOMPARE(tcgetattr(master, &settings), 0);
    QVERIFY(settings.c_lflag & ECHO);
    QVERIFY(WIFEXITED(waitStatus));
    QCOMPARE(WEXITSTATUS(waitStatus), interrupt ? 130 : 0);
    QVERIFY2(!shown.contains(kPassword), shown.constData());
    QCOMPARE(QFile::exists(data), !interrupt);
    if (interrupt)
        QVERIFY2(shown.contains("pdexport: stopped; nothing was written"), shown.constData());
}

QTEST_MAIN(TestBackupEncrypted)
#include "tst_backupencrypted.moc"
