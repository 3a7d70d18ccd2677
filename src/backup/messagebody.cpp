#include "messagebody.h"

#include <cstring>

namespace {

const char kHeader[] = "\x04\x0bstreamtyped";
const char kStringClass[] = "NSString";
const char kStringStart[] = "\x84\x01\x2b";

// The archive's integer encoding: one signed byte, or a tag byte and 2 or 4 bytes little-endian.
bool readLength(const QByteArray &bytes, int &at, qint64 &length)
{
    if (at >= bytes.size())
        return false;
    const auto byte = [&bytes](int i) { return quint64(quint8(bytes.at(i))); };
    const quint8 tag = quint8(bytes.at(at++));
    if (tag < 0x80) {
        length = tag;
        return true;
    }
    const int width = tag == 0x81 ? 2 : tag == 0x82 ? 4 : 0;
    if (width == 0 || bytes.size() - at < width)
        return false;
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value |= byte(at + i) << (8 * i);
    at += width;
    length = qint64(value);
    return true;
}

} // namespace

QString MessageBody::decode(const QByteArray &archive, Status *status)
{
    const auto finish = [status](Status result, const QString &text = QString()) {
        if (status)
            *status = result;
        return text;
    };
    if (archive.isEmpty())
        return finish(Empty);
    if (!archive.startsWith(QByteArray::fromRawData(kHeader, int(sizeof kHeader - 1))))
        return finish(Damaged);
    const int className = archive.indexOf(kStringClass);
    if (className < 0)
        return finish(Damaged);
    const int start = archive.indexOf(QByteArray::fromRawData(kStringStart, 3),
                                      className + int(std::strlen(kStringClass)));
    if (start < 0)
        return finish(Damaged);
    int at = start + 3;
    qint64 length = 0;
    if (!readLength(archive, at, length) || length > archive.size() - at)
        return finish(Damaged);
    return finish(Decoded, QString::fromUtf8(archive.constData() + at, int(length)));
}
