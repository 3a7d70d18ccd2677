#include "backupkeybag.h"

#include "backupcrypto.h"

#include <climits>

namespace {

// Bit value of WRAP meaning the class key is wrapped with the key derived from the password.
constexpr quint32 kWrappedWithPassword = 2;
constexpr int kKeySize = 32;

quint32 bigEndian(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

} // namespace

bool BackupKeybag::parse(const QByteArray &bytes)
{
    *this = BackupKeybag();
    const auto bad = [this](const QString &reason) {
        m_error = QStringLiteral("the keybag is damaged: %1").arg(reason);
        m_classes.clear();
        return false;
    };
    int uuids = 0;
    bool sawVersion = false;
    ClassEntry *entry = nullptr;
    for (int at = 0; at < bytes.size();) {
        if (bytes.size() - at < 8)
            return bad(QStringLiteral("an item is cut short at byte %1").arg(at));
        const QByteArray tag = bytes.mid(at, 4);
        const quint32 length = bigEndian(bytes.constData() + at + 4);
        at += 8;
        if (length > quint32(bytes.size() - at))
            return bad(QStringLiteral("item %1 runs past the end").arg(QString::fromLatin1(tag.toHex())));
        const QByteArray value = bytes.mid(at, int(length));
        at += int(length);
        const bool isNumber = length == 4;
        const quint32 number = isNumber ? bigEndian(value.constData()) : 0;
        const auto needNumber = [&]() { return isNumber ? QString() : QStringLiteral("%1 is not a 4-byte number").arg(QString::fromLatin1(tag.toHex())); };
        if (tag == "UUID") {
            // The first UUID is the keybag's own; each later one opens a class entry.
            if (++uuids >= 2) {
                m_classes.append(ClassEntry());
                entry = &m_classes.last();
            }
            continue;
        }
        if (entry) {
            if (tag == "CLAS" || tag == "WRAP" || tag == "KTYP") {
                if (!needNumber().isEmpty())
                    return bad(needNumber());
                if (tag == "CLAS")
                    entry->protectionClass = int(qMin<quint32>(number, INT_MAX));
                else if (tag == "WRAP")
                    entry->wrap = number;
                else
                    entry->keyType = number;
            } else if (tag == "WPKY") {
                entry->wrappedKey = value;
            }
            continue;
        }
        if (tag == "VERS" || tag == "TYPE" || tag == "ITER" || tag == "DPIC") {
            if (!needNumber().isEmpty())
                return bad(needNumber());
            if (tag == "VERS") {
                m_version = number;
                sawVersion = true;
            } else if (tag == "TYPE") {
                m_type = number;
            } else if (tag == "ITER") {
                m_iterations = number;
            } else {
                m_passwordIterations = number;
            }
        } else if (tag == "SALT") {
            m_salt = value;
        } else if (tag == "DPSL") {
            m_passwordSalt = value;
        }
    }
    if (!sawVersion)
        return bad(QStringLiteral("it has no version"));
    if (m_salt.isEmpty() || m_iterations == 0)
        return bad(QStringLiteral("it has no salt or iteration count"));
    if (m_classes.isEmpty())
        return bad(QStringLiteral("it holds no class keys"));
    for (const ClassEntry &item : qAsConst(m_classes)) {
        if (item.protectionClass == 0)
            return bad(QStringLiteral("a class entry has no class"));
        // An AES class key wrapped under RFC 3394 is 32 bytes and the 8 of the integrity check.
        if (item.keyType == 0 && !item.wrappedKey.isEmpty() && item.wrappedKey.size() != 40)
            return bad(QStringLiteral("the wrapped key of class %1 is %2 bytes, not 40")
                           .arg(item.protectionClass).arg(item.wrappedKey.size()));
    }
    return true;
}

BackupKeybag::Unlock BackupKeybag::unlock(const SecretBytes &password)
{
    lock();
    // PBKDF2 counts are ints in OpenSSL; a larger one is no count a phone writes.
    if (m_iterations > quint32(INT_MAX) || m_passwordIterations > quint32(INT_MAX))
        return CannotDerive;
    SecretBytes key;
    if (hasPasswordStep()) {
        SecretBytes first;
        if (!BackupCrypto::pbkdf2(BackupCrypto::Sha256, password, m_passwordSalt, int(m_passwordIterations),
                                  kKeySize, first)
            || !BackupCrypto::pbkdf2(BackupCrypto::Sha1, first, m_salt, int(m_iterations), kKeySize, key))
            return CannotDerive;
    } else if (!BackupCrypto::pbkdf2(BackupCrypto::Sha1, password, m_salt, int(m_iterations), kKeySize, key)) {
        return CannotDerive;
    }
    bool any = false;
    for (const ClassEntry &item : qAsConst(m_classes)) {
        if (item.wrappedKey.isEmpty() || !(item.wrap & kWrappedWithPassword) || item.keyType != 0)
            continue;
        SecretBytes classKey;
        // No password hash exists: the first class that fails its check tells a wrong password.
        if (!BackupCrypto::unwrap(key, item.wrappedKey, classKey)) {
            lock();
            return WrongPassword;
        }
        m_classKeys[item.protectionClass] = std::move(classKey);
        any = true;
    }
    return any ? Unlocked : CannotDerive;
}

const SecretBytes *BackupKeybag::classKey(int protectionClass) const
{
    const auto it = m_classKeys.find(protectionClass);
    return it == m_classKeys.end() ? nullptr : &it->second;
}

bool BackupKeybag::unwrapWithClass(int protectionClass, const QByteArray &wrapped, SecretBytes &out) const
{
    out.clear();
    const SecretBytes *key = classKey(protectionClass);
    return key && BackupCrypto::unwrap(*key, wrapped, out);
}
