/*
 * Encodes text into one block of bytes and passes the block to the device when the next piece does
 * not fit, or on flush(). A writer asks room() for the most bytes it could need, fills them
 * through the returned pointer and then advances m_used by what it produced. A codec in m_codec
 * takes precedence over m_encoding. A waiting byte order mark or high surrogate steers text away
 * from the shortcuts, because either changes what must come next. After a failed write, text is
 * still accepted but dropped until resetStatus().
 */
#include "textsink.h"

#include <QIODevice>
#include <QTextCodec>

#include "unitscan.h"

#include <cstring>

namespace {

// Large enough that a block costs one system call per 64 KB, small enough to stay in cache.
constexpr qsizetype kBlockSize = 1 << 16;
// The most bytes one UTF-16 unit becomes: three in UTF-8, two in UTF-16.
constexpr qsizetype kMaxBytesPerUnit = 3;
// Qt's UTF-8 encoder writes this for a surrogate without its partner.
constexpr char kReplacement = '?';

bool isHigh(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool isLow(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

TextSink::TextSink(QIODevice *device, Encoding encoding)
    : m_device(device)
    , m_encoding(encoding)
{
    m_block.resize(kBlockSize);
    m_data = m_block.data();
    m_capacity = m_block.size();
}

TextSink::~TextSink()
{
    flush();
}

void TextSink::setDevice(QIODevice *device)
{
    // Must run before the device changes, or bytes meant for the old one would land in the new
    // one. Surrogate and encoder state are dropped afterwards, so the new device starts with a
    // fresh text.
    flush();
    m_device = device;
    m_pendingHigh = 0;
    m_encoder.reset();
}

void TextSink::setEncoding(Encoding encoding)
{
    m_encoding = encoding;
    // A codec left here would override the encoding just chosen. Bytes already in the block keep
    // the encoding they were written in.
    m_codec = nullptr;
    m_encoder.reset();
}

void TextSink::setCodec(QTextCodec *codec)
{
    const QByteArray name = codec ? codec->name() : QByteArray("UTF-8");
    if (name == "UTF-8")
        setEncoding(Utf8);
    else if (name == "UTF-16LE")
        setEncoding(Utf16LE);
    else {
        // m_encoding keeps its old value, which has no effect while a codec is set. The codec is
        // not owned; its encoder is made when text first needs it.
        m_codec = codec;
        m_encoder.reset();
    }
}

void TextSink::setGenerateByteOrderMark(bool generate)
{
    m_byteOrderMark = generate;
}

char *TextSink::makeRoom(qsizetype bytes)
{
    if (m_used + bytes > m_block.size()) {
        writeBlock();
        // The block is empty by now, so growing it has nothing to preserve. The cached pointer and
        // capacity must be renewed with it, since resizing may move the bytes. Pointers obtained
        // from room() earlier are no longer valid.
        if (bytes > m_block.size()) {
            m_block.resize(bytes);
            m_data = m_block.data();
            m_capacity = m_block.size();
        }
    }
    return m_data + m_used;
}

void TextSink::writeBlock()
{
    if (m_used == 0)
        return;
    // After a failure the file is wrong anyway; later bytes are dropped, as QTextStream does.
    if (!m_failed && (!m_device || m_device->write(m_block.constData(), m_used) != m_used))
        m_failed = true;
    // Reset after a failure too, so a broken device does not make the block fill up and grow.
    m_used = 0;
}

bool TextSink::flush()
{
    // A high surrogate still waiting stays pending, as in Qt's encoder: its partner may follow.
    writeBlock();
    return !m_failed;
}

void TextSink::startText()
{
    if (!m_byteOrderMark)
        return;
    // Cleared before anything is written, so the mark appears once even when an operator passes
    // its text on to another one that calls this again.
    m_byteOrderMark = false;
    const char16_t mark = 0xFEFF;
    if (m_codec) {
        // The encoder writes the mark itself when it is not told to leave it out.
        m_encoder.reset(m_codec->makeEncoder(QTextCodec::DefaultConversion));
        return;
    }
    // The mark is encoded like any other unit: EF BB BF in UTF-8, FF FE in UTF-16LE.
    if (m_encoding == Utf8)
        writeUtf8(&mark, 1);
    else
        writeUtf16(&mark, 1);
}

TextSink &TextSink::operator<<(QStringView text)
{
    if (text.isEmpty())
        return *this;
    startText();
    const auto *units = reinterpret_cast<const char16_t *>(text.data());
    if (m_codec)
        writeEncoded(text);
    else if (m_encoding == Utf8)
        writeUtf8(units, text.size());
    else
        writeUtf16(units, text.size());
    return *this;
}

TextSink &TextSink::operator<<(QLatin1String text)
{
    if (text.isEmpty())
        return *this;
    startText();
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    const qsizetype size = text.size();
    if (!m_codec && m_encoding == Utf16LE && size <= kBlockSize / 2) {
        // Each Latin-1 byte is the low byte of its UTF-16 unit.
        char *out = room(size * 2);
        for (qsizetype i = 0; i < size; ++i) {
            out[2 * i] = char(bytes[i]);
            out[2 * i + 1] = 0;
        }
        m_used += size * 2;
        return *this;
    }
    // A waiting high surrogate has to be settled before these bytes, which writeUtf8() does. The
    // mark is already out, so the second call adds none.
    if (m_codec || m_pendingHigh || m_encoding != Utf8) {
        // Rare paths: widen and take the general encoder.
        return *this << QStringView(QString(text));
    }
    // Two bytes is the most a Latin-1 character needs in UTF-8: 0xE9 becomes C3 A9.
    char *out = room(size * 2);
    char *start = out;
    const auto *end = bytes + size;
    while (bytes < end) {
        // ASCII bytes are their own UTF-8.
        const qsizetype ascii = UnitScan::copyAscii(reinterpret_cast<const char *>(bytes), end - bytes, out);
        bytes += ascii;
        out += ascii;
        for (; bytes < end && *bytes >= 0x80; ++bytes) {
            *out++ = char(0xC0 | (*bytes >> 6));
            *out++ = char(0x80 | (*bytes & 0x3F));
        }
    }
    m_used += out - start;
    return *this;
}

TextSink &TextSink::operator<<(QChar c)
{
    const char16_t unit = c.unicode();
    return *this << QStringView(&unit, 1);
}

// Takes the characters the inline operator turns down: another encoding, a non-ASCII character, a
// full block, or a mark or surrogate still waiting.
TextSink &TextSink::writeChar(char c)
{
    if (!m_codec && m_encoding == Utf16LE && !m_byteOrderMark && uchar(c) < 0x80) {
        char *out = room(2);
        out[0] = c;
        out[1] = 0;
        m_used += 2;
        return *this;
    }
    if (m_codec || m_pendingHigh || m_encoding != Utf8 || uchar(c) >= 0x80 || m_byteOrderMark)
        return *this << QChar(QLatin1Char(c));
    *room(1) = c;
    ++m_used;
    return *this;
}

// Fills the buffer from its end backwards, so no reversal is needed. For -42, '2' goes to index
// 23, '4' to 22 and '-' to 21, giving a view of three characters. The view points into `room`, has
// no terminating zero, and is valid only as long as `room` is.
QLatin1String spellDecimal(qint64 number, DecimalDigits &room)
{
    int at = int(sizeof room.text);
    // Negating as unsigned also works for the smallest qint64, whose positive value does not fit
    // in a qint64. The loop below runs at least once, so zero yields "0".
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        room.text[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0)
        room.text[--at] = '-';
    return QLatin1String(room.text + at, int(sizeof room.text) - at);
}

TextSink &TextSink::operator<<(qint64 number)
{
    DecimalDigits room;
    return *this << spellDecimal(number, room);
}

// Expects a unit from 0x80 on, as smaller ones would wrongly take the two-byte form. The caller
// must have room for three bytes, or four for a pair.
char *TextSink::putUtf8(char *out, const char16_t *&units, const char16_t *end)
{
    const char16_t unit = *units++;
    if (unit < 0x800) {
        *out++ = char(0xC0 | (unit >> 6));
        *out++ = char(0x80 | (unit & 0x3F));
    } else if (isHigh(unit) && units < end && isLow(*units)) {
        // Each half carries ten bits above its base: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, written as F0 9F 98 80.
        const uint code = 0x10000 + ((uint(unit) - 0xD800) << 10) + (uint(*units) - 0xDC00);
        ++units;
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (isHigh(unit) || isLow(unit)) {
        *out++ = kReplacement;
    } else {
        *out++ = char(0xE0 | (unit >> 12));
        *out++ = char(0x80 | ((unit >> 6) & 0x3F));
        *out++ = char(0x80 | (unit & 0x3F));
    }
    return out;
}

void TextSink::writeUtf8(const char16_t *units, qsizetype size)
{
    const char16_t *end = units + size;
    // Reads *units, so size must be at least 1; the operators return early on empty text. If the
    // first unit is the missing low half, both become one four-byte character. Otherwise '?'
    // stands for the lost half and the unit is left for the loop below.
    if (m_pendingHigh) {
        const char16_t high = m_pendingHigh;
        m_pendingHigh = 0;
        char *out = room(4);
        if (isLow(*units)) {
            const uint code = 0x10000 + ((uint(high) - 0xD800) << 10) + (uint(*units) - 0xDC00);
            out[0] = char(0xF0 | (code >> 18));
            out[1] = char(0x80 | ((code >> 12) & 0x3F));
            out[2] = char(0x80 | ((code >> 6) & 0x3F));
            out[3] = char(0x80 | (code & 0x3F));
            m_used += 4;
            ++units;
        } else {
            out[0] = kReplacement;
            m_used += 1;
        }
    }
    while (units < end) {
        // A slice at a time, so the room asked for never outgrows the block.
        const qsizetype slice = qMin<qsizetype>(end - units, kBlockSize / kMaxBytesPerUnit - 4);
        const char16_t *sliceEnd = units + slice;
        // A full slice is 21841 units, so this asks for 65527 bytes and fits the 65536-byte block.
        // The four spare bytes cover a pair that starts on the slice's last unit and takes four
        // bytes instead of three.
        char *out = room(slice * kMaxBytesPerUnit + 4);
        char *const start = out;
        while (units < sliceEnd) {
            // Runs of ASCII units, nearly all of most texts, each become their single byte.
            const qsizetype ascii = UnitScan::narrowPlain<UnitScan::NonAsciiOr<>>(
                units, sliceEnd - units, out);
            units += ascii;
            out += ascii;
            while (units < sliceEnd && *units >= 0x80) {
                if (isHigh(*units) && units + 1 == end) {
                    // Its partner may begin the next piece.
                    m_pendingHigh = *units++;
                    break;
                }
                // Given the end of the text, not of the slice, so a low half just past the slice
                // is still found.
                out = putUtf8(out, units, end);
            }
            // A pair may straddle the slice's end; it is still one character.
            if (units > sliceEnd)
                sliceEnd = units;
        }
        m_used += out - start;
    }
}

// Surrogates are copied as they stand, paired or not, so nothing is held back between pieces.
// Units go out low byte first on either kind of machine.
void TextSink::writeUtf16(const char16_t *units, qsizetype size)
{
    while (size > 0) {
        const qsizetype slice = qMin<qsizetype>(size, kBlockSize / 2);
        char *out = room(slice * 2);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        std::memcpy(out, units, size_t(slice) * 2);
#else
        for (qsizetype i = 0; i < slice; ++i) {
            out[2 * i] = char(units[i] & 0xFF);
            out[2 * i + 1] = char(units[i] >> 8);
        }
#endif
        m_used += slice * 2;
        units += slice;
        size -= slice;
    }
}

void TextSink::writeEncoded(QStringView text)
{
    // Kept for later pieces, so a character split between two of them can still be joined.
    // IgnoreHeader leaves out the mark, which startText() provides for when it is wanted.
    if (!m_encoder)
        m_encoder.reset(m_codec->makeEncoder(QTextCodec::IgnoreHeader));
    const QByteArray bytes = m_encoder->fromUnicode(text.data(), int(text.size()));
    // The converted size is known here, so the room is exact; a result larger than the block makes
    // the block grow.
    char *out = room(bytes.size());
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    m_used += bytes.size();
}
