#include "htmltext.h"

#include <QtAlgorithms>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The entity of a unit that needs one, or null; the apostrophe only inside attributes.
template <bool Attribute>
QLatin1String entity(char16_t unit)
{
    switch (unit) {
    case '&': return QLatin1String("&amp;");
    case '<': return QLatin1String("&lt;");
    case '>': return QLatin1String("&gt;");
    case '"': return QLatin1String("&quot;");
    case '\'': return Attribute ? QLatin1String("&#39;") : QLatin1String();
    default: return QLatin1String();
    }
}

template <bool Attribute>
bool special(char16_t unit)
{
    // Every special unit is below 64: one bit each in a mask.
    constexpr quint64 mask = (quint64(1) << '&') | (quint64(1) << '<') | (quint64(1) << '>')
        | (quint64(1) << '"') | (Attribute ? quint64(1) << '\'' : 0);
    return unit < 64 && ((mask >> unit) & 1);
}

// The position of the first unit from `from` on that needs an entity, or size.
template <bool Attribute>
qsizetype nextSpecial(const QChar *units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#ifdef __SSE2__
    // Eight units at a time: most text holds nothing to encode.
    const __m128i amp = _mm_set1_epi16('&');
    const __m128i lt = _mm_set1_epi16('<');
    const __m128i gt = _mm_set1_epi16('>');
    const __m128i quot = _mm_set1_epi16('"');
    const __m128i apos = _mm_set1_epi16('\'');
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, amp), _mm_cmpeq_epi16(v, lt)),
                                   _mm_or_si128(_mm_cmpeq_epi16(v, gt), _mm_cmpeq_epi16(v, quot)));
        if (Attribute)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, apos));
        const uint bits = uint(_mm_movemask_epi8(hit));
        if (bits)
            return i + qCountTrailingZeroBits(bits) / 2;
    }
#endif
    for (; i < size; ++i) {
        if (special<Attribute>(units[i].unicode()))
            return i;
    }
    return size;
}

template <bool Attribute>
void append(QString &out, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    qsizetype run = 0;
    for (;;) {
        const qsizetype at = nextSpecial<Attribute>(units, run, size);
        out.append(units + run, int(at - run));
        if (at == size)
            return;
        out += entity<Attribute>(units[at].unicode());
        run = at + 1;
    }
}

} // namespace

QString HtmlText::attribute(const QString &text)
{
    const int first = int(nextSpecial<true>(text.constData(), 0, text.size()));
    // Most texts hold nothing to encode and are handed back as they are, without a copy.
    if (first == text.size())
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8 + 8);
    append<true>(out, text);
    return out;
}

void HtmlText::appendEncoded(QString &out, QStringView text)
{
    append<false>(out, text);
}

void HtmlText::appendAttribute(QString &out, QStringView text)
{
    append<true>(out, text);
}
