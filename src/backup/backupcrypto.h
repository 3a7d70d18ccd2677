#pragma once

#include "pdexport_global.h"

#include <QByteArray>

class SecretBytes;

// The key steps of an encrypted backup, each one call into OpenSSL's libcrypto: PBKDF2 and
// AES key unwrapping (RFC 3394). Every result is a SecretBytes, wiped when it goes.
class PDEXPORT_EXPORT BackupCrypto
{
public:
    enum Hash { Sha1, Sha256 };

    // PBKDF2-HMAC of the password; false (out empty) when OpenSSL refuses the parameters.
    static bool pbkdf2(Hash hash, const SecretBytes &password, const QByteArray &salt, int iterations,
                       int length, SecretBytes &out);
    // Unwraps a key wrapped with kek (a 16, 24 or 32-byte key) under the default initial value;
    // false (out empty) when the integrity check fails, which is how a wrong key shows.
    static bool unwrap(const SecretBytes &kek, const QByteArray &wrapped, SecretBytes &out);
};
