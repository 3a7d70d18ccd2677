#pragma once

#include "pdexport_global.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BackupDatabase;
class BackupKeybag;
class SecretBytes;

// An iPhone backup of iOS 10 or later, unencrypted or opened with its password: one device
// folder, its plists and the Manifest.db index that names every file. Nothing is ever written
// into the folder; what an encrypted backup holds is decrypted into memory, into a private
// temporary folder that goes with the object using it, or straight into the file asked for.
class PDEXPORT_EXPORT IosBackup
{
public:
    enum Refusal {
        Accepted,
        NotABackup,
        Encrypted,     // encrypted, and no password was given
        TooOld,        // iOS 9 or earlier (Manifest.mbdb and flat files), or encrypted before iOS 10.2
        Unfinished,    // Status.plist says the backup did not complete
        Unreadable,    // Manifest.db is an SQLite file that cannot be read
        WrongPassword, // the keybag's integrity check refused the password
        Undecryptable, // encrypted, but its keybag or index key is damaged or does not fit
        Stopped        // the stop function asked to stop after the key derivation
    };

    // Asked once for the password of an encrypted backup, just before the slow key derivation;
    // fills password with its UTF-8 bytes, or returns false when there is none.
    using PasswordFunction = std::function<bool(SecretBytes &password)>;
    // Asked after the key derivation, which cannot be interrupted; true stops the opening.
    using StopFunction = std::function<bool()>;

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
    // In an encrypted backup path holds ciphertext: read it through openDatabase() or copyFile().
    struct File {
        QString domain;
        QString relativePath;
        QString fileId;
        QString path;
        QString walPath;     // the listed write-ahead log on disk, else empty
        QByteArray key;      // encrypted backups: the file's class and wrapped key, as listed
        QByteArray walKey;   // the same for the write-ahead log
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
    // the backup cannot be read. Without a password an encrypted backup is refused.
    bool open(const QString &folder);
    bool open(const QString &folder, const SecretBytes &password);
    bool open(const QString &folder, const PasswordFunction &password, const StopFunction &stop = StopFunction());
    // Wipes the keys and closes the index; open() again to read.
    void close();
    bool isEncrypted() const { return m_keybag != nullptr; }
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
    // Copies a listed file to target, a new file, decrypting it on the way when the backup is
    // encrypted; false with the reason, and no target, when it cannot.
    bool copyFile(const File &file, const QString &target, QString *problem) const;

private:
    File entry(const QString &domain, const QString &relativePath, const QString &fileId) const;
    bool openEncrypted(const QString &manifestPath, const PasswordFunction &password, const StopFunction &stop);
    std::unique_ptr<BackupDatabase> decryptDatabase(const File &file, QString &reason) const;
    // Leaves reason empty when target holds the plaintext.
    void decryptFile(const File &file, const QString &target, QString &reason) const;
    // The file's own key from its listed class and wrapped key; false when it does not unwrap.
    bool fileKey(const QByteArray &listed, SecretBytes &key) const;

    QString m_folder;
    Device m_device;
    Refusal m_refusal = NotABackup;
    QString m_error;
    std::unique_ptr<BackupDatabase> m_manifest;
    std::unique_ptr<BackupKeybag> m_keybag;
};
