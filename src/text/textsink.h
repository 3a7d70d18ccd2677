#pragma once

#include "dialect.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <memory>

class QIODevice;
class QTextCodec;
class QTextEncoder;

// Encodes text straight into a block of bytes and hands the device whole blocks. UTF-8 and
// UTF-16LE are encoded in place, without a converted copy of each piece; any other codec goes
// through Qt's encoder. The bytes equal what QTextStream writes for the same text and codec.
// Room for the decimal spelling of any qint64, sign included.
struct DecimalDigits {
    char text[24];
};
// The number in ASCII decimal digits, whatever the locale, spelled into `room`.
QLatin1String spellDecimal(qint64 number, DecimalDigits &room);

class TextSink
{
public:
    enum Encoding { Utf8, Utf16LE };

    explicit TextSink(QIODevice *device = nullptr, Encoding encoding = Utf8);
    ~TextSink();
    TextSink(const TextSink &) = delete;
    TextSink &operator=(const TextSink &) = delete;

    // Flushes what is pending into the old device first.
    void setDevice(QIODevice *device);
    QIODevice *device() const { return m_device; }
    void setEncoding(Encoding encoding);
    // UTF-8 and UTF-16LE take the in-place encoders; null means UTF-8.
    void setCodec(QTextCodec *codec);
    // U+FEFF goes in front of the first text written after this.
    void setGenerateByteOrderMark(bool generate);

    TextSink &operator<<(QStringView text);
    TextSink &operator<<(const QString &text)
    {
        return text.isEmpty() ? *this : *this << QStringView(text);
    }
    TextSink &operator<<(const QStringRef &text) { return *this << QStringView(text); }
    TextSink &operator<<(QLatin1String text);
    TextSink &operator<<(QChar c);
    // One ASCII character.
    TextSink &operator<<(char c)
    {
        // Separators come between every two cells: the common case stays inline.
        if (plainUtf8() && uchar(c) < 0x80 && m_used < m_capacity) {
            m_data[m_used++] = c;
            return *this;
        }
        return writeChar(c);
    }
    // Decimal digits in ASCII, whatever the locale.
    TextSink &operator<<(qint64 number);
    TextSink &operator<<(int number) { return *this << qint64(number); }

    // The text written in dialect D, straight into the block.
    template <const Dialect &D>
    TextSink &escaped(QStringView text)
    {
        const auto *units = reinterpret_cast<const char16_t *>(text.data());
        const qsizetype size = text.size();
        // Empty fields are the most common in wide layouts: nothing or two quotes, inline.
        if (size == 0 && plainUtf8()) {
            if (D.quoting == Dialect::Quoted) {
                char *out = room(2);
                out[0] = '"';
                out[1] = '"';
                m_used += 2;
            }
            return *this;
        }
        const bool quote = DialectScan::enclosed<D>(units, size);
        // Cells are short: encoded in one pass, each run of plain ASCII narrowed at once. A
        // high surrogate at the end may still find its partner, so that text goes piece by piece.
        if (plainUtf8() && size <= kInPlace && (size == 0 || !isHighSurrogate(units[size - 1]))) {
            constexpr qsizetype widest = D.widest() > 3 ? D.widest() : 3;
            char *out = room(size * widest + 2);
            char *const start = out;
            if (quote)
                *out++ = '"';
            const char16_t *const end = units + size;
            while (units < end) {
                const qsizetype plain =
                    UnitScan::narrowPlain<DialectScan::NarrowStops<D>>(units, end - units, out);
                units += plain;
                out += plain;
                if (units == end)
                    break;
                if (*units >= 0x80) {
                    out = putUtf8(out, units, end);
                    continue;
                }
                const char unit = char(*units);
                units += DialectScan::substituteAt<D>(units, end, [&](const char *sub) {
                    if (!sub)
                        *out++ = unit;
                    while (sub && *sub)
                        *out++ = *sub++;
                });
            }
            if (quote)
                *out++ = '"';
            m_used += out - start;
            return *this;
        }
        if (quote)
            *this << '"';
        for (qsizetype run = 0;;) {
            const qsizetype at = UnitScan::first<DialectScan::Stops<D>>(units, run, size);
            if (at > run)
                *this << QStringView(units + run, at - run);
            if (at == size)
                break;
            run = at + DialectScan::substituteAt<D>(units + at, units + size, [&](const char *sub) {
                if (sub)
                    *this << QLatin1String(sub);
                else
                    *this << QChar(units[at]);
            });
        }
        if (quote)
            *this << '"';
        return *this;
    }

    // One RFC 4180 field.
    TextSink &writeEnclosed(QStringView text) { return escaped<Dialects::rfc4180Field>(text); }

    // Hands everything pending to the device; false once any write has failed.
    bool flush();
    // True until a write to the device fails.
    bool ok() const { return !m_failed; }
    void resetStatus() { m_failed = false; }

private:
    // Texts up to this long are written in dialects in one pass.
    static constexpr qsizetype kInPlace = 4096;
    static bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
    // Writes the non-ASCII unit at `units`, a pair as one character and a surrogate without
    // its partner as '?', and steps past it.
    static char *putUtf8(char *out, const char16_t *&units, const char16_t *end);
    TextSink &writeChar(char c);
    void writeUtf8(const char16_t *units, qsizetype size);
    void writeUtf16(const char16_t *units, qsizetype size);
    void writeEncoded(QStringView text);
    // True when text may go straight into the block as UTF-8, nothing waiting in front of it.
    bool plainUtf8() const
    {
        return !m_codec && m_encoding == Utf8 && !m_pendingHigh && !m_byteOrderMark;
    }
    void startText();
    // Room for `bytes` more in the block, handing the block over when it is too full.
    char *room(qsizetype bytes)
    {
        // Nearly every piece fits in the block as it is: that check stays inline.
        return m_used + bytes <= m_capacity ? m_data + m_used : makeRoom(bytes);
    }
    char *makeRoom(qsizetype bytes);
    void writeBlock();

    QIODevice *m_device = nullptr;
    Encoding m_encoding = Utf8;
    QTextCodec *m_codec = nullptr;
    std::unique_ptr<QTextEncoder> m_encoder;
    QByteArray m_block;
    // The block's bytes and size, kept beside it so the inline writers need no call or check.
    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    // A high surrogate that ended the last piece waits for its partner.
    char16_t m_pendingHigh = 0;
    bool m_byteOrderMark = false;
    bool m_failed = false;
};
