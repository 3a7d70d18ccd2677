#include "vcardlines.h"

#include "text/textsink.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A row's string kept for the next row of the same thread.
thread_local QString t_recycled;
// Larger strings (a photo) are freed rather than kept.
constexpr int kMaxRecycled = 1 << 14;

constexpr quint64 bit(char c)
{
    return quint64(1) << (c & 63);
}

// The ASCII units each kind of escaping changes, as bits: units 0-63, then units 64-127.
struct ChangedUnits {
    quint64 low;
    quint64 high;
};
constexpr ChangedUnits kChanged[] = {
    {bit('\n') | bit('\r'), 0},
    {bit('\n') | bit('\r') | bit(',') | bit(';'), 0},
    {bit('\n') | bit('\r') | bit(',') | bit(';'), bit('\\')},
};

} // namespace

VCardLines &VCardLines::operator<<(QStringView text)
{
    if (text.isEmpty())
        return *this;
    makeRoom(text.size());
    std::memcpy(m_out, text.data(), size_t(text.size()) * sizeof(char16_t));
    m_out += text.size();
    return *this;
}

VCardLines &VCardLines::operator<<(qint64 number)
{
    DecimalDigits room;
    return *this << spellDecimal(number, room);
}

void VCardLines::escaped(QStringView text, Escapes escapes)
{
    if (text.isEmpty())
        return;
    // Every unit takes at most two.
    makeRoom(2 * text.size());
    const quint64 changed[2] = {kChanged[escapes].low, kChanged[escapes].high};
    const bool backslashes = escapes == SeparatorsAndBackslashes;
    const auto *units = reinterpret_cast<const char16_t *>(text.data());
    const char16_t *const end = units + text.size();
    const char16_t *const start = units;
    char16_t *out = m_out;
    while (units < end) {
#if defined(__SSE2__)
        const __m128i lineFeed = _mm_set1_epi16('\n');
        const __m128i carriageReturn = _mm_set1_epi16('\r');
        const __m128i comma = _mm_set1_epi16(',');
        const __m128i semicolon = _mm_set1_epi16(';');
        const __m128i backslash = _mm_set1_epi16('\\');
        // Two mask bits per unit that changes.
        const auto changes = [&](__m128i block) {
            __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(block, lineFeed),
                                        _mm_cmpeq_epi16(block, carriageReturn));
            if (escapes != LineBreaks)
                hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi16(block, comma),
                                                       _mm_cmpeq_epi16(block, semicolon)));
            if (backslashes)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, backslash));
            return _mm_movemask_epi8(hits);
        };
        // Eight units at a time up to the first one that changes; most texts have none.
        while (end - units >= 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
            // The room holds two units for each one, so the eight always fit.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), eight);
            const int mask = changes(eight);
            if (mask == 0) {
                units += 8;
                out += 8;
                continue;
            }
            const int plain = __builtin_ctz(uint(mask)) / 2;
            units += plain;
            out += plain;
            break;
        }
        // Names and numbers are short: four units a step, the last ones checked with the
        // eight or four ending the text, whose units in front of the one now due are done.
        if (end - units >= 4 && end - units < 8 && end - start < 8) {
            const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(units));
            // At least four units are left, so the room holds these four.
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), four);
            const int mask = changes(four);
            const int plain = mask == 0 ? 4 : __builtin_ctz(uint(mask)) / 2;
            units += plain;
            out += plain;
        }
        const qsizetype left = end - units;
        const qsizetype width = end - start >= 8 ? 8 : 4;
        if (left > 0 && left < width && end - start >= width) {
            const qsizetype back = width - left;
            // A four-unit load leaves the upper lanes zero, which never change.
            const __m128i last = width == 8
                ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 8))
                : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(end - 4));
            const int mask = changes(last) >> (2 * back);
            const qsizetype plain = mask == 0 ? left : __builtin_ctz(uint(mask)) / 2;
            for (qsizetype i = 0; i < plain; ++i)
                out[i] = units[i];
            units += plain;
            out += plain;
        }
        if (units == end)
            break;
#endif
        const char16_t unit = *units++;
        if (unit >= 128 || !((changed[unit >> 6] >> (unit & 63)) & 1)) {
            *out++ = unit;
            continue;
        }
        *out++ = '\\';
        if (unit == '\n' || unit == '\r') {
            if (unit == '\r' && units < end && *units == '\n')
                ++units;
            *out++ = 'n';
        } else {
            *out++ = unit;
        }
    }
    m_out = out;
}

QString VCardLines::take()
{
    if (!m_out)
        return QString();
    m_text.resize(int(m_out - reinterpret_cast<const char16_t *>(m_text.constData())));
    m_out = m_limit = nullptr;
    return std::move(m_text);
}

void VCardLines::recycle(QString &&lines)
{
    if (lines.isDetached() && lines.capacity() <= kMaxRecycled)
        t_recycled.swap(lines);
}

void VCardLines::releaseRecycled()
{
    t_recycled = QString();
}

void VCardLines::grow(qsizetype units)
{
    if (!m_out && !t_recycled.isNull())
        m_text.swap(t_recycled);
    const qsizetype used = m_out ? m_out - reinterpret_cast<const char16_t *>(m_text.constData()) : 0;
    // A row that grows takes twice its room; a first piece takes all a recycled string has.
    const qsizetype size = qMax(qMax(used + units, m_room),
                                m_out ? 2 * qsizetype(m_text.size()) : qsizetype(m_text.capacity()));
    m_text.resize(int(size));
    auto *start = reinterpret_cast<char16_t *>(m_text.data());
    m_out = start + used;
    m_limit = start + size;
}
