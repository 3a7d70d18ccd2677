/*
 * Encrypts made-up backups and checks that they read like plain ones, are refused for the right
 * reason, and leave neither changes in the backup nor files in the temporary folder. fill() puts
 * the same contacts, messages, attachment and call into a SyntheticBackup, BackupEncryptor then
 * encrypts the folder in place, and IosBackup opens it with a password given directly or through a
 * function. For comparison, digest() turns a BackupContents into lines of text. Hashes of the
 * backup folder are taken after encryption and before opening, since the encryption itself changes
 * the files.
 */
#include "backup/backupcontents.h"
#include "backup/backupdatabase.h"
#include "backup/backupkeybag.h"
#include "backup/backupquery.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "backup/propertylist.h"
#include "backup/secretbytes.h"
#include "host/ioscontact.h"
#include "host/msgattachment.h"
#include "host/msgitem.h"
#include "host/msgsession.h"
#include "host/prdata.h"
#include "support/backupencryptor.h"
#include "support/messagestores.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kHome = QStringLiteral("HomeDomain");
const QString kMedia = QStringLiteral("MediaDomain");
const QString kCalls = QStringLiteral("Library/CallHistoryDB/CallHistory.storedata");
const QByteArray kPicture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, 'p');

// Contacts, messages with an attachment and calls; sms.db in write-ahead-log mode, as a phone's.
void fill(SyntheticBackup &made)
{
    made.addDatabase(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Smith'), (2, 'Eve', NULL)")});
    // Write-ahead-log mode is kept in the database file itself, so it still holds when the reader
    // opens sms.db. Message dates count nanoseconds from 2001, so 700000000000000000 is the same
    // moment as the 700000000 seconds of the call below.
    made.addDatabase(kHome, QStringLiteral("Library/SMS/sms.db"), QStringList{QStringLiteral("PRAGMA journal_mode=WAL")}
                     + MessageStores::kSms + QStringList{
        QStringLiteral("INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550100100', 'iMessage')"),
        QStringLiteral("INSERT INTO chat (ROWID, guid) VALUES (1, 'c1')"),
        QStringLiteral("INSERT INTO chat_handle_join VALUES (1, 1)"),
        QStringLiteral("INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) VALUES "
                       "(1, 'm1', 'hi', 1, 'iMessage', 700000000000000000, 0), "
                       "(2, 'm2', 'look \uFFFC', 1, 'iMessage', 700000100000000000, 1)"),
        QStringLiteral("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 1), (1, 2)"),
        QStringLiteral("INSERT INTO attachment (ROWID, guid, filename, uti, mime_type, transfer_name) VALUES "
                       "(1, 'a1', '~/Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG', 'public.png', NULL, 'IMG_0001.PNG')"),
        QStringLiteral("INSERT INTO message_attachment_join VALUES (2, 1)")});
    // The message store names the file with ~/ in front; the backup lists it without that, under
    // MediaDomain. The rest of the two paths must agree for the attachment to be found.
    made.addFile(kMedia, QStringLiteral("Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG"), &kPicture);
    made.addDatabase(kHome, kCalls, BackupSchemas::kCallHistory + QStringList{
        QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZADDRESS) VALUES "
                       "(1, 1, 1, 1, 700000000, 60, '+15550100100')")});
}

// What a read gives, one line a record, media by name and bytes.
QStringList digest(const BackupContents &contents)
{
    // Warnings go first, so that two reads which differ in a warning alone do not compare equal.
    QStringList lines = contents.warnings;
    for (const IosContact *contact : contents.contacts)
        lines.append(QStringLiteral("contact %1 %2").arg(contact->firstName, contact->lastName));
    for (const MsgSession *session : contents.sessions) {
        for (const MsgItem *message : session->messages) {
            lines.append(QStringLiteral("message %1 %2").arg(message->text, message->date.toString(Qt::ISODate)));
            for (const MsgAttachment *attachment : message->attachments) {
                // The file name without its folder, as the two reads being compared write to
                // different folders, and 64 hex digits, which are the first 32 bytes.
                lines.append(QStringLiteral("attachment %1 %2").arg(QFileInfo(attachment->localPath).fileName(),
                    QString::fromLatin1(testsupport::readAll(attachment->localPath).toHex().left(64))));
            }
        }
    }
    for (auto it = contents.recordSets.constBegin(); it != contents.recordSets.constEnd(); ++it) {
        for (int row = 0; row < it.value()->count(PRData::AllRecords); ++row)
            lines.append(QStringLiteral("%1 %2 %3").arg(it.key(), it.value()->value(row, 0), it.value()->value(row, 1)));
    }
    return lines;
}

bool read(const IosBackup &backup, const QString &media, BackupContents &contents)
{
    BackupReader reader(backup);
    BackupReader::Options options;
    options.mediaFolder = media;
    reader.setOptions(options);
    return reader.read(contents);
}

SecretBytes secret(const QByteArray &bytes)
{
    return SecretBytes(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

class TestEncryptedBackup : public QObject
{
    Q_OBJECT

private slots:
    void readsAsUnencrypted_data();
    void readsAsUnencrypted();
    void refusals_data();
    void refusals();
    void largeDatabaseInPrivateFolder();
    void logListedBeside();
    void damagedFile();
    void phoneIterationCount();
};

void TestEncryptedBackup::readsAsUnencrypted_data()
{
    QTest::addColumn<bool>("keyBehindReference");
    QTest::addColumn<int>("manifestClass");
    QTest::addColumn<bool>("padBlock");
    QTest::newRow("as iOS 14 writes it") << false << 4 << true;
    // One reader's sample: the key's data behind another reference, the index in class 2, no pad block.
    QTest::newRow("key behind a reference, class 2, no pad") << true << 2 << false;
}

// The same records, media and warnings as from the backup before it was encrypted, and the
// encrypted folder stays as it was.
void TestEncryptedBackup::readsAsUnencrypted()
{
    QFETCH(bool, keyBehindReference);
    QFETCH(int, manifestClass);
    QFETCH(bool, padBlock);
    QTemporaryDir plainDir;
    QTemporaryDir encryptedDir;
    QTemporaryDir outDir;
    SyntheticBackup plain(plainDir.path());
    SyntheticBackup encrypted(encryptedDir.path());
    // Both folders get the same content, and one of them is then encrypted in place, so a
    // difference in the result comes from the encryption alone.
    fill(plain);
    fill(encrypted);
    QVERIFY2(plain.ok() && encrypted.ok(), qPrintable(plain.error() + encrypted.error()));
    BackupEncryptor::Options options;
    options.keyBehindReference = keyBehindReference;
    options.manifestClass = manifestClass;
    options.manifestPadBlock = padBlock;
    BackupEncryptor encryptor(options);
    QVERIFY2(encryptor.encrypt(encrypted.folder()), qPrintable(encryptor.error()));
    // A plain SQLite file starts with these six letters. Finding them would mean that the index
    // was not encrypted and that the comparison below proved little.
    QVERIFY(testsupport::readAll(encrypted.folder() + QStringLiteral("/Manifest.db")).left(6) != "SQLite");
    const auto before = SyntheticBackup::hashes(encryptedDir.path());

    IosBackup original;
    QVERIFY2(original.open(plain.folder()), qPrintable(original.errorString()));
    BackupContents expected;
    QVERIFY(read(original, outDir.filePath(QStringLiteral("plain.media")), expected));

    IosBackup backup;
    int asked = 0;
    // The function fills in the password and returns true to say that there is one. It must be
    // called once; a second call would mean asking the user again.
    bool opened = backup.open(encrypted.folder(), [&asked](SecretBytes &password) {
        ++asked;
        password = secret("correct horse");
        return true;
    });
    QVERIFY2(opened, qPrintable(backup.errorString()));
    QCOMPARE(asked, 1);
    QVERIFY(backup.isEncrypted());
    QVERIFY(backup.device().encrypted);
    BackupContents contents;
    QVERIFY(read(backup, outDir.filePath(QStringLiteral("encrypted.media")), contents));
    const QStringList lines = digest(contents);
    QCOMPARE(lines, digest(expected));
    // Two empty digests would be equal too, so known lines are looked for. The last name is NULL,
    // which leaves the space at the end.
    QVERIFY2(lines.contains(QStringLiteral("contact Eve ")), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.contains(QStringLiteral("attachment IMG_0001.PNG %1").arg(QString::fromLatin1(kPicture.toHex().left(64)))));
    // All 5008 bytes, not just the 32 in the digest, so a wrong length or a pad left at the end
    // shows here.
    QCOMPARE(testsupport::readAll(outDir.filePath(QStringLiteral("encrypted.media/IMG_0001.PNG"))), kPicture);
    backup.close();
    // Closing drops the encrypted state, and the hashes are compared after it, so changes made
    // while closing are caught too.
    QVERIFY(!backup.isEncrypted());
    QCOMPARE(SyntheticBackup::hashes(encryptedDir.path()), before);
}

// The change column names what is done to a good encrypted backup before it is opened, and asked
// tells whether the password function may be called. What can be refused without a password, such
// as a missing keybag or a version that is too old, must be refused before the user is troubled
// for one.
void TestEncryptedBackup::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("password");    // empty: the password function gives none
    QTest::addColumn<int>("refusal");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << "" << QByteArray("correct hors") << int(IosBackup::WrongPassword) << true
                                    << "wrong password for this backup";
    QTest::newRow("no password") << "" << QByteArray() << int(IosBackup::Encrypted) << true << "no password was given";
    // The password is right here; the stop function, which returns true from the start, takes
    // effect only once the password was asked for.
    QTest::newRow("stopped after the derivation") << "stop" << QByteArray("correct horse") << int(IosBackup::Stopped)
                                                  << true << "stopped";
    QTest::newRow("no keybag") << "no keybag" << QByteArray("correct horse") << int(IosBackup::Undecryptable) << false
                               << "holds no keybag";
    QTest::newRow("keybag cut short") << "cut keybag" << QByteArray("correct horse") << int(IosBackup::Undecryptable)
                                      << false << "the keybag is damaged";
    // The backup still says iOS 17.2; a keybag without the password step is enough to be too old.
    QTest::newRow("keybag before iOS 10.2") << "one step" << QByteArray("correct horse") << int(IosBackup::TooOld)
                                            << false << "before iOS 10.2";
    QTest::newRow("iOS 10.1") << "10.1" << QByteArray("correct horse") << int(IosBackup::TooOld) << false
                              << "before iOS 10.2";
    // The password opens the keybag, but the index key was wrapped with a class key of the other
    // backup.
    QTest::newRow("index key of another backup") << "other key" << QByteArray("correct horse")
                                                 << int(IosBackup::Undecryptable) << true << "does not unwrap";
    // The key unwraps, as it is this backup's own, but it turns the other backup's index into
    // something that is no database.
    QTest::newRow("index of another backup") << "other index" << QByteArray("correct horse")
                                             << int(IosBackup::Undecryptable) << true << "do not belong together";
    QTest::newRow("index cut to no whole block") << "cut index" << QByteArray("correct horse")
                                                 << int(IosBackup::Undecryptable) << true << "whole number of blocks";
}

void TestEncryptedBackup::refusals()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, password);
    QFETCH(int, refusal);
    QFETCH(bool, asked);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path(), change == QLatin1String("10.1") ? QStringLiteral("10.1") : QStringLiteral("17.2"));
    fill(made);
    BackupEncryptor::Options options;
    options.passwordStep = change != QLatin1String("one step");
    BackupEncryptor encryptor(options);
    QVERIFY(encryptor.encrypt(made.folder()));
    const QString manifestPlist = made.folder() + QStringLiteral("/Manifest.plist");
    // The encryptor has already written its keybag and key here, so the changes are made to the
    // encrypted backup's plist and written back below.
    QVariantMap plist = PropertyList::readFile(manifestPlist).toMap();
    if (change == QLatin1String("no keybag"))
        plist.remove(QStringLiteral("BackupKeyBag"));
    if (change == QLatin1String("cut keybag"))
        plist.insert(QStringLiteral("BackupKeyBag"), plist.value(QStringLiteral("BackupKeyBag")).toByteArray().chopped(3));
    if (change == QLatin1String("other key") || change == QLatin1String("other index")) {
        // The second backup has the same content and the default password, so what differs is the
        // keys alone.
        QTemporaryDir otherDir;
        SyntheticBackup other(otherDir.path());
        fill(other);
        BackupEncryptor otherEncryptor;
        QVERIFY(otherEncryptor.encrypt(other.folder()));
        if (change == QLatin1String("other key")) {
            plist.insert(QStringLiteral("ManifestKey"),
                         PropertyList::readFile(other.folder() + QStringLiteral("/Manifest.plist")).toMap().value(QStringLiteral("ManifestKey")));
        } else {
            // QFile::copy() refuses to write over an existing file, so the old index has to go
            // first.
            QFile::remove(made.folder() + QStringLiteral("/Manifest.db"));
            QVERIFY(QFile::copy(other.folder() + QStringLiteral("/Manifest.db"), made.folder() + QStringLiteral("/Manifest.db")));
        }
    }
    if (change == QLatin1String("cut index")) {
        QByteArray index = testsupport::readAll(made.folder() + QStringLiteral("/Manifest.db"));
        QVERIFY(testsupport::writeAll(made.folder() + QStringLiteral("/Manifest.db"), index.left(index.size() - 5)));
    }
    made.writePlist(QStringLiteral("Manifest.plist"), plist, true);
    const auto before = SyntheticBackup::hashes(dir.path());

    IosBackup backup;
    bool wasAsked = false;
    const bool opened = backup.open(made.folder(), [&](SecretBytes &given) {
        wasAsked = true;
        if (password.isEmpty())
            return false;
        given = secret(password);
        return true;
    }, [&change]() { return change == QLatin1String("stop"); });
    QVERIFY(!opened);
    QCOMPARE(int(backup.refusal()), refusal);
    QCOMPARE(wasAsked, asked);
    QVERIFY2(backup.errorString().contains(reason), qPrintable(backup.errorString()));
    // Each password in the table starts with this word or is empty, so the check shows that the
    // message does not repeat what was typed.
    QVERIFY(!backup.errorString().contains(QLatin1String("correct")));
    QVERIFY(!backup.isEncrypted());
    QCOMPARE(SyntheticBackup::hashes(dir.path()), before);
    // Opened without any password function, an encrypted backup is refused before anything else.
    IosBackup plain;
    // This holds in the rows without a usable keybag and with an old version too, so the check
    // comes before those.
    QVERIFY(!plain.open(made.folder()));
    QCOMPARE(int(plain.refusal()), int(IosBackup::Encrypted));
}

// Past the memory limit a database is decrypted into a private folder (0700, under TMPDIR)
// that goes when the database is closed; the file's name goes as soon as it is open.
void TestEncryptedBackup::largeDatabaseInPrivateFolder()
{
    QTemporaryDir dir;
    QTemporaryDir temporary;
    // Temporary folders made from here on go into one that is empty, so anything left behind can
    // be listed. The test's own folders were made before.
    testsupport::ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    SyntheticBackup made(dir.path());
    fill(made);
    BackupEncryptor encryptor;
    QVERIFY(encryptor.encrypt(made.folder()));
    IosBackup backup;
    QVERIFY2(backup.open(made.folder(), secret("correct horse")), qPrintable(backup.errorString()));
    // The index itself was opened from memory.
    QCOMPARE(testsupport::entriesBelow(temporary.path()), QStringList());
    {
        // The default limit returns also when a check below fails.
        struct SmallLimit {
            // The limit is static and holds for the whole process, so it must be put back; 0
            // brings back the default.
            SmallLimit() { BackupDatabase::setMemoryLimit(1024); }
            ~SmallLimit() { BackupDatabase::setMemoryLimit(0); }
        } limit;
        QString problem;
        const std::unique_ptr<BackupDatabase> calls = backup.openDatabase(backup.file(kHome, kCalls), &problem);
        QVERIFY2(calls, qPrintable(problem));
        QVERIFY(calls->isCopied());
        // The private folder alone: SQLite reads the file it holds open, whose name is gone.
        const QStringList inside = testsupport::entriesBelow(temporary.path());
        QCOMPARE(inside.size(), 1);
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(temporary.filePath(inside.first())).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(int(status.st_mode & 0777), 0700);
        // Locals are destroyed in reverse order: the query first, then the database with its
        // folder, and the limit last.
        BackupQuery count(*calls, QStringLiteral("SELECT count(*) FROM ZCALLRECORD"));
        QVERIFY(count.next());
        QCOMPARE(count.integer(0), qint64(1));
    }
    QCOMPARE(testsupport::entriesBelow(temporary.path()), QStringList());
    {
        QString problem;
        const std::unique_ptr<BackupDatabase> calls = backup.openDatabase(backup.file(kHome, kCalls), &problem);
        // With the default limit back, the same small database is decrypted in memory and nothing
        // goes to disk.
        QVERIFY(calls && !calls->isCopied());
    }
    QCOMPARE(testsupport::entriesBelow(temporary.path()), QStringList());
}

// Rows only in a listed write-ahead log are read; database and log are decrypted side by side
// in the private folder, their names gone once SQLite holds them, and the folder goes with the
// database.
void TestEncryptedBackup::logListedBeside()
{
    QTemporaryDir dir;
    QTemporaryDir temporary;
    testsupport::ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    SyntheticBackup made(dir.path());
    // The first list ends up in the database, the second in the log alone, so the row 'new' can
    // only come from there.
    made.addDatabaseWithLog(kHome, kCalls, BackupSchemas::kCallHistory + QStringList{
                                QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZDATE, ZADDRESS) VALUES (1, 700000000, 'old')")},
                            {QStringLiteral("INSERT INTO ZCALLRECORD (Z_PK, ZDATE, ZADDRESS) VALUES (2, 701000000, 'new')")});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    BackupEncryptor encryptor;
    QVERIFY(encryptor.encrypt(made.folder()));
    const auto before = SyntheticBackup::hashes(made.folder());

    IosBackup backup;
    QVERIFY2(backup.open(made.folder(), secret("correct horse")), qPrintable(backup.errorString()));
    {
        QString problem;
        // The limit is the default here, and this database is small; the log beside it is what
        // calls for the copy on disk.
        const std::unique_ptr<BackupDatabase> calls = backup.openDatabase(backup.file(kHome, kCalls), &problem);
        QVERIFY2(calls, qPrintable(problem));
        QVERIFY(calls->isCopied());
        const QStringList inside = testsupport::entriesBelow(temporary.path());
        QCOMPARE(inside.size(), 1);
        // Hidden is added so that no dot file goes unseen; the names of database and log are both
        // gone, though the folder stays while the database is open.
        QCOMPARE(QDir(temporary.filePath(inside.first())).entryList(QDir::Files | QDir::Hidden), QStringList());
        BackupQuery rows(*calls, QStringLiteral("SELECT ZADDRESS FROM ZCALLRECORD ORDER BY Z_PK"));
        QStringList addresses;
        while (rows.next())
            addresses.append(rows.text(0));
        QCOMPARE(addresses, (QStringList{QStringLiteral("old"), QStringLiteral("new")}));
    }
    QCOMPARE(testsupport::entriesBelow(temporary.path()), QStringList());
    // Reading the log must not write its rows into the backup's own database file.
    QCOMPARE(SyntheticBackup::hashes(made.folder()), before);
}

// A file whose ciphertext is damaged is skipped with its reason, and leaves no part behind.
void TestEncryptedBackup::damagedFile()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    fill(made);
    BackupEncryptor encryptor;
    QVERIFY(encryptor.encrypt(made.folder()));
    const QString relative = QStringLiteral("Library/SMS/Attachments/ab/12/A1/IMG_0001.PNG");
    const QString onDisk = made.pathOf(kMedia, relative);
    // The damage below is done to the encrypted file on disk, and the unchanged bytes are kept to
    // start from each time.
    const QByteArray cipher = testsupport::readAll(onDisk);
    IosBackup backup;
    QVERIFY(backup.open(made.folder(), secret("correct horse")));
    const IosBackup::File file = backup.file(kMedia, relative);
    // The key has 4 bytes in front and then a wrapped key of 40, which is the 32-byte file key and
    // 8 more.
    QCOMPARE(file.key.size(), 44);
    const QString target = dir.filePath(QStringLiteral("copy.png"));
    QString problem;
    QVERIFY2(backup.copyFile(file, target, &problem), qPrintable(problem));
    QCOMPARE(testsupport::readAll(target), kPicture);
    // The target must be new: an existing file is never overwritten.
    QVERIFY(!backup.copyFile(file, target, &problem));
    // Otherwise the next copy would fail for the existing target and not for its ciphertext.
    QFile::remove(target);
    QVERIFY(testsupport::writeAll(onDisk, cipher.left(cipher.size() - 7)));
    QVERIFY(!backup.copyFile(file, target, &problem));
    QVERIFY2(problem.contains(QLatin1String("whole number of blocks")), qPrintable(problem));
    QVERIFY(!QFile::exists(target));
    // The last block changed: the pad no longer checks (or, rarely, a wrong length comes out).
    QByteArray changed = cipher;
    changed[changed.size() - 20] = char(changed.at(changed.size() - 20) ^ 0x55);
    QVERIFY(testsupport::writeAll(onDisk, changed));
    // A copy of the entry loses its key while the original keeps it. Without one the file is
    // refused with a message that names the key, and again no target is made.
    IosBackup::File withoutKey = file;
    withoutKey.key.clear();
    QVERIFY(!backup.copyFile(withoutKey, target, &problem));
    QVERIFY2(problem.contains(QLatin1String("key")), qPrintable(problem));
    QVERIFY(!QFile::exists(target));
}

// The phone's own counts: ten million rounds of PBKDF2-SHA256, then ten thousand of SHA-1.
void TestEncryptedBackup::phoneIterationCount()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    fill(made);
    BackupEncryptor::Options options;
    // The rounds are run at least twice, once when the keybag is made and once in open(), so this
    // test takes its time.
    options.passwordIterations = 10000000;
    options.iterations = 10000;
    BackupEncryptor encryptor(options);
    QVERIFY(encryptor.encrypt(made.folder()));
    // The counts are read back from the plist, to make sure that the keybag on disk really has
    // them and open() is not tested with smaller ones.
    BackupKeybag keybag;
    QVERIFY(keybag.parse(PropertyList::readFile(made.folder() + QStringLiteral("/Manifest.plist"))
                             .toMap().value(QStringLiteral("BackupKeyBag")).toByteArray()));
    QCOMPARE(keybag.passwordIterations(), 10000000u);
    QCOMPARE(keybag.iterations(), 10000u);
    IosBackup backup;
    QVERIFY2(backup.open(made.folder(), secret("correct horse")), qPrintable(backup.errorString()));
    // The index could be decrypted and searched, as the entry found in it has its 44-byte key.
    QCOMPARE(backup.file(kHome, kCalls).key.size(), 44);
}

QTEST_MAIN(TestEncryptedBackup)
#include "tst_encryptedbackup.moc"
