#pragma once

#include "pdexport_global.h"

#include "secretbytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

// The keybag of an encrypted backup (Manifest.plist's BackupKeyBag): how to turn the password
// into the key that unwraps each protection class's key, and the wrapped class keys. Parsing
// checks every length against the end; unlocking derives the key once and unwraps the classes.
class PDEXPORT_EXPORT BackupKeybag
{
public:
    struct ClassEntry {
        int protectionClass = 0;
        quint32 wrap = 0;          // bit value 2: wrapped with the password's key
        quint32 keyType = 0;       // 0: AES
        QByteArray wrappedKey;     // WPKY
    };

    enum Unlock {
        Unlocked,
        WrongPassword,   // a class key's integrity check failed
        CannotDerive     // the keybag asks for something the key derivation cannot do
    };

    // False with errorString() when the bytes are not a keybag.
    bool parse(const QByteArray &bytes);
    QString errorString() const { return m_error; }

    quint32 version() const { return m_version; }
    quint32 type() const { return m_type; }
    // Whether the password goes through the first, slow PBKDF2-SHA256 step (iOS 10.2 and later).
    bool hasPasswordStep() const { return !m_passwordSalt.isEmpty() && m_passwordIterations > 0; }
    quint32 passwordIterations() const { return m_passwordIterations; }
    quint32 iterations() const { return m_iterations; }
    const QList<ClassEntry> &classes() const { return m_classes; }

    // Derives the key from the password's bytes (the slow part) and unwraps every class key
    // wrapped with it; the password is not kept.
    Unlock unlock(const SecretBytes &password);
    // The unwrapped key of a protection class; null when the class is unknown or locked.
    const SecretBytes *classKey(int protectionClass) const;
    // Unwraps a key (a file's, the index's) with a class key; false when it does not unwrap.
    bool unwrapWithClass(int protectionClass, const QByteArray &wrapped, SecretBytes &out) const;
    // Wipes the unwrapped keys.
    void lock() { m_classKeys.clear(); }

private:
    QString m_error;
    quint32 m_version = 0;
    quint32 m_type = 0;
    QByteArray m_salt;
    quint32 m_iterations = 0;
    QByteArray m_passwordSalt;
    quint32 m_passwordIterations = 0;
    QList<ClassEntry> m_classes;
    std::map<int, SecretBytes> m_classKeys;
};
