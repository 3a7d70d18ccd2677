/*
 * Steps through protobuf bytes with one forward-moving position, m_at, which next(), find() and
 * their helpers share.
 */
#include "protobuffields.h"

bool ProtobufFields::next(quint64 &field, int &wireType, const char *&data, qint64 &size, quint64 &value)
{
    if (m_at >= m_end)
        return false;
    quint64 key = 0;
    if (!varint(key))
        return false;
    // The low three bits are the wire type: key 0x12 is field 2 with type 2.
    field = key >> 3;
    wireType = int(key & 7);
    data = nullptr;
    size = 0;
    value = 0;
    switch (wireType) {
    case 0:
        return varint(value);
    case 1:
        return skip(8);
    case 5:
        return skip(4);
    case 2: {
        quint64 length = 0;
        // Compared before m_at moves, so it cannot pass m_end.
        if (!varint(length) || length > quint64(m_end - m_at))
            return false;
        data = m_at;
        size = qint64(length);
        m_at += length;
        return true;
    }
    default:
        return false;
    }
}

// Searches from the current position and moves past the match, so calling again finds the next
// one.
bool ProtobufFields::find(quint64 wanted, const char *&data, qint64 &size)
{
    quint64 field = 0;
    int wireType = 0;
    quint64 value = 0;
    while (next(field, wireType, data, size, value)) {
        if (field == wanted && wireType == 2)
            return true;
    }
    return false;
}

// Low seven bits come first: AC 02 is 300. Over ten bytes fails.
bool ProtobufFields::varint(quint64 &value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (m_at >= m_end)
            return false;
        const quint8 byte = quint8(*m_at++);
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

bool ProtobufFields::skip(qint64 count)
{
    if (m_end - m_at < count)
        return false;
    m_at += count;
    return true;
}
