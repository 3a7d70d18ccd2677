/*
 * Checks PBKDF2 key derivation, AES key unwrapping, CBC decryption with two kinds of padding, and
 * the container that holds secrets. Expected values for the first three come from published
 * vectors, while padding and streaming are tested on ciphertext that a Python process makes during
 * the run, so /usr/bin/python3 with the cryptography package has to be present. Qt Test calls each
 * slot once per row of its matching _data table, or once if it has none. No state passes between
 * tests: every slot builds its own keys, readers and buffers. Keys enter through secret(), and
 * results held in the container are compared through plain().
 */
#include "backup/backupcrypto.h"
#include "backup/encryptedfilereader.h"
#include "backup/secretbytes.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Passes the size explicitly, so keys and passwords containing zero bytes arrive whole.
SecretBytes secret(const QByteArray &bytes)
{
    return SecretBytes(bytes.constData(), std::size_t(bytes.size()));
}

// Makes an ordinary copy that QCOMPARE can compare and print. It is meant for test values, as the
// copy is no longer held by SecretBytes.
QByteArray plain(const SecretBytes &bytes)
{
    return QByteArray(bytes.constChars(), int(bytes.size()));
}

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// The SQLite header of a database of 4096-byte pages, then zeros up to length.
QByteArray pages(int length)
{
    // The literal has 15 characters, and the length of 16 takes in its terminating NUL, which
    // belongs to the SQLite signature. The bytes 10 00 follow at offset 16, where SQLite keeps the
    // page size in big-endian order: 0x1000 is 4096. The header is thus 18 bytes, and length has
    // to be at least that for the result to have the length asked for.
    const QByteArray header = QByteArray("SQLite format 3", 16) + hex("1000");
    return header + QByteArray(length - header.size(), '\0');
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like another plus
// _data is not a test itself but fills the table for that other one, so the two names must be
// changed together.
class TestBackupCrypto : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2_data();
    void pbkdf2();
    void unwrap_data();
    void unwrap();
    void cbcKnownAnswer();
    void padding_data();
    void padding();
    void streamsInPieces();
    void secretBytesWipe();
};

void TestBackupCrypto::pbkdf2_data()
{
    // The enum travels as an int, which QTest can store without registering a metatype; pbkdf2()
    // casts it back.
    QTest::addColumn<int>("hash");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expected");
    // RFC 6070, PBKDF2-HMAC-SHA1.
    QTest::newRow("sha1 c=1") << int(BackupCrypto::Sha1) << QByteArray("password") << QByteArray("salt") << 1
                              << hex("0c60c80f961f0e71f3a9b524af6012062fe037a6");
    QTest::newRow("sha1 c=2") << int(BackupCrypto::Sha1) << QByteArray("password") << QByteArray("salt") << 2
                              << hex("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    QTest::newRow("sha1 c=4096") << int(BackupCrypto::Sha1) << QByteArray("password") << QByteArray("salt") << 4096
                                 << hex("4b007901b765489abead49d926f721d065a429c1");
    // 25 bytes is more than one 20-byte SHA-1 digest, so the derivation must compute a second
    // block and use only its first 5 bytes.
    QTest::newRow("sha1 long, 25 bytes") << int(BackupCrypto::Sha1) << QByteArray("passwordPASSWORDpassword")
                                         << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
                                         << hex("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    // The lengths 9 and 5 are needed because QByteArray would otherwise stop at the embedded NUL
    // and test "pass" with "sa". The expected key is 16 bytes, shorter than one digest, so this
    // row also covers a truncated first block.
    QTest::newRow("sha1 with NUL bytes") << int(BackupCrypto::Sha1) << QByteArray("pass\0word", 9)
                                         << QByteArray("sa\0lt", 5) << 4096
                                         << hex("56fa6aa75548099dcc37d7f03425e0c3");
    // RFC 7914 section 11, PBKDF2-HMAC-SHA256.
    QTest::newRow("sha256 c=1") << int(BackupCrypto::Sha256) << QByteArray("passwd") << QByteArray("salt") << 1
                                << hex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("sha256 c=80000") << int(BackupCrypto::Sha256) << QByteArray("Password") << QByteArray("NaCl") << 80000
                                    << hex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                           "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

void TestBackupCrypto::pbkdf2()
{
    QFETCH(int, hash);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expected);
    SecretBytes out;
    // The length of the expected value decides how many bytes are derived, so a row needs no
    // column for it: 64 bytes in the SHA-256 rows, for instance, which takes two 32-byte digests.
    QVERIFY(BackupCrypto::pbkdf2(BackupCrypto::Hash(hash), secret(password), salt, iterations, expected.size(), out));
    QCOMPARE(plain(out), expected);
    // Zero iterations must be refused. Since out still holds the key derived above, the next check
    // proves that a failed call clears the old result instead of leaving it to be mistaken for a
    // new one.
    QVERIFY(!BackupCrypto::pbkdf2(BackupCrypto::Hash(hash), secret(password), salt, 0, 32, out));
    QVERIFY(out.isEmpty());
}

void TestBackupCrypto::unwrap_data()
{
    // A wrapped key is 8 bytes longer than the key inside it, because it also carries the
    // integrity value: 24 bytes for a 16-byte key, 40 for a 32-byte one. An empty expected value
    // marks a row that must be refused.
    QTest::addColumn<QByteArray>("kek");
    QTest::addColumn<QByteArray>("wrapped");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray kek256 = hex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
    // RFC 3394 sections 4.1, 4.3, 4.5 and 4.6.
    QTest::newRow("4.1: 128-bit data, 128-bit key")
        << hex("000102030405060708090A0B0C0D0E0F") << hex("1FA68B0A8112B447AEF34BD8FB5A7B829D3E862371D2CFE5")
        << hex("00112233445566778899AABBCCDDEEFF");
    QTest::newRow("4.3: 128-bit data, 256-bit key")
        << kek256 << hex("64E8C3F9CE0F5BA263E9777905818A2A93C8191E7D6E8AE7") << hex("00112233445566778899AABBCCDDEEFF");
    QTest::newRow("4.5: 192-bit data, 256-bit key")
        << kek256 << hex("A8F9BC1612C68B3FF6E6F4FBE30E71E4769C8B80A32CB8958CD5D17D6B254DA1")
        << hex("00112233445566778899AABBCCDDEEFF0001020304050607");
    QTest::newRow("4.6: 256-bit data, 256-bit key")
        << kek256 << hex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21")
        << hex("00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F");
    // A changed bit anywhere fails the integrity check; so does a wrong key.
    QTest::newRow("4.6 with one bit changed")
        << kek256 << hex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD20")
        << QByteArray();
    QTest::newRow("4.6 under another key")
        << hex("010102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F")
        << hex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21") << QByteArray();
    // These are 23 bytes, one short of three 8-byte blocks.
    QTest::newRow("not whole 8-byte blocks") << kek256 << hex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED3")
                                             << QByteArray();
    // 16 bytes are whole blocks, but they leave only one block of key data beside the integrity
    // block, and RFC 3394 needs at least two.
    QTest::newRow("too short") << kek256 << hex("28C9F404C4B810F4CBCCB35CFB87F826") << QByteArray();
    // AES takes keys of 16, 24 or 32 bytes. The wrapped data is the valid input of the 4.3 row, so
    // only the length of the key can cause the refusal.
    QTest::newRow("key of 20 bytes") << hex("000102030405060708090A0B0C0D0E0F10111213")
                                     << hex("64E8C3F9CE0F5BA263E9777905818A2A93C8191E7D6E8AE7") << QByteArray();
}

void TestBackupCrypto::unwrap()
{
    QFETCH(QByteArray, kek);
    QFETCH(QByteArray, wrapped);
    QFETCH(QByteArray, expected);
    SecretBytes out;
    // One table serves both outcomes: the call must succeed exactly when a key is expected. After
    // a refusal the next line compares out with an empty array, so no partly unwrapped bytes may
    // be left in it.
    QCOMPARE(BackupCrypto::unwrap(secret(kek), wrapped, out), !expected.isEmpty());
    QCOMPARE(plain(out), expected);
}

// NIST SP 800-38A F.2.6, CBC-AES256.Decrypt: four blocks, no pad.
void TestBackupCrypto::cbcKnownAnswer()
{
    const SecretBytes key = secret(hex("603e01f07fb708a8cd9928c3910cfcdb4f14896a908d0f7920f142acd9071d5f"));
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray cipher = hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                  "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    const QByteArray expected = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // WholePages removes a last block only if it is all 0x10 and follows whole database pages.
    // This plaintext is neither, so all 64 bytes must come back.
    EncryptedFileReader reader(key, EncryptedFileReader::WholePages, iv);
    QByteArray out;
    QVERIFY2(reader.decrypt(cipher, out), qPrintable(reader.errorString()));
    QCOMPARE(out, expected);
    // Read as a file, its last block is no valid pad (0x10 is not sixteen 0x10 bytes).
    EncryptedFileReader file(key, EncryptedFileReader::Pkcs7, iv);
    QVERIFY(!file.decrypt(cipher, out));
    QVERIFY(file.errorString().contains(QLatin1String("padding")));
}

// Each plaintext, pad included as written, is encrypted under key 00 01 ... 1f and a zero IV by
// Python's cryptography; expected is what the reader must hand on, or the reason it refuses.
void TestBackupCrypto::padding_data()
{
    QTest::addColumn<int>("padding");
    // These must be whole 16-byte blocks, as the encryptor in padding() adds nothing and fails on
    // a partial block.
    QTest::addColumn<QByteArray>("plaintext");   // what goes in, already padded where it says so
    QTest::addColumn<QByteArray>("expected");
    // An empty reason means decryption must succeed. Otherwise it is a piece of text the error
    // message must contain, and the expected column is not compared.
    QTest::addColumn<QString>("reason");
    const QByteArray five("hello");
    QTest::newRow("file: 5 bytes and 11 of 0x0b") << int(EncryptedFileReader::Pkcs7)
                                                  << five + QByteArray(11, '\x0b') << five << QString();
    // Data that already fills its last block gets a full block of pad, so that the last byte can
    // always be read as a pad length. All 16 pad bytes must go, and none of the data.
    QTest::newRow("file: a whole block of pad after 16") << int(EncryptedFileReader::Pkcs7)
                                                         << QByteArray(16, 'a') + QByteArray(16, '\x10')
                                                         << QByteArray(16, 'a') << QString();
    QTest::newRow("file: pad of 0") << int(EncryptedFileReader::Pkcs7) << QByteArray(15, 'a') + QByteArray(1, '\0')
                                    << QByteArray() << QStringLiteral("padding");
    // The last byte asks for three bytes of 0x03, but the third from the end is 0x02. Looking at
    // the last byte alone would accept this.
    QTest::newRow("file: pad bytes that differ") << int(EncryptedFileReader::Pkcs7)
                                                 << QByteArray(13, 'a') + hex("020303") << QByteArray()
                                                 << QStringLiteral("padding");
    // All sixteen bytes agree on 0x11, which is 17, so a check that the pad bytes match is not
    // enough: the value must also be limited to the block size of 16.
    QTest::newRow("file: pad of 17") << int(EncryptedFileReader::Pkcs7) << QByteArray(16, '\x11') << QByteArray()
                                     << QStringLiteral("padding");
    // No ciphertext at all counts as an empty file, not as a missing pad.
    QTest::newRow("file: empty") << int(EncryptedFileReader::Pkcs7) << QByteArray() << QByteArray() << QString();
    // The index: a block of sixteen 0x10 after whole pages goes; anything else stays.
    QTest::newRow("index: two pages and the pad block") << int(EncryptedFileReader::WholePages)
                                                         << pages(8192) + QByteArray(16, '\x10') << pages(8192)
                                                         << QString();
    QTest::newRow("index: two pages, no pad") << int(EncryptedFileReader::WholePages) << pages(8192) << pages(8192)
                                              << QString();
    // 4112 is 4096 + 16, so the final block does not start on a page boundary and must be kept as
    // data, although it looks just like the pad.
    QTest::newRow("index: 0x10 block not after whole pages") << int(EncryptedFileReader::WholePages)
                                                             << pages(4112) + QByteArray(16, '\x10')
                                                             << pages(4112) + QByteArray(16, '\x10') << QString();
    QTest::newRow("index: a last block not all 0x10") << int(EncryptedFileReader::WholePages)
                                                      << pages(8192) + QByteArray(15, '\x10') + '\x0f'
                                                      << pages(8192) + QByteArray(15, '\x10') + '\x0f' << QString();
    // The length fits one page plus a pad block, but the SQLite header is absent, so nothing may
    // be removed.
    QTest::newRow("index: not a database") << int(EncryptedFileReader::WholePages)
                                           << QByteArray(4096, 'x') + QByteArray(16, '\x10')
                                           << QByteArray(4096, 'x') + QByteArray(16, '\x10') << QString();
}

void TestBackupCrypto::padding()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, plaintext);
    QFETCH(QByteArray, expected);
    QFETCH(QString, reason);
    const QByteArray keyBytes = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // Encrypted block by block without a pad of its own, so every pad above stands as written.
    QByteArray cipher;
    // The empty row skips Python and hands the reader an empty cipher.
    if (!plaintext.isEmpty()) {
        // Key and plaintext go in as hex because command-line arguments cannot carry zero bytes,
        // and the ciphertext comes back as hex too.
        const QByteArray script = QByteArrayLiteral(
            "import sys\n"
            "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
            "e = Cipher(algorithms.AES(bytes.fromhex(sys.argv[1])), modes.CBC(bytes(16))).encryptor()\n"
            "sys.stdout.write((e.update(bytes.fromhex(sys.argv[2])) + e.finalize()).hex())\n");
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromLatin1(keyBytes.toHex()),
                      QString::fromLatin1(plaintext.toHex())});
        QVERIFY(python.waitForFinished(30000));
        // A Python error, such as a missing cryptography package, stops the test here instead of
        // showing up as a decryption failure.
        QCOMPARE(python.exitCode(), 0);
        cipher = QByteArray::fromHex(python.readAllStandardOutput());
        // CBC keeps the length of its input, so equal sizes confirm that no extra pad was added.
        QCOMPARE(cipher.size(), plaintext.size());
    }
    EncryptedFileReader reader(secret(keyBytes), EncryptedFileReader::Padding(padding));
    QByteArray out;
    QCOMPARE(reader.decrypt(cipher, out), reason.isEmpty());
    if (reason.isEmpty())
        QCOMPARE(out, expected);
    else
        QVERIFY2(reader.errorString().contains(reason), qPrintable(reader.errorString()));
}

// A file larger than one read goes through in pieces; only the last block holds the pad, and a
// length that is not whole blocks is damage.
void TestBackupCrypto::streamsInPieces()
{
    const SecretBytes key = secret(QByteArray(32, '\x42'));
    // Two full chunks and 100 bytes more, so the data ends inside both a chunk and a cipher block.
    QByteArray data(int(EncryptedFileReader::kChunkSize) * 2 + 100, Qt::Uninitialized);
    // The step of 7 runs through all 256 byte values before repeating, and neighbouring 16-byte
    // blocks differ, so swapping two of them would show.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7) & 0xff);
    // The key of 32 bytes of 0x42 must match the one above. PKCS7 takes the block size in bits, so
    // 128 means 16 bytes. Data and result pass as raw bytes through stdin and stdout.
    const QByteArray script = QByteArrayLiteral(
        "import sys\n"
        "from cryptography.hazmat.primitives import padding\n"
        "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
        "data = sys.stdin.buffer.read()\n"
        "p = padding.PKCS7(128).padder()\n"
        "e = Cipher(algorithms.AES(bytes([0x42] * 32)), modes.CBC(bytes(16))).encryptor()\n"
        "sys.stdout.buffer.write(e.update(p.update(data) + p.finalize()) + e.finalize())\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    QVERIFY(python.waitForStarted());
    python.write(data);
    // The script reads stdin to its end, so without closing the channel it would wait for more and
    // never finish.
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(30000));
    const QByteArray cipher = python.readAllStandardOutput();
    // The last 100 bytes fill six blocks and 4 bytes of a seventh, which leaves 12 bytes of pad.
    QCOMPARE(cipher.size(), data.size() + 12);
    QBuffer source;
    source.setData(cipher);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray out;
    int pieces = 0;
    // With only a key given, the reader's defaults must match what the script used: PKCS7 padding
    // and a zero IV.
    EncryptedFileReader reader(key);
    // The sink copies each piece as it arrives, and returning true asks for the next.
    QVERIFY(reader.decrypt(source, [&](const char *bytes, qint64 size) {
        out.append(bytes, int(size));
        ++pieces;
        return true;
    }));
    // The ciphertext is longer than two chunks, so at least three pieces show that it was not
    // handed over in one go.
    QVERIFY(pieces >= 3);
    QVERIFY(out == data);
    // One byte less breaks the last block. The same reader is used again, so each decrypt call has
    // to start afresh, whatever the one before it did.
    QVERIFY(!reader.decrypt(cipher.left(cipher.size() - 1), out));
    QVERIFY(reader.errorString().contains(QLatin1String("whole number of blocks")));
    // A sink that cannot take more stops the decryption.
    source.seek(0);
    // The source was rewound because the first pass read it to the end. The sink refuses its first
    // piece, which must make decrypt return false with an error about writing.
    QVERIFY(!reader.decrypt(source, [](const char *, qint64) { return false; }));
    QVERIFY(reader.errorString().contains(QLatin1String("cannot be written")));
}

void TestBackupCrypto::secretBytesWipe()
{
    QByteArray given("correct horse");
    given.detach();
    // Taking must empty the source array, so the secret is not left behind in the caller's
    // variable.
    SecretBytes taken = SecretBytes::takeFrom(given);
    QVERIFY(given.isEmpty());
    QCOMPARE(plain(taken), QByteArray("correct horse"));
    SecretBytes moved(std::move(taken));
    // Reading a moved-from object is deliberate here: SecretBytes must leave it empty, with no
    // second holder of the secret.
    QVERIFY(taken.isEmpty());
    QCOMPARE(moved.size(), std::size_t(13));
    // Keeps the first 7 of the 13 bytes, cutting the space and "horse".
    moved.truncate(7);
    QCOMPARE(plain(moved), QByteArray("correct"));
    QVERIFY(moved == secret("correct"));
    // Same length and different only in the last letter, so the comparison has to reach the final
    // byte.
    QVERIFY(moved != secret("correcT"));
    moved.clear();
    QVERIFY(moved.isEmpty());
}

QTEST_MAIN(TestBackupCrypto)
#include "tst_backupcrypto.moc"
