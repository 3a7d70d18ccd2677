/*
 * Checks how a backup folder is recognised, described, refused and searched, before any kind of
 * record is read from it. The tests build a good folder with SyntheticBackup, in some cases damage
 * it on purpose, and then ask IosBackup to open it. After a successful open() they look at the
 * device data or at file lookups; after a failed one they look at refusal() and errorString().
 * databaseUri() stands apart and needs no folder, since it checks a pure text conversion.
 */
#include "backup/backupdatabase.h"
#include "backup/backupquery.h"
#include "backup/iosbackup.h"
#include "support/syntheticbackup.h"

#include <QTemporaryDir>
#include <QtTest>

// device() and refusals() are driven by tables, so a new case is a new row, plus a branch in
// refusals() if it needs a new kind of damage.
class TestIosBackup : public QObject
{
    Q_OBJECT

private slots:
    void device_data();
    void device();
    void refusals_data();
    void refusals();
    void deviceFolders();
    void manifestLookup();
    void databaseUri();
};

void TestIosBackup::device_data()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("stripped");
    QTest::newRow("XML plists") << false << false;
    QTest::newRow("binary plists") << true << false;
    QTest::newRow("no Manifest.plist nor Status.plist") << true << true;
}

// The same device data must come out of XML and binary plists, and also when two of the plists are
// gone.
void TestIosBackup::device()
{
    QFETCH(bool, binary);
    QFETCH(bool, stripped);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path(), QStringLiteral("14.3"), QLatin1String(SyntheticBackup::kDefaultId), binary);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    // With these two removed, name, model, version and date have to come from what is left in the
    // folder, and the backup counts as not encrypted.
    if (stripped) {
        QFile::remove(made.folder() + QStringLiteral("/Manifest.plist"));
        QFile::remove(made.folder() + QStringLiteral("/Status.plist"));
    }
    IosBackup backup;
    QVERIFY2(backup.open(made.folder()), qPrintable(backup.errorString()));
    QCOMPARE(backup.device().name, QStringLiteral("Ann's iPhone"));
    QCOMPARE(backup.device().model, QStringLiteral("iPhone14,2"));
    QCOMPARE(backup.device().iosVersion, QStringLiteral("14.3"));
    // The time is given in UTC, so the comparison holds whatever time zone the test runs in.
    QCOMPARE(backup.device().date, QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53), Qt::UTC));
    QCOMPARE(backup.device().encrypted, false);
    QCOMPARE(backup.iosVersionText(), QStringLiteral("iOS 14.3"));
}

// The change column picks the damage in refusals(), refusal is the enum value cast to int, and
// words is a piece of the message the user must see.
void TestIosBackup::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("words");
    QTest::newRow("empty folder") << "empty" << int(IosBackup::NotABackup) << "not an iPhone backup";
    QTest::newRow("IsEncrypted true") << "encrypted" << int(IosBackup::Encrypted) << "encrypted";
    QTest::newRow("ciphertext index, no Manifest.plist") << "ciphertext" << int(IosBackup::Encrypted)
                                                          << "Encrypt local backup";
    QTest::newRow("only Manifest.mbdb") << "mbdb" << int(IosBackup::TooOld) << "iOS 9 or earlier";
    QTest::newRow("Product Version 9.3.5") << "ios9" << int(IosBackup::TooOld) << "iOS 10 or later";
    QTest::newRow("snapshot not finished") << "unfinished" << int(IosBackup::Unfinished) << "did not finish";
    QTest::newRow("SQLite index without Files") << "nofiles" << int(IosBackup::Unreadable) << "Manifest.db";
}

// Starts from a complete backup and breaks one thing, so that the refusal can have no other cause.
void TestIosBackup::refusals()
{
    QFETCH(QString, change);
    QFETCH(int, refusal);
    QFETCH(QString, words);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    QVERIFY(made.ok());
    const QString folder = made.folder();
    const QString manifest = folder + QStringLiteral("/Manifest.db");
    if (change == QLatin1String("empty")) {
        // Removing Manifest.db is enough: with neither that index nor a Manifest.mbdb the folder
        // is no backup.
        QFile::remove(manifest);
    } else if (change == QLatin1String("encrypted")) {
        made.writePlist(QStringLiteral("Manifest.plist"), {{QStringLiteral("IsEncrypted"), true}}, true);
    } else if (change == QLatin1String("ciphertext")) {
        // Without Manifest.plist there is no IsEncrypted flag to read. The encryption has to be
        // inferred from an index that does not start like an SQLite file.
        QFile::remove(folder + QStringLiteral("/Manifest.plist"));
        QFile::remove(manifest);
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed and flushed when it goes out of scope at the end of this branch,
        // before the folder is opened below.
        file.write(QByteArray::fromHex("8f3a11c0d2e4f60718293a4b5c6d7e8f90a1b2c3d4e5f6"));
    } else if (change == QLatin1String("mbdb")) {
        QFile::remove(manifest);
        QFile file(folder + QStringLiteral("/Manifest.mbdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data ends in a zero byte: four letters and two bytes
        // make 6, while a plain C string would stop at 5.
        file.write("mbdb\x05\x00", 6);
    } else if (change == QLatin1String("ios9")) {
        // Manifest.db is still there, so the version alone causes this refusal.
        made.writePlist(QStringLiteral("Info.plist"), {{QStringLiteral("Product Version"), QStringLiteral("9.3.5")}}, false);
    } else if (change == QLatin1String("unfinished")) {
        made.writePlist(QStringLiteral("Status.plist"), {{QStringLiteral("SnapshotState"), QStringLiteral("uploading")}}, true);
    } else if (change == QLatin1String("nofiles")) {
        // The index stays a valid SQLite database, which separates this case from the ciphertext
        // one.
        QVERIFY(SyntheticBackup::exec(manifest, {QStringLiteral("DROP TABLE Files")}));
    }
    IosBackup backup;
    QVERIFY(!backup.open(folder));
    QCOMPARE(int(backup.refusal()), refusal);
    QVERIFY2(backup.errorString().contains(words), qPrintable(backup.errorString()));
    // The message has to fit on one line.
    QVERIFY(!backup.errorString().contains(QLatin1Char('\n')));
}

// Two backups share one parent directory. The parent itself and the unrelated subfolder must not
// be taken for devices.
void TestIosBackup::deviceFolders()
{
    QTemporaryDir dir;
    SyntheticBackup first(dir.path(), QStringLiteral("17.2"), QStringLiteral("00008120-000169321162601E"));
    SyntheticBackup second(dir.path(), QStringLiteral("16.1"));
    QDir(dir.path()).mkdir(QStringLiteral("not-a-device"));
    QVERIFY(!IosBackup::isDeviceFolder(dir.path()));
    QCOMPARE(IosBackup::deviceFolders(dir.path()), (QStringList{first.folder(), second.folder()}));
    // readDevice() is static and works on a folder that was never opened.
    QCOMPARE(IosBackup::readDevice(first.folder()).iosVersion, QStringLiteral("17.2"));
}

// Covers the three states a lookup can return: listed with a file, listed without one, and not
// listed.
void TestIosBackup::manifestLookup()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    const QByteArray bytes("x");
    const QString listed = made.addFile(QStringLiteral("HomeDomain"), QStringLiteral("Library/SMS/sms.db"), &bytes);
    // A null pointer instead of bytes adds the index entry but writes no file.
    made.addFile(QStringLiteral("HomeDomain"), QStringLiteral("Library/Gone.db"), nullptr);
    QVERIFY(made.ok());
    // The name on disk is the SHA-1 of "HomeDomain-Library/SMS/sms.db", inside a folder named
    // after its first two digits.
    QVERIFY(listed.endsWith(QLatin1String("/3d/3d0d7e5fb2ce288813306e4d4636395e047a3d28")));
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    const IosBackup::File sms = backup.file(QStringLiteral("HomeDomain"), QStringLiteral("Library/SMS/sms.db"));
    QCOMPARE(sms.path, listed);
    // No "-wal" entry was added for this database, so there is no log path.
    QVERIFY(sms.walPath.isEmpty());
    const IosBackup::File gone = backup.file(QStringLiteral("HomeDomain"), QStringLiteral("Library/Gone.db"));
    QVERIFY(gone.isListed());
    QVERIFY(!gone.exists());
    const IosBackup::File absent = backup.file(QStringLiteral("HomeDomain"), QStringLiteral("Library/None.db"));
    QVERIFY(!absent.isListed());
    QString problem;
    // Opening a missing file returns nothing and puts the reason into problem.
    QVERIFY(!backup.openDatabase(gone, &problem));
    QCOMPARE(problem, QStringLiteral("listed but missing"));
}

// In a URI, '#' and '?' would end the path and '%' would start an escape, so all three are
// percent-encoded, as is the space. The second argument adds immutable=1, which makes SQLite skip
// locking and change detection; without it the database is still opened read-only.
void TestIosBackup::databaseUri()
{
    QCOMPARE(BackupDatabase::uri(QStringLiteral("/b/Application Support/a#b?c%d.db"), true),
             QByteArray("file:///b/Application%20Support/a%23b%3Fc%25d.db?mode=ro&immutable=1"));
    QCOMPARE(BackupDatabase::uri(QStringLiteral("/tmp/x"), false), QByteArray("file:///tmp/x?mode=ro"));
}

QTEST_GUILESS_MAIN(TestIosBackup)
#include "tst_iosbackup.moc"
