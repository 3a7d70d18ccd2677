#pragma once

#include <QChar>
#include <QtAlgorithms>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace UnitScan {

// The position of the first unit from `from` on that is one of Units, or size. Most record
// texts hold none of them, so eight units are tested at a time.
template <char16_t... Units>
qsizetype nextOf(const QChar *units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#ifdef __SSE2__
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, _mm_set1_epi16(short(Units))))), ...);
        const uint bits = uint(_mm_movemask_epi8(hit));
        if (bits)
            return i + qCountTrailingZeroBits(bits) / 2;
    }
#endif
    for (; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (((unit == Units) || ...))
            return i;
    }
    return size;
}

} // namespace UnitScan
