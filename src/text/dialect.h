#pragma once

#include "unitscan.h"

#include <QtGlobal>

#include <utility>

// One rule for writing text into a format: which units are written as something else, and
// whether the text is enclosed in quotes. The dialects every writer uses stand below as data.
struct Dialect {
    static constexpr int kMaxUnits = 6;
    struct Substitution {
        char16_t unit;
        const char *text;
    };
    enum Quoting {
        Bare,             // never enclosed
        QuotedWhenNeeded, // enclosed when it holds one of quoteWhen
        Quoted            // always enclosed
    };

    Substitution substitutions[kMaxUnits];
    int substitutionCount;
    Quoting quoting = Bare;
    char16_t quoteWhen[kMaxUnits] = {};
    int quoteWhenCount = 0;
    // A carriage return before a line feed is one line break, written as the line feed is.
    bool crLfIsOne = false;

    constexpr const char *substitute(char16_t unit) const
    {
        for (int i = 0; i < substitutionCount; ++i) {
            if (substitutions[i].unit == unit)
                return substitutions[i].text;
        }
        return nullptr;
    }
    // The most units one unit of text becomes.
    constexpr qsizetype widest() const
    {
        qsizetype widest = 1;
        for (int i = 0; i < substitutionCount; ++i) {
            qsizetype length = 0;
            while (substitutions[i].text[length])
                ++length;
            widest = length > widest ? length : widest;
        }
        return widest;
    }
    // Room for any text of `size` units written in this dialect.
    constexpr qsizetype room(qsizetype size) const
    {
        return size * widest() + (quoting == Bare ? 0 : 2);
    }
    // The units a scan of the text stops at: the substituted ones, and a carriage return that
    // may start a pair.
    constexpr int stopCount() const { return substitutionCount + (crLfIsOne ? 1 : 0); }
    constexpr char16_t stop(int i) const
    {
        return i < substitutionCount ? substitutions[i].unit : u'\r';
    }
};

namespace Dialects {

// Element content, as Utils::htmlEncode and QString::toHtmlEscaped write it.
inline constexpr Dialect htmlText{{{u'&', "&amp;"}, {u'<', "&lt;"}, {u'>', "&gt;"}, {u'"', "&quot;"}}, 4};
// Element content whose line breaks (LF, CR LF or a lone CR) each show as a line of their own.
inline constexpr Dialect htmlLines{
    {{u'&', "&amp;"}, {u'<', "&lt;"}, {u'>', "&gt;"}, {u'"', "&quot;"}, {u'\n', "<br />"}, {u'\r', "<br />"}},
    6, Dialect::Bare, {}, 0, true};
// Attribute values, whichever quote encloses them.
inline constexpr Dialect htmlAttribute{
    {{u'&', "&amp;"}, {u'<', "&lt;"}, {u'>', "&gt;"}, {u'"', "&quot;"}, {u'\'', "&#39;"}}, 5};
// A cell of the tab-separated documents (Utils::csvEncode): enclosed when it holds a comma, a
// quote, a tab or a line break.
inline constexpr Dialect csvCell{{{u'"', "\"\""}}, 1, Dialect::QuotedWhenNeeded,
                                 {u',', u'"', u'\t', u'\n', u'\r'}, 5};
// The generic contact layout's cell: enclosed when it holds a comma, a line break or a quote.
inline constexpr Dialect csvGeneric{{{u'"', "\"\""}}, 1, Dialect::QuotedWhenNeeded,
                                    {u',', u'\n', u'"', u'\r'}, 4};
// One RFC 4180 field: always enclosed, inner quotes doubled.
inline constexpr Dialect rfc4180Field{{{u'"', "\"\""}}, 1, Dialect::Quoted};
// A cell of the tab-separated message table: one RFC 4180 field.
inline constexpr const Dialect &smsCell = rfc4180Field;
// Each line feed as the two characters \n, nothing else changed.
inline constexpr Dialect lineFeeds{{{u'\n', "\\n"}}, 1};
// The fixed contact layouts' escaped cell: line feeds as \n, each quote as four.
inline constexpr Dialect fixedCell{{{u'"', "\"\"\"\""}, {u'\n', "\\n"}}, 2};
// Every line break, LF, CR LF or a lone CR, as the two characters \n.
inline constexpr Dialect lineBreaks{{{u'\n', "\\n"}, {u'\r', "\\n"}}, 2, Dialect::Bare, {}, 0, true};
// vCard values: their line breaks so.
inline constexpr const Dialect &vcardLineBreaks = lineBreaks;
// vCard values whose separators are escaped: line breaks, and ; and , after a backslash.
inline constexpr Dialect vcardSeparators{
    {{u'\n', "\\n"}, {u'\r', "\\n"}, {u',', "\\,"}, {u';', "\\;"}}, 4, Dialect::Bare, {}, 0, true};
// vCard TEXT: all of that, and backslashes doubled.
inline constexpr Dialect vcardText{
    {{u'\n', "\\n"}, {u'\r', "\\n"}, {u',', "\\,"}, {u';', "\\;"}, {u'\\', "\\\\"}}, 5, Dialect::Bare,
    {}, 0, true};
// iCalendar TEXT escapes as vCard TEXT does: backslash, semicolon, comma and every line break.
inline constexpr const Dialect &icalendarText = vcardText;

} // namespace Dialects

namespace DialectScan {

template <const Dialect &D, std::size_t... I>
UnitScan::AnyOf<D.stop(I)...> stopsOf(std::index_sequence<I...>);
template <const Dialect &D, std::size_t... I>
UnitScan::AnyOf<D.quoteWhen[I]...> quoteWhenOf(std::index_sequence<I...>);

template <const Dialect &D, std::size_t... I>
UnitScan::NonAsciiOr<D.stop(I)...> narrowStopsOf(std::index_sequence<I...>);

// The units a scan for D's substitutions stops at.
template <const Dialect &D>
using Stops = decltype(stopsOf<D>(std::make_index_sequence<std::size_t(D.stopCount())>()));
// The same and every unit from U+0080 on: where a run that narrows to single bytes ends.
template <const Dialect &D>
using NarrowStops =
    decltype(narrowStopsOf<D>(std::make_index_sequence<std::size_t(D.stopCount())>()));
// The units that make a QuotedWhenNeeded text enclosed.
template <const Dialect &D>
using QuoteWhen = decltype(quoteWhenOf<D>(std::make_index_sequence<std::size_t(D.quoteWhenCount)>()));

// True when text is enclosed in D.
template <const Dialect &D, UnitScan::Path P = UnitScan::kFastest>
bool enclosed(const char16_t *units, qsizetype size)
{
    if (D.quoting == Dialect::Quoted)
        return true;
    if (D.quoting == Dialect::Bare)
        return false;
    return UnitScan::first<QuoteWhen<D>, P>(units, 0, size) < size;
}

// True when D writes text other than it is.
template <const Dialect &D, UnitScan::Path P = UnitScan::kFastest>
bool changes(const char16_t *units, qsizetype size)
{
    if (D.quoting != Dialect::Bare)
        return enclosed<D, P>(units, size);
    return UnitScan::first<Stops<D>, P>(units, 0, size) < size;
}

// Writes the units from `units` on that D substitutes, starting at the one at `units`;
// returns the units read.
template <const Dialect &D, typename Put>
qsizetype substituteAt(const char16_t *units, const char16_t *end, Put put)
{
    const char16_t unit = *units;
    if (D.crLfIsOne && unit == u'\r' && end - units > 1 && units[1] == u'\n') {
        put(D.substitute(u'\n'));
        return 2;
    }
    if (const char *text = D.substitute(unit))
        put(text);
    else
        put(nullptr);
    return 1;
}

// Writes text in D from out on, which has room for D.room(size) units; returns the end.
template <const Dialect &D, UnitScan::Path P = UnitScan::kFastest>
char16_t *into(char16_t *out, const char16_t *units, qsizetype size)
{
    const bool quote = enclosed<D, P>(units, size);
    if (quote)
        *out++ = u'"';
    const char16_t *const end = units + size;
    while (units < end) {
        const qsizetype plain = UnitScan::copyPlain<Stops<D>, P>(units, end - units, out);
        units += plain;
        out += plain;
        if (units == end)
            break;
        const char16_t unit = *units;
        units += substituteAt<D>(units, end, [&](const char *text) {
            if (!text) {
                *out++ = unit;
                return;
            }
            while (*text)
                *out++ = char16_t(uchar(*text++));
        });
    }
    if (quote)
        *out++ = u'"';
    return out;
}

} // namespace DialectScan
