/*
 * Holds secret bytes in one heap buffer with a single owner and overwrites them before the memory
 * is freed. Clearing, destruction and move assignment go through wipe(), whose OPENSSL_cleanse is
 * not optimised away as a memset before a free can be. Equality uses CRYPTO_memcmp, whose time
 * does not depend on where the bytes differ.
 */
#include "secretbytes.h"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

SecretBytes::SecretBytes(std::size_t size)
    : m_bytes(size ? std::make_unique<unsigned char[]>(size) : nullptr)
    , m_size(size)
{
}

SecretBytes::SecretBytes(const char *bytes, std::size_t size)
    : SecretBytes(size)
{
    if (size)
        std::memcpy(m_bytes.get(), bytes, size);
}

SecretBytes::~SecretBytes()
{
    clear();
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_bytes(std::move(other.m_bytes))
    , m_size(std::exchange(other.m_size, 0))
{
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        // The old secret must be overwritten first, since assigning the pointer would free it
        // unwiped.
        clear();
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBytes SecretBytes::takeFrom(QByteArray &bytes)
{
    SecretBytes secret(bytes.constData(), std::size_t(bytes.size()));
    wipe(bytes);
    return secret;
}

void SecretBytes::wipe(void *bytes, std::size_t size)
{
    if (bytes && size)
        OPENSSL_cleanse(bytes, size);
}

void SecretBytes::wipe(QByteArray &bytes)
{
    // data() would detach a shared array and wipe only the copy; such an array is left as it is.
    if (!bytes.isDetached())
        return;
    wipe(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

void SecretBytes::truncate(std::size_t size)
{
    if (size >= m_size)
        return;
    // Needs the old m_size: cutting 32 to 16 wipes 16 bytes from offset 16.
    wipe(m_bytes.get() + size, m_size - size);
    m_size = size;
}

void SecretBytes::clear()
{
    wipe(m_bytes.get(), m_size);
    m_bytes.reset();
    m_size = 0;
}

bool SecretBytes::operator==(const SecretBytes &other) const
{
    return m_size == other.m_size && (m_size == 0 || CRYPTO_memcmp(m_bytes.get(), other.m_bytes.get(), m_size) == 0);
}
