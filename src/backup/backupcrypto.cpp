#include "backupcrypto.h"

#include "secretbytes.h"

#include <openssl/evp.h>

#include <memory>

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const EVP_CIPHER *wrapCipher(std::size_t keySize)
{
    switch (keySize) {
    case 16:
        return EVP_aes_128_wrap();
    case 24:
        return EVP_aes_192_wrap();
    case 32:
        return EVP_aes_256_wrap();
    default:
        return nullptr;
    }
}

} // namespace

bool BackupCrypto::pbkdf2(Hash hash, const SecretBytes &password, const QByteArray &salt, int iterations,
                          int length, SecretBytes &out)
{
    out.clear();
    if (iterations < 1 || length < 1)
        return false;
    SecretBytes result{std::size_t(length)};
    // An empty password still needs a valid pointer: OpenSSL reads a NULL one as "no password".
    static const char kNothing[1] = {0};
    const char *bytes = password.isEmpty() ? kNothing : password.constChars();
    if (PKCS5_PBKDF2_HMAC(bytes, int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), iterations, hash == Sha1 ? EVP_sha1() : EVP_sha256(), length,
                          result.data()) != 1)
        return false;
    out = std::move(result);
    return true;
}

bool BackupCrypto::unwrap(const SecretBytes &kek, const QByteArray &wrapped, SecretBytes &out)
{
    out.clear();
    const EVP_CIPHER *cipher = wrapCipher(kek.size());
    // The wrapped form is the key plus one 8-byte integrity block, in 8-byte blocks.
    if (!cipher || wrapped.size() < 24 || wrapped.size() % 8 != 0)
        return false;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return false;
    EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, kek.data(), nullptr) != 1)
        return false;
    SecretBytes result{std::size_t(wrapped.size())};
    int length = 0;
    if (EVP_DecryptUpdate(context.get(), result.data(), &length,
                          reinterpret_cast<const unsigned char *>(wrapped.constData()), wrapped.size()) != 1
        || length != wrapped.size() - 8)
        return false;
    result.truncate(std::size_t(length));
    out = std::move(result);
    return true;
}
