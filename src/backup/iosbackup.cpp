#include "iosbackup.h"

#include "backupdatabase.h"
#include "backupkeybag.h"
#include "backupquery.h"
#include "encryptedfilereader.h"
#include "propertylist.h"
#include "secretbytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

namespace {

const char kSqliteHeader[] = "SQLite format 3";
// A listed key: the protection class as 4 little-endian bytes, then the 40-byte wrapped key.
constexpr int kListedKeySize = 44;
// How deep EncryptionKey may lead through the archive's objects before it is given up.
constexpr int kMaxReferenceHops = 4;

QString folderName(const QString &folder)
{
    return QDir::toNativeSeparators(folder);
}

QString textOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

QDateTime dateOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.userType() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QVariantMap plist(const QString &folder, const char *name)
{
    return PropertyList::readFile(QDir(folder).filePath(QLatin1String(name))).toMap();
}

// The first number of "9.3.5"; 0 when the text holds none.
int majorVersion(const QString &version)
{
    return version.section(QLatin1Char('.'), 0, 0).toInt();
}

// The object a keyed archive's UID ({"CF$UID": n}) points to; invalid when it points nowhere.
QVariant dereference(const QVariantList &objects, const QVariant &value)
{
    QVariant current = value;
    for (int hop = 0; hop < kMaxReferenceHops; ++hop) {
        const QVariantMap map = current.toMap();
        if (current.userType() != QMetaType::QVariantMap || map.size() != 1 || !map.contains(QStringLiteral("CF$UID")))
            return current;
        const qint64 index = map.value(QStringLiteral("CF$UID")).toLongLong();
        if (index < 0 || index >= objects.size())
            return QVariant();
        current = objects.at(int(index));
    }
    return QVariant();
}

// The EncryptionKey bytes of a Files.file record (an archived MBFile); the key's data sits in
// its NS.data, inline or behind one more reference. Empty when the record holds none.
QByteArray listedKey(const QByteArray &record)
{
    if (record.isEmpty())
        return QByteArray();
    const QVariantMap archive = PropertyList::parse(record).toMap();
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    const QVariant root = dereference(objects, archive.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")));
    const QVariant key = dereference(objects, root.toMap().value(QStringLiteral("EncryptionKey")));
    const QVariant data = dereference(objects, key.toMap().value(QStringLiteral("NS.data")));
    return data.userType() == QMetaType::QByteArray ? data.toByteArray() : QByteArray();
}

int littleEndianClass(const QByteArray &listed)
{
    const auto *b = reinterpret_cast<const unsigned char *>(listed.constData());
    return int(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3] & 0x7F) << 24));
}

// "10.1.1" is below 10.2; an unknown version is not.
bool beforeIos10_2(const QString &version)
{
    if (version.isEmpty())
        return false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt();
    const int minor = version.section(QLatin1Char('.'), 1, 1).toInt();
    return major < 10 || (major == 10 && minor < 2);
}

} // namespace

IosBackup::IosBackup() = default;

IosBackup::~IosBackup()
{
    close();
}

void IosBackup::close()
{
    m_manifest.reset();
    m_keybag.reset();
}

bool IosBackup::isDeviceFolder(const QString &folder)
{
    const QDir dir(folder);
    return QFileInfo(dir.filePath(QStringLiteral("Manifest.db"))).isFile()
        || QFileInfo(dir.filePath(QStringLiteral("Manifest.mbdb"))).isFile();
}

QStringList IosBackup::deviceFolders(const QString &folder)
{
    QStringList result;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (isDeviceFolder(path))
            result.append(path);
    }
    return result;
}

IosBackup::Device IosBackup::readDevice(const QString &folder)
{
    Device device;
    device.folder = folder;
    const QVariantMap info = plist(folder, "Info.plist");
    const QVariantMap manifest = plist(folder, "Manifest.plist");
    const QVariantMap status = plist(folder, "Status.plist");
    const QVariantMap lockdown = manifest.value(QStringLiteral("Lockdown")).toMap();
    device.name = textOf(info, "Device Name");
    if (device.name.isEmpty())
        device.name = textOf(info, "Display Name");
    if (device.name.isEmpty())
        device.name = textOf(lockdown, "DeviceName");
    device.model = textOf(info, "Product Type");
    if (device.model.isEmpty())
        device.model = textOf(lockdown, "ProductType");
    device.iosVersion = textOf(info, "Product Version");
    if (device.iosVersion.isEmpty())
        device.iosVersion = textOf(lockdown, "ProductVersion");
    device.date = dateOf(info, "Last Backup Date");
    if (!device.date.isValid())
        device.date = dateOf(status, "Date");
    if (!device.date.isValid())
        device.date = dateOf(manifest, "Date");
    device.encrypted = manifest.value(QStringLiteral("IsEncrypted")).toBool();
    return device;
}

QString IosBackup::iosVersionText() const
{
    return m_device.iosVersion.isEmpty() ? QStringLiteral("an unknown iOS version")
                                         : QStringLiteral("iOS %1").arg(m_device.iosVersion);
}

bool IosBackup::open(const QString &folder)
{
    return open(folder, PasswordFunction());
}

bool IosBackup::open(const QString &folder, const SecretBytes &password)
{
    return open(folder, [&password](SecretBytes &given) {
        given = SecretBytes(password.constChars(), password.size());
        return true;
    });
}

bool IosBackup::open(const QString &folder, const PasswordFunction &password, const StopFunction &stop)
{
    m_folder = folder;
    close();
    m_error.clear();
    m_refusal = Accepted;
    const QDir dir(folder);
    const QString manifestPath = dir.filePath(QStringLiteral("Manifest.db"));
    const bool hasDb = QFileInfo(manifestPath).isFile();
    const bool hasMbdb = QFileInfo(dir.filePath(QStringLiteral("Manifest.mbdb"))).isFile();
    const auto refuse = [this](Refusal refusal, const QString &text) {
        m_refusal = refusal;
        m_error = text;
        return false;
    };
    if (!hasDb && !hasMbdb)
        return refuse(NotABackup, QStringLiteral("%1: not an iPhone backup (it holds no Manifest.db)")
                                      .arg(folderName(folder)));
    const QString tooOld = QStringLiteral("%1: a backup made by iOS 9 or earlier (Manifest.mbdb); "
                                          "pdexport reads backups of iOS 10 or later")
                               .arg(folderName(folder));
    if (!hasDb)
        return refuse(TooOld, tooOld);

    m_device = readDevice(folder);
    const QString encrypted = QStringLiteral(
        "%1: this backup is encrypted; open it with its password (or turn off \"Encrypt local backup\" "
        "in Finder, iTunes or Apple Devices, then back up again)").arg(folderName(folder));
    QFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::ReadOnly))
        return refuse(Unreadable, QStringLiteral("%1: cannot read Manifest.db: %2")
                                      .arg(folderName(folder), manifestFile.errorString()));
    // An encrypted index is ciphertext from its first byte; this also covers a missing Manifest.plist.
    const bool cipherText = manifestFile.read(16) != QByteArray(kSqliteHeader, 16);
    manifestFile.close();
    if ((m_device.encrypted || cipherText) && !password)
        return refuse(Encrypted, encrypted);
    const int major = majorVersion(m_device.iosVersion);
    if (major > 0 && major < 10)
        return refuse(TooOld, tooOld);
    const QVariantMap status = plist(folder, "Status.plist");
    const QVariant state = status.value(QStringLiteral("SnapshotState"));
    if (state.isValid() && state.toString() != QLatin1String("finished"))
        return refuse(Unfinished, QStringLiteral("%1: the backup did not finish (Status.plist says "
                                                 "\"%2\"); make the backup again")
                                      .arg(folderName(folder), state.toString().left(40)));
    if (m_device.encrypted || cipherText)
        return openEncrypted(manifestPath, password, stop);

    auto manifest = std::make_unique<BackupDatabase>();
    const QString wal = manifestPath + QStringLiteral("-wal");
    if (!manifest->open(manifestPath, QFileInfo(wal).isFile() ? wal : QString()))
        return refuse(Unreadable, QStringLiteral("%1: cannot read Manifest.db (%2); if the backup "
                                                 "is encrypted, make an unencrypted one")
                                      .arg(folderName(folder), manifest->errorString()));
    BackupQuery count(*manifest, QStringLiteral("SELECT count(*) FROM Files"));
    if (!count.next())
        return refuse(Unreadable, QStringLiteral("%1: cannot read Manifest.db (%2); if the backup "
                                                 "is encrypted, make an unencrypted one")
                                      .arg(folderName(folder), count.errorString()));
    m_manifest = std::move(manifest);
    return true;
}

IosBackup::File IosBackup::entry(const QString &domain, const QString &relativePath,
                                 const QString &fileId) const
{
    File result;
    result.domain = domain;
    result.relativePath = relativePath;
    result.fileId = fileId;
    // The id is hex from the index; anything else could name a path outside the folder.
    static const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    bool hex = fileId.size() >= 2 && fileId.size() <= 128;
    for (const QChar c : fileId)
        hex = hex && hexDigits.contains(c);
    if (!hex)
        return result;
    const QString path = QDir(m_folder).filePath(fileId.left(2) + QLatin1Char('/') + fileId);
    if (QFileInfo(path).isFile())
        result.path = path;
    return result;
}

IosBackup::File IosBackup::file(const QString &domain, const QString &relativePath) const
{
    File result;
    result.domain = domain;
    result.relativePath = relativePath;
    if (!m_manifest)
        return result;
    // Only an encrypted backup needs the records, which hold each file's key.
    BackupQuery query(*m_manifest, m_keybag ? QStringLiteral("SELECT fileID, relativePath, file FROM Files WHERE "
                                                             "domain = ?1 AND relativePath IN (?2, ?3) AND flags = 1")
                                            : QStringLiteral("SELECT fileID, relativePath FROM Files WHERE "
                                                             "domain = ?1 AND relativePath IN (?2, ?3) AND flags = 1"));
    query.bind(1, domain);
    query.bind(2, relativePath);
    query.bind(3, relativePath + QStringLiteral("-wal"));
    QString walId;
    QByteArray walKey;
    while (query.next()) {
        if (query.text(1) == relativePath) {
            result = entry(domain, relativePath, query.text(0));
            if (m_keybag)
                result.key = listedKey(query.blob(2));
        } else {
            walId = query.text(0);
            if (m_keybag)
                walKey = listedKey(query.blob(2));
        }
    }
    if (result.exists() && !walId.isEmpty()) {
        result.walPath = entry(domain, relativePath, walId).path;
        result.walKey = walKey;
    }
    return result;
}

QList<IosBackup::File> IosBackup::files(const QString &domain, const QString &likePattern) const
{
    QList<File> result;
    if (!m_manifest)
        return result;
    BackupQuery query(*m_manifest, QStringLiteral("SELECT relativePath FROM Files WHERE domain = ?1 "
                                                  "AND relativePath LIKE ?2 AND flags = 1 "
                                                  "ORDER BY relativePath"));
    query.bind(1, domain);
    query.bind(2, likePattern);
    QStringList paths;
    while (query.next())
        paths.append(query.text(0));
    for (const QString &path : qAsConst(paths)) {
        if (!path.endsWith(QLatin1String("-wal")) && !path.endsWith(QLatin1String("-shm")))
            result.append(file(domain, path));
    }
    return result;
}

std::unique_ptr<BackupDatabase> IosBackup::openDatabase(const File &file, QString *problem) const
{
    QString reason;
    std::unique_ptr<BackupDatabase> database;
    if (!file.exists()) {
        reason = file.isListed() ? QStringLiteral("listed but missing") : QStringLiteral("missing");
    } else if (m_keybag) {
        database = decryptDatabase(file, reason);
    } else {
        database = std::make_unique<BackupDatabase>();
        if (!database->open(file.path, file.walPath)) {
            reason = database->errorString();
            database.reset();
        }
    }
    if (!database && problem)
        *problem = reason;
    return database;
}

std::unique_ptr<BackupDatabase> IosBackup::decryptDatabase(const File &file, QString &reason) const
{
    SecretBytes key;
    if (!fileKey(file.key, key)) {
        reason = QStringLiteral("its key is missing or does not unwrap");
        return nullptr;
    }
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return nullptr;
    }
    EncryptedFileReader reader(key);
    // A log without a key of its own is left out, as a damaged file would be.
    SecretBytes walKey;
    QFile walSource(file.walPath);
    const bool withLog = !file.walPath.isEmpty() && fileKey(file.walKey, walKey) && walSource.open(QIODevice::ReadOnly);
    EncryptedFileReader walReader(walKey);
    auto database = std::make_unique<BackupDatabase>();
    if (!database->openDecrypted(source, reader, withLog ? &walSource : nullptr, withLog ? &walReader : nullptr)) {
        reason = database->errorString();
        return nullptr;
    }
    return database;
}

bool IosBackup::copyFile(const File &file, const QString &target, QString *problem) const
{
    QString reason;
    if (!m_keybag && !QFile::copy(file.path, target))
        reason = QStringLiteral("cannot be copied to %1").arg(target);
    else if (m_keybag)
        decryptFile(file, target, reason);
    if (!reason.isEmpty() && problem)
        *problem = reason;
    return reason.isEmpty();
}

void IosBackup::decryptFile(const File &file, const QString &target, QString &reason) const
{
    SecretBytes key;
    if (!fileKey(file.key, key)) {
        reason = QStringLiteral("cannot be decrypted: its key is missing or does not unwrap");
        return;
    }
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("cannot be read: %1").arg(source.errorString());
        return;
    }
    QFile sink(target);
    if (!sink.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reason = QStringLiteral("cannot be written to %1").arg(target);
        return;
    }
    EncryptedFileReader reader(key);
    if (!reader.decrypt(source, [&sink](const char *bytes, qint64 size) { return sink.write(bytes, size) == size; })) {
        // A damaged file leaves no part of itself behind.
        sink.close();
        sink.remove();
        reason = reader.errorString();
    }
}

bool IosBackup::fileKey(const QByteArray &listed, SecretBytes &key) const
{
    key.clear();
    return m_keybag && listed.size() == kListedKeySize
        && m_keybag->unwrapWithClass(littleEndianClass(listed), listed.mid(4), key);
}

bool IosBackup::openEncrypted(const QString &manifestPath, const PasswordFunction &password, const StopFunction &stop)
{
    const QString folder = folderName(m_folder);
    const auto refuse = [this](Refusal refusal, const QString &text) {
        m_keybag.reset();
        m_manifest.reset();
        m_refusal = refusal;
        m_error = text;
        return false;
    };
    const QVariantMap manifestPlist = plist(m_folder, "Manifest.plist");
    const QByteArray keybagBytes = manifestPlist.value(QStringLiteral("BackupKeyBag")).toByteArray();
    const QByteArray manifestKey = manifestPlist.value(QStringLiteral("ManifestKey")).toByteArray();
    if (keybagBytes.isEmpty())
        return refuse(Undecryptable, QStringLiteral("%1: this backup is encrypted, but Manifest.plist holds no keybag "
                                                    "to open it with; the backup is incomplete").arg(folder));
    auto keybag = std::make_unique<BackupKeybag>();
    if (!keybag->parse(keybagBytes))
        return refuse(Undecryptable, QStringLiteral("%1: %2").arg(folder, keybag->errorString()));
    // Before iOS 10.2 the index was not encrypted and the key had one derivation step.
    if (!keybag->hasPasswordStep() || beforeIos10_2(m_device.iosVersion) || manifestKey.isEmpty())
        return refuse(TooOld, QStringLiteral("%1: an encrypted backup made before iOS 10.2; pdexport opens "
                                             "encrypted backups of iOS 10.2 or later (turn off \"Encrypt local "
                                             "backup\" and back up again)").arg(folder));
    SecretBytes given;
    if (!password(given))
        return refuse(Encrypted, QStringLiteral("%1: this backup is encrypted and no password was given").arg(folder));
    const BackupKeybag::Unlock unlocked = keybag->unlock(given);
    given.clear();
    if (stop && stop())
        return refuse(Stopped, QStringLiteral("%1: stopped").arg(folder));
    if (unlocked == BackupKeybag::WrongPassword)
        return refuse(WrongPassword, QStringLiteral("wrong password for this backup"));
    if (unlocked != BackupKeybag::Unlocked)
        return refuse(Undecryptable, QStringLiteral("%1: the keybag's key cannot be derived; the backup is damaged")
                                         .arg(folder));
    m_keybag = std::move(keybag);
    const QString damaged = QStringLiteral("%1: the password is right, but Manifest.db does not decrypt with "
                                           "the backup's index key (%2); the backup is damaged or its files "
                                           "do not belong together");
    SecretBytes key;
    if (manifestKey.size() != kListedKeySize || !fileKey(manifestKey, key))
        return refuse(Undecryptable, damaged.arg(folder, QStringLiteral("the key does not unwrap")));
    QFile source(manifestPath);
    if (!source.open(QIODevice::ReadOnly))
        return refuse(Unreadable, QStringLiteral("%1: cannot read Manifest.db: %2").arg(folder, source.errorString()));
    EncryptedFileReader reader(key, EncryptedFileReader::WholePages);
    auto manifest = std::make_unique<BackupDatabase>();
    if (!manifest->openDecrypted(source, reader))
        return refuse(Undecryptable, damaged.arg(folder, manifest->errorString()));
    BackupQuery count(*manifest, QStringLiteral("SELECT count(*) FROM Files"));
    if (!count.next())
        return refuse(Undecryptable, damaged.arg(folder, count.errorString()));
    m_manifest = std::move(manifest);
    return true;
}
