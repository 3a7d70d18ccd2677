#include "encryptedfilereader.h"

#include "secretbytes.h"

#include <QBuffer>
#include <QIODevice>

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kBlock = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// The page size a database's header gives (bytes 16 and 17, big-endian; 1 stands for 65536),
// or 0 when the bytes are not a database header.
int pageSize(const char *header)
{
    if (std::memcmp(header, "SQLite format 3", 16) != 0)
        return 0;
    const int size = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    return size == 1 ? 65536 : size;
}

} // namespace

EncryptedFileReader::EncryptedFileReader(const SecretBytes &key, Padding padding, const QByteArray &iv)
    : m_key(key.constChars(), key.size())
    , m_padding(padding)
    , m_iv(iv.isEmpty() ? QByteArray(kBlock, '\0') : iv)
{
}

bool EncryptedFileReader::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool EncryptedFileReader::decrypt(QIODevice &source, const Sink &sink)
{
    m_error.clear();
    if (m_key.size() != 32 || m_iv.size() != kBlock)
        return fail(QStringLiteral("no valid key"));
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, m_key.data(),
                              reinterpret_cast<const unsigned char *>(m_iv.constData())) != 1)
        return fail(QStringLiteral("cannot start the decryption"));
    EVP_CIPHER_CTX_set_padding(context.get(), m_padding == Pkcs7 ? 1 : 0);

    // A small file (most attachments' thumbnails, a card) needs no megabyte of buffers.
    const qint64 size = source.isSequential() ? 0 : source.size() - source.pos();
    const qint64 chunk = size > 0 ? qMin(kChunkSize, size) : kChunkSize;
    QByteArray input(int(chunk), Qt::Uninitialized);
    QByteArray output(int(chunk) + kBlock, Qt::Uninitialized);
    // The index's last block waits until the end decides whether it is a pad.
    char header[18] = {};
    char held[kBlock];
    bool holding = false;
    qint64 total = 0;
    qint64 emitted = 0;
    const auto give = [&](const char *bytes, int size) {
        if (size <= 0)
            return true;
        if (m_padding == Pkcs7)
            return sink(bytes, size);
        if (emitted < qint64(sizeof header))
            std::memcpy(header + emitted, bytes, size_t(qMin<qint64>(size, qint64(sizeof header) - emitted)));
        emitted += size;
        if (holding && !sink(held, kBlock))
            return false;
        if (size > kBlock && !sink(bytes, size - kBlock))
            return false;
        std::memcpy(held, bytes + size - kBlock, kBlock);
        holding = true;
        return true;
    };
    for (;;) {
        const qint64 got = source.read(input.data(), chunk);
        if (got < 0)
            return fail(QStringLiteral("cannot be read: %1").arg(source.errorString()));
        if (got == 0)
            break;
        total += got;
        int length = 0;
        if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(output.data()), &length,
                              reinterpret_cast<const unsigned char *>(input.constData()), int(got)) != 1)
            return fail(QStringLiteral("cannot be decrypted"));
        if (!give(output.constData(), length))
            return fail(QStringLiteral("cannot be written"));
    }
    if (total % kBlock != 0)
        return fail(QStringLiteral("is damaged: its length is not a whole number of blocks"));
    // An empty ciphertext is an empty file; there is no block to hold a pad.
    if (total == 0)
        return true;
    int length = 0;
    if (EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(output.data()), &length) != 1)
        return fail(QStringLiteral("is damaged: its padding is wrong"));
    if (!give(output.constData(), length))
        return fail(QStringLiteral("cannot be written"));
    if (m_padding == WholePages && holding) {
        const int page = emitted >= qint64(sizeof header) ? pageSize(header) : 0;
        const bool padBlock = QByteArray(held, kBlock) == QByteArray(kBlock, '\x10');
        const qint64 rest = emitted - kBlock;
        if (!(padBlock && page > 0 && rest > 0 && rest % page == 0) && !sink(held, kBlock))
            return fail(QStringLiteral("cannot be written"));
    }
    return true;
}

bool EncryptedFileReader::decrypt(const QByteArray &ciphertext, QByteArray &plaintext)
{
    plaintext.clear();
    QBuffer source;
    source.setData(ciphertext);
    source.open(QIODevice::ReadOnly);
    return decrypt(source, [&plaintext](const char *bytes, qint64 size) {
        plaintext.append(bytes, int(size));
        return true;
    });
}
