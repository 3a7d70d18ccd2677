#pragma once

#include <QChar>
#include <QStringView>
#include <QtAlgorithms>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Finds the first unit of a text that needs attention, and copies the plain run in front of it.
// Most record texts hold nothing that needs attention, so the fast path tests eight units (or
// sixteen bytes) a step; the portable path gives the same answers one unit at a time.
namespace UnitScan {

enum class Path { Portable, Vector };
#ifdef __SSE2__
constexpr Path kFastest = Path::Vector;
#else
constexpr Path kFastest = Path::Portable;
#endif

// The units a scan stops at: the listed ones, and with NonAscii every unit from U+0080 on.
template <bool NonAscii, char16_t... Listed>
struct Stops {
    static constexpr bool nonAscii = NonAscii;
    static constexpr bool contains(char16_t unit)
    {
        return (NonAscii && unit >= 0x80) || ((unit == Listed) || ...);
    }
#ifdef __SSE2__
    // Two mask bits for each lane that holds a stop.
    static uint lanes(__m128i v)
    {
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, _mm_set1_epi16(short(Listed))))), ...);
        uint mask = uint(_mm_movemask_epi8(hit));
        if (NonAscii) {
            const __m128i ascii =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
            mask |= ~uint(_mm_movemask_epi8(ascii)) & 0xFFFF;
        }
        return mask;
    }
#endif
};
template <char16_t... Listed>
using AnyOf = Stops<false, Listed...>;
template <char16_t... Listed>
using NonAsciiOr = Stops<true, Listed...>;

namespace detail {

inline bool asciiQuad(const char16_t *units)
{
    quint64 quad;
    std::memcpy(&quad, units, sizeof quad);
    return (quad & Q_UINT64_C(0xFF80FF80FF80FF80)) == 0;
}

inline bool asciiOctet(const char *bytes)
{
    quint64 octet;
    std::memcpy(&octet, bytes, sizeof octet);
    return (octet & Q_UINT64_C(0x8080808080808080)) == 0;
}

#ifdef __SSE2__
inline __m128i load8(const char16_t *units)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
}
// Four units in the low lanes; the upper lanes are zero, which no scan stops at.
inline __m128i load4(const char16_t *units)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(units));
}
inline qsizetype lane(uint mask)
{
    return qsizetype(qCountTrailingZeroBits(mask) / 2);
}
#endif

} // namespace detail

// The position of the first stop from `from` on, or size.
template <class S, Path P = kFastest>
qsizetype first(const char16_t *units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#ifdef __SSE2__
    if (P == Path::Vector) {
        for (; i + 8 <= size; i += 8) {
            if (const uint mask = S::lanes(detail::load8(units + i)))
                return i + detail::lane(mask);
        }
        if (i < size && size >= 8) {
            // The eight ending the text, less the lanes in front of i already looked at.
            const qsizetype back = i - (size - 8);
            const uint mask = S::lanes(detail::load8(units + size - 8)) >> (2 * back);
            return mask ? i + detail::lane(mask) : size;
        }
        if (size - i >= 4) {
            if (const uint mask = S::lanes(detail::load4(units + i)) & 0xFF)
                return i + detail::lane(mask);
            i += 4;
        }
    }
#endif
    for (; i < size; ++i) {
        if (S::contains(units[i]))
            return i;
    }
    return size;
}

// Copies the units in front of the first stop to out, which has room for size units (those
// after the stop may be written over too); returns how many were copied.
template <class S, Path P = kFastest>
qsizetype copyPlain(const char16_t *units, qsizetype size, char16_t *out)
{
    qsizetype i = 0;
#ifdef __SSE2__
    if (P == Path::Vector) {
        for (; i + 8 <= size; i += 8) {
            const __m128i v = detail::load8(units + i);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
            if (const uint mask = S::lanes(v))
                return i + detail::lane(mask);
        }
        if (i < size && size >= 8) {
            // Units in front of i are written again with themselves.
            const qsizetype back = i - (size - 8);
            const __m128i v = detail::load8(units + size - 8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + size - 8), v);
            const uint mask = S::lanes(v) >> (2 * back);
            return mask ? i + detail::lane(mask) : size;
        }
        if (size - i >= 4) {
            const __m128i v = detail::load4(units + i);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), v);
            if (const uint mask = S::lanes(v) & 0xFF)
                return i + detail::lane(mask);
            i += 4;
        }
    }
#endif
    for (; i < size && !S::contains(units[i]); ++i)
        out[i] = units[i];
    return i;
}

// Writes the units in front of the first stop to out as one byte each; S stops at every unit
// from U+0080 on. out has room for size bytes; returns how many were written.
template <class S, Path P = kFastest>
qsizetype narrowPlain(const char16_t *units, qsizetype size, char *out)
{
    static_assert(S::nonAscii, "only ASCII units narrow to one byte");
    qsizetype i = 0;
#ifdef __SSE2__
    if (P == Path::Vector) {
        // Sixteen units a step while there is nothing to stop at, narrowed in one instruction.
        for (; i + 16 <= size; i += 16) {
            const __m128i low = detail::load8(units + i);
            const __m128i high = detail::load8(units + i + 8);
            if (S::lanes(low) | S::lanes(high))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
        }
        for (; i + 8 <= size; i += 8) {
            const __m128i v = detail::load8(units + i);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, v));
            if (const uint mask = S::lanes(v))
                return i + detail::lane(mask);
        }
        if (i < size && size >= 8) {
            const qsizetype back = i - (size - 8);
            const __m128i v = detail::load8(units + size - 8);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + size - 8), _mm_packus_epi16(v, v));
            const uint mask = S::lanes(v) >> (2 * back);
            return mask ? i + detail::lane(mask) : size;
        }
    }
#endif
    // Four units a step while they are ASCII and none is a stop.
    for (; i + 4 <= size && detail::asciiQuad(units + i) && !S::contains(units[i])
         && !S::contains(units[i + 1]) && !S::contains(units[i + 2]) && !S::contains(units[i + 3]);
         i += 4) {
        for (int k = 0; k < 4; ++k)
            out[i + k] = char(units[i + k]);
    }
    for (; i < size && !S::contains(units[i]); ++i)
        out[i] = char(units[i]);
    return i;
}

// Copies the bytes in front of the first one from 0x80 on into out, as bytes or widened to
// units, which has room for size of them; returns how many were copied.
template <Path P = kFastest, typename Out>
qsizetype copyAscii(const char *bytes, qsizetype size, Out *out)
{
    static_assert(sizeof(Out) == 1 || sizeof(Out) == 2, "bytes or UTF-16 units");
    qsizetype i = 0;
#ifdef __SSE2__
    if (P == Path::Vector) {
        for (; i + 16 <= size; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            if constexpr (sizeof(Out) == 1) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                                 _mm_unpacklo_epi8(v, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8),
                                 _mm_unpackhi_epi8(v, _mm_setzero_si128()));
            }
            if (const uint mask = uint(_mm_movemask_epi8(v)))
                return i + qsizetype(qCountTrailingZeroBits(mask));
        }
    }
#endif
    for (; i + 8 <= size && detail::asciiOctet(bytes + i); i += 8) {
        for (int k = 0; k < 8; ++k)
            out[i + k] = Out(uchar(bytes[i + k]));
    }
    for (; i < size && uchar(bytes[i]) < 0x80; ++i)
        out[i] = Out(uchar(bytes[i]));
    return i;
}

// The position of the first of the listed units from `from` on, or size.
template <char16_t... Listed>
qsizetype nextOf(const QChar *units, qsizetype from, qsizetype size)
{
    return first<AnyOf<Listed...>>(reinterpret_cast<const char16_t *>(units), from, size);
}

// The position of the first of the listed units in text, or -1.
template <char16_t... Listed>
qsizetype indexOf(QStringView text)
{
    const qsizetype at = nextOf<Listed...>(text.data(), 0, text.size());
    return at < text.size() ? at : -1;
}

// True when text holds any of the listed units.
template <char16_t... Listed>
bool holdsAny(QStringView text)
{
    return nextOf<Listed...>(text.data(), 0, text.size()) < text.size();
}

} // namespace UnitScan
