/*
 * Converts a plain backup folder in three passes whose order matters: first the listed files and
 * their rows in Manifest.db, then the closed database as one block of bytes, then Manifest.plist,
 * which receives the keybag and the wrapped index key. The constructor draws the salts and class
 * keys once, and the keybag and the listed keys both depend on them, so one object has to serve
 * the whole backup. The keys nest: the password gives the derived key, that wraps the class keys,
 * and a class key wraps a file's key or the index key.
 */
#include "backupencryptor.h"

#include "syntheticbackup.h"

#include "backup/propertylist.h"

#include <QDir>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sqlite3.h>

#include <memory>

namespace {

// Lets unique_ptr release the OpenSSL context when wrap() or encryptBytes() returns.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// Fills the four bytes from the last to the first, taking the low byte each time: 1000 (0x3E8)
// becomes 00 00 03 E8.
QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xFF);
    return out;
}

// A reference inside a keyed archive, given as a map with the single key CF$UID; index is a
// position in the $objects list.
QVariantMap uid(int index)
{
    return {{QStringLiteral("CF$UID"), index}};
}

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, quint32 iterations, const EVP_MD *hash)
{
    // 32 bytes, the key size of the AES-256 wrap that uses the result.
    QByteArray out(32, '\0');
    PKCS5_PBKDF2_HMAC(password.constData(), password.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                      salt.size(), int(iterations), hash, 32, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace

BackupEncryptor::BackupEncryptor()
    : BackupEncryptor(Options())
{
}

BackupEncryptor::BackupEncryptor(const Options &options)
    : m_options(options)
    , m_salt(randomBytes(20))
    , m_passwordSalt(randomBytes(20))
{
    // Class 5 gets a key as well, but encrypt() gives files only the classes 1 to 4.
    for (int protectionClass = 1; protectionClass <= 5; ++protectionClass)
        m_classKeys.insert(protectionClass, randomBytes(32));
}

QByteArray BackupEncryptor::randomBytes(int size)
{
    QByteArray out(size, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), size);
    return out;
}

// One keybag entry: a four-character tag, the value's length as four big-endian bytes, then the
// value. The tag must have at least four characters, as exactly four are read from it.
QByteArray BackupEncryptor::item(const char *tag, const QByteArray &value)
{
    return QByteArray(tag, 4) + bigEndian(quint32(value.size())) + value;
}

QByteArray BackupEncryptor::number(const char *tag, quint32 value)
{
    return item(tag, bigEndian(value));
}

QByteArray BackupEncryptor::wrap(const QByteArray &kek, const QByteArray &key)
{
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    // Wrap ciphers are opt-in in OpenSSL's EVP interface, so the flag has to be set before the
    // init call that names one.
    EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    EVP_EncryptInit_ex(context.get(), EVP_aes_256_wrap(), nullptr,
                       reinterpret_cast<const unsigned char *>(kek.constData()), nullptr);
    // AES key wrap adds one 8-byte block, so a 32-byte key gives 40 bytes. The key's length must
    // be a multiple of 8.
    QByteArray out(key.size() + 8, '\0');
    int length = 0;
    EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                      reinterpret_cast<const unsigned char *>(key.constData()), key.size());
    out.resize(length);
    return out;
}

QByteArray BackupEncryptor::encryptBytes(const QByteArray &key, const QByteArray &plaintext, bool pad)
{
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    const unsigned char iv[16] = {};
    EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()), iv);
    // Without padding the plaintext must be a whole number of 16-byte blocks, because the final
    // call cannot complete a partial one.
    EVP_CIPHER_CTX_set_padding(context.get(), pad ? 1 : 0);
    // Room for a full extra block: padding is added even to whole blocks, so 32 bytes become 48
    // and 33 also become 48. The resize below cuts the buffer to what was written.
    QByteArray out(plaintext.size() + 16, '\0');
    int length = 0;
    int last = 0;
    EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                      reinterpret_cast<const unsigned char *>(plaintext.constData()), plaintext.size());
    EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(out.data()) + length, &last);
    out.resize(length + last);
    return out;
}

QByteArray BackupEncryptor::derivedKey() const
{
    // Empty means not derived yet. With the password step, the SHA-256 result over m_passwordSalt
    // serves as the password of the SHA-1 round over m_salt; without it, the password goes
    // straight into the SHA-1 round.
    if (m_derivedKey.isEmpty()) {
        m_derivedKey = m_options.passwordStep
            ? pbkdf2(pbkdf2(m_options.password, m_passwordSalt, m_options.passwordIterations, EVP_sha256()), m_salt,
                     m_options.iterations, EVP_sha1())
            : pbkdf2(m_options.password, m_salt, m_options.iterations, EVP_sha1());
    }
    return m_derivedKey;
}

// The UUIDs and HMCK are drawn anew on each call, so two calls differ in bytes, yet both carry the
// same salts and class keys and open with the same password.
QByteArray BackupEncryptor::keybag() const
{
    const QByteArray key = derivedKey();
    QByteArray bag = number("VERS", 5) + number("TYPE", 1) + item("UUID", randomBytes(16))
        + item("HMCK", randomBytes(40)) + number("WRAP", 0) + item("SALT", m_salt) + number("ITER", m_options.iterations);
    // A reader repeating the derivation needs this count and salt for the first round, so they are
    // listed only when that round took place.
    if (m_options.passwordStep)
        bag += number("DPWT", 1) + number("DPIC", m_options.passwordIterations) + item("DPSL", m_passwordSalt);
    for (auto it = m_classKeys.constBegin(); it != m_classKeys.constEnd(); ++it) {
        // Class 5 stands for the entries also tied to the device (WRAP 3).
        bag += item("UUID", randomBytes(16)) + number("CLAS", quint32(it.key()))
            + number("WRAP", it.key() == 5 ? 3 : 2) + number("KTYP", 0) + item("WPKY", wrap(key, it.value()));
    }
    return bag;
}

QByteArray BackupEncryptor::listedKey(int protectionClass, const QByteArray &key) const
{
    // The class number goes in the first byte and the other three stay zero, which makes it
    // little-endian, unlike the keybag's numbers: class 4 gives 04 00 00 00. The class must be 1
    // to 5, the ones that have a key.
    QByteArray out(4, '\0');
    out[0] = char(protectionClass);
    return out + wrap(m_classKeys.value(protectionClass), key);
}

QByteArray BackupEncryptor::fileRecord(const QByteArray &listed, int protectionClass, qint64 size) const
{
    // The uid() values are positions in this list, so the order of the appends is fixed: 0 is
    // $null, 1 the file record, 2 the key's data object, 3 and 4 the two class names, and 5 the
    // listed key when it sits behind a reference. An entry inserted earlier would shift them.
    QVariantList objects{QStringLiteral("$null"),
                         QVariantMap{{QStringLiteral("$class"), uid(4)}, {QStringLiteral("EncryptionKey"), uid(2)},
                                     {QStringLiteral("ProtectionClass"), protectionClass},
                                     {QStringLiteral("Size"), size}, {QStringLiteral("Mode"), 33188}}};
    if (m_options.keyBehindReference)
        objects.append(QVariantMap{{QStringLiteral("$class"), uid(3)}, {QStringLiteral("NS.data"), uid(5)}});
    else
        objects.append(QVariantMap{{QStringLiteral("$class"), uid(3)}, {QStringLiteral("NS.data"), listed}});
    objects.append(QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSMutableData")}});
    objects.append(QVariantMap{{QStringLiteral("$classname"), QStringLiteral("MBFile")}});
    if (m_options.keyBehindReference)
        objects.append(listed);
    return SyntheticBackup::binaryPlist(QVariantMap{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                                                    {QStringLiteral("$version"), 100000},
                                                    {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), uid(1)}}},
                                                    {QStringLiteral("$objects"), objects}});
}

// Works in place, so a false return can leave some files already encrypted and others still plain.
bool BackupEncryptor::encrypt(const QString &folder)
{
    const QDir dir(folder);
    const QString manifestPath = dir.filePath(QStringLiteral("Manifest.db"));
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(manifestPath).constData(), &db) != SQLITE_OK) {
        m_error = QStringLiteral("cannot open Manifest.db");
        sqlite3_close(db);
        return false;
    }
    // Leaving write-ahead logging brings the log's content into the main file, which is later read
    // and encrypted on its own.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT fileID FROM Files WHERE flags = 1", -1, &select, nullptr);
    // The ids are collected first, so that the select is finished before the updates touch the
    // same table.
    QStringList ids;
    while (sqlite3_step(select) == SQLITE_ROW)
        ids.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))));
    sqlite3_finalize(select);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Files SET file = ?1 WHERE fileID = ?2", -1, &update, nullptr);
    int n = 0;
    for (const QString &id : qAsConst(ids)) {
        // A file lies in a subfolder named after the first two characters of its id: id ab12 is
        // found at ab/ab12.
        QFile file(dir.filePath(id.left(2) + QLatin1Char('/') + id));
        QByteArray plaintext;
        const bool onDisk = file.open(QIODevice::ReadOnly);
        if (onDisk) {
            plaintext = file.readAll();
            file.close();
        }
        // Files use the classes 1 to 4 in turn, as a phone's do.
        const int protectionClass = 1 + (n++ % 4);
        const QByteArray key = randomBytes(32);
        // A listed file that cannot be opened is not created, but its row still gets a key and a
        // record, with size 0.
        if (onDisk) {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encryptBytes(key, plaintext)) < 0) {
                m_error = QStringLiteral("cannot write %1").arg(file.fileName());
                break;
            }
            file.close();
        }
        // The size recorded is that of the plaintext, since the padded file on disk is 1 to 16
        // bytes longer.
        const QByteArray record = fileRecord(listedKey(protectionClass, key), protectionClass, plaintext.size());
        const QByteArray idBytes = id.toUtf8();
        sqlite3_bind_blob(update, 1, record.constData(), record.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, idBytes.constData(), idBytes.size(), SQLITE_TRANSIENT);
        sqlite3_step(update);
        // Reset makes the statement ready for the next id; both parameters are bound again each
        // round.
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    // A failed write leaves the loop by break rather than return, so the statement and the
    // database are closed before this check.
    if (!m_error.isEmpty())
        return false;

    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read Manifest.db");
        return false;
    }
    // Read only after the database is closed, so that the bytes include the new file records.
    QByteArray index = manifest.readAll();
    manifest.close();
    // SQLite pages are multiples of 16 bytes, so these are the very bytes PKCS#7 would add. They
    // are appended by hand and encrypted with padding off, which lets the option leave them out.
    if (m_options.manifestPadBlock)
        index += QByteArray(16, '\x10');
    const QByteArray manifestKey = randomBytes(32);
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || manifest.write(encryptBytes(manifestKey, index, false)) < 0) {
        m_error = QStringLiteral("cannot write Manifest.db");
        return false;
    }
    manifest.close();
    // Any side files would belong to the plain database and no longer fit the encrypted one.
    QFile::remove(manifestPath + QStringLiteral("-wal"));
    QFile::remove(manifestPath + QStringLiteral("-shm"));

    // Starting from the existing plist keeps its other entries.
    QVariantMap plist = PropertyList::readFile(dir.filePath(QStringLiteral("Manifest.plist"))).toMap();
    plist.insert(QStringLiteral("IsEncrypted"), true);
    plist.insert(QStringLiteral("BackupKeyBag"), keybag());
    plist.insert(QStringLiteral("ManifestKey"), listedKey(m_options.manifestClass, manifestKey));
    QFile plistFile(dir.filePath(QStringLiteral("Manifest.plist")));
    if (!plistFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || plistFile.write(SyntheticBackup::binaryPlist(plist)) < 0) {
        m_error = QStringLiteral("cannot write Manifest.plist");
        return false;
    }
    return true;
}
