/*
 * Turns a path into the entries of the device list. A file is tried as phone data and then by its
 * parent folders, a folder by itself and then by the device folders it holds. Backup folders go
 * through check(), which really opens them, without a password, and keeps the refusal and its
 * words. scan() returns at least one entry, so there is a row to show even for a refusal.
 */
#include "devicescan.h"

#include <QDir>
#include <QFileInfo>

QList<DeviceScan::Entry> DeviceScan::scan(const QString &path)
{
    QList<Entry> entries;
    QString folder = path;
    const QFileInfo given(path);
    if (given.isFile()) {
        if (given.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0) {
            Entry entry;
            entry.phoneData = true;
            // Accepted on the suffix alone: the file is not read here, so faulty content shows
            // only when it is loaded.
            entry.refusal = IosBackup::Accepted;
            entry.device.folder = given.absoluteFilePath();
            entry.device.name = given.completeBaseName();
            entry.device.date = given.lastModified().toUTC();
            entries.append(entry);
            return entries;
        }
        // A file picked inside a backup (its Manifest.db) stands for the backup.
        QString up = given.absolutePath();
        // Climbs one folder at a time. The root is its own parent, which ends the loop. For
        // /b/dev/ab/file it tests /b/dev/ab and then /b/dev.
        while (!IosBackup::isDeviceFolder(up) && QFileInfo(up).path() != up)
            up = QFileInfo(up).path();
        if (!IosBackup::isDeviceFolder(up)) {
            Entry entry;
            entry.device.folder = given.absoluteFilePath();
            entry.device.name = given.fileName();
            entry.reason = QStringLiteral("%1 is a file, not a backup; name the backup's folder")
                               .arg(QDir::toNativeSeparators(path));
            entries.append(entry);
            return entries;
        }
        folder = up;
    }
    if (IosBackup::isDeviceFolder(folder)) {
        entries.append(check(folder));
        return entries;
    }
    const QStringList devices = IosBackup::deviceFolders(folder);
    for (const QString &device : devices)
        entries.append(check(device));
    // With no device inside, checking the folder itself yields one entry that carries the refusal.
    if (entries.isEmpty())
        entries.append(check(folder));
    return entries;
}

DeviceScan::Entry DeviceScan::check(const QString &folder)
{
    Entry entry;
    entry.device = IosBackup::readDevice(folder);
    IosBackup backup;
    if (backup.open(folder)) {
        entry.refusal = IosBackup::Accepted;
    } else {
        entry.refusal = backup.refusal();
        entry.reason = backup.errorString();
    }
    return entry;
}

QString DeviceScan::shortReason(const Entry &entry)
{
    const QString folder = QDir::toNativeSeparators(entry.device.folder);
    // A reason "/b/x: damaged" for the folder /b/x becomes "damaged". One that starts in neither
    // way is returned whole.
    for (const QString &prefix : {folder + QStringLiteral(": "), folder + QLatin1Char(' ')}) {
        if (entry.reason.startsWith(prefix))
            return entry.reason.mid(prefix.size());
    }
    return entry.reason;
}

QStringList DeviceScan::defaultFolders(Platform platform, const QProcessEnvironment &environment)
{
    // Windows writes its variables with backslashes, whatever platform reads them.
    const auto under = [&environment, platform](const char *variable, const QString &rest) {
        QString base = environment.value(QLatin1String(variable));
        if (platform == Windows)
            base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // An unset variable gives an empty path instead of one that starts at the root; the empty
        // ones are removed before returning.
        return base.isEmpty() ? QString() : QDir::cleanPath(base + QLatin1Char('/') + rest);
    };
    QStringList folders;
    switch (platform) {
    case MacOs:
        folders << under("HOME", QStringLiteral("Library/Application Support/MobileSync/Backup"));
        break;
    case Windows:
        // The download from the vendor's site keeps them under AppData, the store's app under the profile.
        folders << under("APPDATA", QStringLiteral("Apple Computer/MobileSync/Backup"))
                << under("USERPROFILE", QStringLiteral("Apple/MobileSync/Backup"));
        break;
    case Other:
        break;
    }
    folders.removeAll(QString());
    return folders;
}

DeviceScan::Platform DeviceScan::currentPlatform()
{
#if defined(Q_OS_MACOS)
    return MacOs;
#elif defined(Q_OS_WIN)
    return Windows;
#else
    return Other;
#endif
}
