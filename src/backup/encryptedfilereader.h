#pragma once

#include "pdexport_global.h"

#include "secretbytes.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Decrypts one file of an encrypted backup (AES-256-CBC through OpenSSL) as a stream: the
// plaintext goes to a sink piece by piece, so a film never needs to fit in memory.
class PDEXPORT_EXPORT EncryptedFileReader
{
public:
    enum Padding {
        Pkcs7,       // a file: the pad is checked and removed
        WholePages   // the index database: no pad is checked; a last block of sixteen 0x10 bytes
                     // is dropped when what stays before it is whole database pages
    };
    // Takes bytes in order; false stops the decryption as a failure to write.
    using Sink = std::function<bool(const char *bytes, qint64 size)>;

    // key must hold 32 bytes and is copied (wiped with the reader); an empty iv is sixteen zero
    // bytes, as the phone uses.
    explicit EncryptedFileReader(const SecretBytes &key, Padding padding = Pkcs7,
                                 const QByteArray &iv = QByteArray());

    // Decrypts everything source holds from its position on; false with errorString() when the
    // input is damaged (not whole blocks, a bad pad) or cannot be read or written.
    bool decrypt(QIODevice &source, const Sink &sink);
    bool decrypt(const QByteArray &ciphertext, QByteArray &plaintext);
    QString errorString() const { return m_error; }

    // How much is read from the source at a time.
    static constexpr qint64 kChunkSize = 1024 * 1024;

private:
    bool fail(const QString &error);

    SecretBytes m_key;
    Padding m_padding;
    QByteArray m_iv;
    QString m_error;
};
