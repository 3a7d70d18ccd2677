/*
 * Checks that a keybag, a flat run of items each made of a tag, a big-endian length and a value,
 * is parsed, refused and unlocked as it should be. header() and entry() build the bytes by hand
 * for the parsing tests, while unlock() takes a whole keybag from BackupEncryptor, which knows the
 * keys that must come out. The order of use is parse, then unlock, then the class keys, until lock
 * drops them. The table tests get their rows from the _data slot of the same name.
 */
#include "backup/backupkeybag.h"
#include "backup/secretbytes.h"
#include "support/backupencryptor.h"

#include <QtTest>

namespace {

using E = BackupEncryptor;

SecretBytes secret(const QByteArray &bytes)
{
    return SecretBytes(bytes.constData(), std::size_t(bytes.size()));
}

// The version item comes first and takes 12 bytes: 4 of tag, 4 of length, 4 of value.
// malformed_data() cuts it off with mid(12), so another item in front would break that row.
QByteArray header()
{
    return E::number("VERS", 5) + E::number("TYPE", 1) + E::item("UUID", QByteArray(16, 'u'))
        + E::item("HMCK", QByteArray(40, 'h')) + E::number("WRAP", 0) + E::item("SALT", QByteArray(20, 's'))
        + E::number("ITER", 10000) + E::number("DPWT", 1) + E::number("DPIC", 10000000)
        + E::item("DPSL", QByteArray(20, 'd'));
}

// The wrapped key is the last item, so a keybag ending in an entry ends in its 40 bytes; the rows
// that cut bytes off the end count on this order.
QByteArray entry(quint32 protectionClass, quint32 wrap, const QByteArray &wrapped = QByteArray(40, 'w'))
{
    return E::item("UUID", QByteArray(16, 'c')) + E::number("CLAS", protectionClass) + E::number("WRAP", wrap)
        + E::number("KTYP", 0) + E::item("WPKY", wrapped);
}

} // namespace

class TestBackupKeybag : public QObject
{
    Q_OBJECT

private slots:
    void parsesByHand();
    void malformed_data();
    void malformed();
    void unlock_data();
    void unlock();
    void oversizedCount();
};

// Items as a phone writes them, with an unknown tag in the header and in an entry.
void TestBackupKeybag::parsesByHand()
{
    const QByteArray bytes = header() + E::item("XTRA", "skipped") + entry(1, 2)
        + E::item("UUID", QByteArray(16, 'c')) + E::number("CLAS", 11) + E::number("WRAP", 3)
        + E::item("NEWT", "x") + E::number("KTYP", 0) + E::item("WPKY", QByteArray(40, 'v'));
    // Item one spelled out: tag, length 4, big-endian 5.
    QCOMPARE(bytes.left(12), QByteArray("VERS\x00\x00\x00\x04\x00\x00\x00\x05", 12));
    BackupKeybag bag;
    QVERIFY2(bag.parse(bytes), qPrintable(bag.errorString()));
    QCOMPARE(bag.version(), 5u);
    QCOMPARE(bag.type(), 1u);
    QCOMPARE(bag.iterations(), 10000u);
    QCOMPARE(bag.passwordIterations(), 10000000u);
    QVERIFY(bag.hasPasswordStep());
    QCOMPARE(bag.classes().size(), 2);
    QCOMPARE(bag.classes().at(0).protectionClass, 1);
    QCOMPARE(bag.classes().at(0).wrap, 2u);
    QCOMPARE(bag.classes().at(1).protectionClass, 11);
    QCOMPARE(bag.classes().at(1).wrap, 3u);
    QCOMPARE(bag.classes().at(1).wrappedKey, QByteArray(40, 'v'));
    // Parsing alone gives no key: classKey() stays null until unlock() succeeds.
    QVERIFY(!bag.classKey(1));

    // A keybag from before iOS 10.2: one step, no DPIC or DPSL.
    const QByteArray old = E::number("VERS", 3) + E::number("TYPE", 1) + E::item("UUID", QByteArray(16, 'u'))
        + E::item("SALT", QByteArray(20, 's')) + E::number("ITER", 10000) + entry(1, 2);
    // The same object parses again, so the password step found in the first keybag must not
    // linger.
    QVERIFY(bag.parse(old));
    QVERIFY(!bag.hasPasswordStep());
}

void TestBackupKeybag::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good = header() + entry(1, 2);
    QTest::newRow("empty") << QByteArray() << "no version";
    // Five bytes hold the tag and one byte of the length, less than the 8 bytes that start an
    // item.
    QTest::newRow("cut inside a tag") << good.left(5) << "cut short at byte 0";
    QTest::newRow("cut inside the last value") << good.left(good.size() - 1) << "runs past the end";
    // The whole 40-byte value goes, but its length still stands.
    QTest::newRow("cut after a length") << good.left(good.size() - 40) << "runs past the end";
    // The length is 0xfffffff0 and its value would start at byte 20. Added in 32 bits, the end
    // wraps round to 4 and seems to fit, so the bound has to be checked without that overflow.
    QTest::newRow("length near 4 GB") << E::number("VERS", 5) + QByteArray("SALT\xff\xff\xff\xf0", 8) + "abc"
                                      << "runs past the end";
    QTest::newRow("version of 2 bytes") << E::item("VERS", "\x00\x05") + header().mid(12) + entry(1, 2)
                                        << "not a 4-byte number";
    QTest::newRow("class of 8 bytes") << header() + E::item("UUID", QByteArray(16, 'c')) + E::item("CLAS", QByteArray(8, '\1'))
                                      << "not a 4-byte number";
    QTest::newRow("no salt") << E::number("VERS", 5) + E::item("UUID", "u") + E::number("ITER", 1) + entry(1, 2)
                             << "no salt or iteration count";
    QTest::newRow("no iteration count") << E::number("VERS", 5) + E::item("UUID", "u") + E::item("SALT", "s") + entry(1, 2)
                                        << "no salt or iteration count";
    QTest::newRow("no class entries") << header() << "holds no class keys";
    QTest::newRow("entry without class") << header() + E::item("UUID", "c") + E::item("WPKY", QByteArray(40, 'w'))
                                         << "has no class";
    // A 32-byte key grows by 8 bytes when wrapped, hence the 40.
    QTest::newRow("wrapped key of 39 bytes") << header() + entry(3, 2, QByteArray(39, 'w')) << "39 bytes, not 40";
    // An unknown item of one byte, then one byte where the next item would start.
    QTest::newRow("unknown item, then a stray byte") << QByteArray("\x8f\x01\xfe\x22\x00\x00\x00\x01\x00\x41", 10)
                                                     << "cut short at byte 9";
}

void TestBackupKeybag::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    BackupKeybag bag;
    QVERIFY(!bag.parse(bytes));
    QVERIFY2(bag.errorString().startsWith(QLatin1String("the keybag is damaged: ")), qPrintable(bag.errorString()));
    QVERIFY2(bag.errorString().contains(reason), qPrintable(bag.errorString()));
    // A refused keybag leaves no half-read entries behind.
    QVERIFY(bag.classes().isEmpty());
}

void TestBackupKeybag::unlock_data()
{
    QTest::addColumn<bool>("passwordStep");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<int>("expected");
    QTest::newRow("two steps, right") << true << QByteArray("correct horse") << int(BackupKeybag::Unlocked);
    QTest::newRow("two steps, wrong") << true << QByteArray("correct horsE") << int(BackupKeybag::WrongPassword);
    QTest::newRow("two steps, empty") << true << QByteArray() << int(BackupKeybag::WrongPassword);
    QTest::newRow("one step, right") << false << QByteArray("correct horse") << int(BackupKeybag::Unlocked);
    // The UTF-8 bytes as given: a password with an accent is not re-encoded.
    QTest::newRow("UTF-8 password") << true << QByteArray("f\xc3\xbcnf") << int(BackupKeybag::Unlocked);
}

void TestBackupKeybag::unlock()
{
    QFETCH(bool, passwordStep);
    QFETCH(QByteArray, given);
    QFETCH(int, expected);
    BackupEncryptor::Options options;
    options.passwordStep = passwordStep;
    // The other rows try their password against the encryptor's default one; this row has to make
    // the keybag with the accented password first.
    if (QByteArray(QTest::currentDataTag()) == "UTF-8 password")
        options.password = given;
    BackupEncryptor encryptor(options);
    BackupKeybag bag;
    QVERIFY2(bag.parse(encryptor.keybag()), qPrintable(bag.errorString()));
    QCOMPARE(int(bag.unlock(secret(given))), expected);
    for (int protectionClass = 1; protectionClass <= 5; ++protectionClass) {
        const SecretBytes *key = bag.classKey(protectionClass);
        if (expected != BackupKeybag::Unlocked) {
            QVERIFY(!key);
            continue;
        }
        QVERIFY(key);
        QCOMPARE(QByteArray(key->constChars(), int(key->size())), encryptor.classKey(protectionClass));
    }
    if (expected == BackupKeybag::Unlocked) {
        const QByteArray fileKey(32, 'f');
        SecretBytes out;
        // A listed key carries 4 bytes in front of the wrapped key, which mid(4) takes off. Key
        // wrapping has a built-in check, so class 2's key fails on a key wrapped for class 3
        // instead of giving wrong bytes.
        QVERIFY(bag.unwrapWithClass(3, encryptor.listedKey(3, fileKey).mid(4), out));
        QCOMPARE(QByteArray(out.constChars(), int(out.size())), fileKey);
        QVERIFY(!bag.unwrapWithClass(2, encryptor.listedKey(3, fileKey).mid(4), out));
        QVERIFY(!bag.unwrapWithClass(7, encryptor.listedKey(3, fileKey).mid(4), out));
        bag.lock();
        QVERIFY(!bag.classKey(1));
    }
}

// A count beyond what the derivation takes is refused without deriving.
void TestBackupKeybag::oversizedCount()
{
    QByteArray bytes = header() + entry(1, 2);
    // Both items have the same length, so the replacement shifts nothing. 0x80000000 is
    // 2147483648, one more than a signed 32-bit int holds. Parsing still takes it, since the limit
    // belongs to the derivation in unlock().
    bytes.replace(E::number("DPIC", 10000000), E::number("DPIC", 0x80000000u));
    BackupKeybag bag;
    QVERIFY(bag.parse(bytes));
    QCOMPARE(int(bag.unlock(secret("x"))), int(BackupKeybag::CannotDerive));
}

QTEST_MAIN(TestBackupKeybag)
#include "tst_backupkeybag.moc"
