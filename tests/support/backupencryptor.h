#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Makes encrypted backups for the tests, the way a phone does, through OpenSSL: a keybag whose
// class keys are wrapped with the key derived from a password, every listed file encrypted
// with a key of its own (kept, wrapped, in its Files record) and Manifest.db encrypted with
// the index key. Iteration counts are low unless a test asks for the phone's own.
class BackupEncryptor
{
public:
    struct Options {
        QByteArray password = "correct horse";
        quint32 passwordIterations = 16;   // the phone's: 10,000,000
        quint32 iterations = 8;            // the phone's: 10,000
        bool passwordStep = true;          // false: a keybag as before iOS 10.2
        int manifestClass = 4;
        bool manifestPadBlock = true;      // the sixteen 0x10 bytes after the pages
        bool keyBehindReference = false;   // NS.data as a reference to the key's data object
    };

    BackupEncryptor();
    explicit BackupEncryptor(const Options &options);

    // Encrypts the unencrypted backup in folder in place; false with error().
    bool encrypt(const QString &folder);
    QString error() const { return m_error; }

    // The keybag bytes for the options (the class keys 1 to 4 and 5 tied to the device).
    QByteArray keybag() const;
    QByteArray classKey(int protectionClass) const { return m_classKeys.value(protectionClass); }
    QByteArray derivedKey() const;

    static QByteArray item(const char *tag, const QByteArray &value);
    static QByteArray number(const char *tag, quint32 value);
    static QByteArray wrap(const QByteArray &kek, const QByteArray &key);
    // AES-256-CBC with a zero IV; with pad, PKCS#7 padding.
    static QByteArray encryptBytes(const QByteArray &key, const QByteArray &plaintext, bool pad = true);
    // The 44 bytes listed for a key: class (4 bytes, little-endian) and the wrapped key.
    QByteArray listedKey(int protectionClass, const QByteArray &key) const;
    // An archived MBFile record holding the listed key.
    QByteArray fileRecord(const QByteArray &listed, int protectionClass, qint64 size) const;
    static QByteArray randomBytes(int size);

private:
    Options m_options;
    QByteArray m_salt;
    QByteArray m_passwordSalt;
    QMap<int, QByteArray> m_classKeys;
    mutable QByteArray m_derivedKey;    // derived once: the phone's count takes seconds
    QString m_error;
};
