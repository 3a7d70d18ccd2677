#pragma once

#include "pdexport_global.h"

#include <QByteArray>

#include <cstddef>
#include <memory>

// Bytes that must not outlive their use (a password, a derived or unwrapped key): one buffer,
// never shared, overwritten when it is cleared, resized or destroyed.
class PDEXPORT_EXPORT SecretBytes
{
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    SecretBytes(const char *bytes, std::size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    // Takes the bytes of a QByteArray and overwrites the array (which must not be shared).
    static SecretBytes takeFrom(QByteArray &bytes);
    // Overwrites memory that held a secret.
    static void wipe(void *bytes, std::size_t size);
    static void wipe(QByteArray &bytes);

    unsigned char *data() { return m_bytes.get(); }
    const unsigned char *data() const { return m_bytes.get(); }
    const char *constChars() const { return reinterpret_cast<const char *>(m_bytes.get()); }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Keeps the first size bytes; the rest is overwritten.
    void truncate(std::size_t size);
    void clear();
    bool operator==(const SecretBytes &other) const;
    bool operator!=(const SecretBytes &other) const { return !(*this == other); }

private:
    std::unique_ptr<unsigned char[]> m_bytes;
    std::size_t m_size = 0;
};
