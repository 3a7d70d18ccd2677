#include "iosbackup.h"

#include "backupdatabase.h"
#include "backupquery.h"
#include "propertylist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {

const char kSqliteHeader[] = "SQLite format 3";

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

} // namespace

IosBackup::IosBackup() = default;
IosBackup::~IosBackup() = default;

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
    m_folder = folder;
    m_manifest.reset();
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
        "%1: this backup is encrypted; pdexport reads only unencrypted backups (turn off "
        "\"Encrypt local backup\" in Finder, iTunes or Apple Devices, or run "
        "idevicebackup2 encryption off PASSWORD, then back up again)").arg(folderName(folder));
    if (m_device.encrypted)
        return refuse(Encrypted, encrypted);
    QFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::ReadOnly))
        return refuse(Unreadable, QStringLiteral("%1: cannot read Manifest.db: %2")
                                      .arg(folderName(folder), manifestFile.errorString()));
    // An encrypted index is ciphertext from its first byte; this also covers a missing Manifest.plist.
    if (manifestFile.read(16) != QByteArray(kSqliteHeader, 16))
        return refuse(Encrypted, encrypted);
    manifestFile.close();
    const int major = majorVersion(m_device.iosVersion);
    if (major > 0 && major < 10)
        return refuse(TooOld, tooOld);
    const QVariantMap status = plist(folder, "Status.plist");
    const QVariant state = status.value(QStringLiteral("SnapshotState"));
    if (state.isValid() && state.toString() != QLatin1String("finished"))
        return refuse(Unfinished, QStringLiteral("%1: the backup did not finish (Status.plist says "
                                                 "\"%2\"); make the backup again")
                                      .arg(folderName(folder), state.toString().left(40)));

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
    BackupQuery query(*m_manifest, QStringLiteral("SELECT fileID, relativePath FROM Files WHERE "
                                                  "domain = ?1 AND relativePath IN (?2, ?3) AND flags = 1"));
    query.bind(1, domain);
    query.bind(2, relativePath);
    query.bind(3, relativePath + QStringLiteral("-wal"));
    QString walId;
    while (query.next()) {
        if (query.text(1) == relativePath)
            result = entry(domain, relativePath, query.text(0));
        else
            walId = query.text(0);
    }
    if (result.exists() && !walId.isEmpty())
        result.walPath = entry(domain, relativePath, walId).path;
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
    if (!file.exists()) {
        if (problem)
            *problem = file.isListed() ? QStringLiteral("listed but missing") : QStringLiteral("missing");
        return nullptr;
    }
    auto database = std::make_unique<BackupDatabase>();
    if (!database->open(file.path, file.walPath)) {
        if (problem)
            *problem = database->errorString();
        return nullptr;
    }
    return database;
}
