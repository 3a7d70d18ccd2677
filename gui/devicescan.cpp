#include "devicescan.h"

#include <QDir>
#include <QFileInfo>

QList<DeviceScan::Entry> DeviceScan::scan(const QString &folder)
{
    QList<Entry> entries;
    if (IosBackup::isDeviceFolder(folder)) {
        entries.append(check(folder));
        return entries;
    }
    const QStringList devices = IosBackup::deviceFolders(folder);
    for (const QString &device : devices)
        entries.append(check(device));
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
    const QString prefix = QDir::toNativeSeparators(entry.device.folder) + QStringLiteral(": ");
    return entry.reason.startsWith(prefix) ? entry.reason.mid(prefix.size()) : entry.reason;
}

QStringList DeviceScan::defaultFolders(Platform platform, const QProcessEnvironment &environment)
{
    // Windows writes its variables with backslashes, whatever platform reads them.
    const auto under = [&environment, platform](const char *variable, const QString &rest) {
        QString base = environment.value(QLatin1String(variable));
        if (platform == Windows)
            base.replace(QLatin1Char('\\'), QLatin1Char('/'));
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
