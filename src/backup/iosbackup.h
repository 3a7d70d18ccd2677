#pragma once

#include "pdexport_global.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BackupDatabase;

// An unencrypted iPhone backup of iOS 10 or later: one device folder, its plists and the
// Manifest.db index that names every file. Nothing is ever written into the folder.
class PDEXPORT_EXPORT IosBackup
{
public:
    enum Refusal {
        Accepted,
        NotABackup,
        Encrypted,
        TooOld,        // iOS 9 or earlier: Manifest.mbdb and flat files
        Unfinished,    // Status.plist says the backup did not complete
        Unreadable     // Manifest.db is an SQLite file that cannot be read
    };

    // What Info.plist and its fallbacks tell; unknown members stay empty.
    struct Device {
        QString folder;
        QString name;
        QString model;
        QString iosVersion;
        QDateTime date;      // UTC
        bool encrypted = false;
    };

    // A file the index lists; path is empty when the index lists it but the file is missing.
    struct File {
        QString domain;
        QString relativePath;
        QString fileId;
        QString path;
        QString walPath;     // the listed write-ahead log on disk, else empty
        bool isListed() const { return !fileId.isEmpty(); }
        bool exists() const { return !path.isEmpty(); }
    };

    IosBackup();
    ~IosBackup();
    IosBackup(const IosBackup &) = delete;
    IosBackup &operator=(const IosBackup &) = delete;

    // Whether the folder itself is a device folder (it holds Manifest.db or Manifest.mbdb).
    static bool isDeviceFolder(const QString &folder);
    // The device folders directly inside a folder, sorted by name.
    static QStringList deviceFolders(const QString &folder);
    // The plists alone; never fails, a missing or broken plist leaves members empty.
    static Device readDevice(const QString &folder);

    // Checks the folder and opens its index; false with refusal() and errorString() when
    // the backup cannot be read.
    bool open(const QString &folder);
    Refusal refusal() const { return m_refusal; }
    QString errorString() const { return m_error; }
    const Device &device() const { return m_device; }
    // "iOS 17.2", or "an unknown iOS version", for messages that name it.
    QString iosVersionText() const;

    File file(const QString &domain, const QString &relativePath) const;
    // Every listed file of the domain whose path matches a LIKE pattern (% any run, _ one).
    QList<File> files(const QString &domain, const QString &likePattern) const;

    // Opens a listed database without writing beside it; null with the reason when it
    // cannot be opened ("missing" for a listed file not on disk).
    std::unique_ptr<BackupDatabase> openDatabase(const File &file, QString *problem) const;

private:
    File entry(const QString &domain, const QString &relativePath, const QString &fileId) const;

    QString m_folder;
    Device m_device;
    Refusal m_refusal = NotABackup;
    QString m_error;
    std::unique_ptr<BackupDatabase> m_manifest;
};
