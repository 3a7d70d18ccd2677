#pragma once

#include "backup/iosbackup.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The devices a folder holds, each with what the backup's opening check said of it, and the
// folders where each platform's desktop keeps its backups.
class DeviceScan
{
public:
    enum Platform { MacOs, Windows, Other };

    struct Entry {
        IosBackup::Device device;
        IosBackup::Refusal refusal = IosBackup::NotABackup;
        QString reason;            // the opening check's words, naming the folder; empty when accepted
        bool phoneData = false;    // a phone-data file (device.folder is its path), not a backup
        bool isAccepted() const { return refusal == IosBackup::Accepted; }
        bool isEncrypted() const { return device.encrypted || refusal == IosBackup::Encrypted; }
    };

    // A device folder gives itself; any other folder the device folders inside it, or itself
    // (refused as not a backup) when it holds none. A phone-data file (.json) gives itself, a
    // file inside a device folder that folder.
    static QList<Entry> scan(const QString &path);
    // Reads the plists and runs the opening check of one device folder.
    static Entry check(const QString &folder);
    // The reason without the folder the row already names.
    static QString shortReason(const Entry &entry);

    // Where the desktop's backup program keeps backups on the platform, existing or not.
    static QStringList defaultFolders(Platform platform, const QProcessEnvironment &environment);
    static Platform currentPlatform();
};
