/*
 * Makes text fit for a CSV cell, an HTML page or a file name. Each function works on its argument
 * alone and returns the result, with no shared state.
 */
#include "utils.h"

// Quotes are added only when needed: a"b becomes "a""b", while plain text and the empty string
// come back unchanged.
QString Utils::csvEncode(const QString &text)
{
    bool needsQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return text;
    QString cell = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too.
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

namespace {

// The units htmlEncode replaces (& < > "), one bit each; they all lie below 64.
constexpr quint64 kHtmlSpecial = (quint64(1) << '&') | (quint64(1) << '<') | (quint64(1) << '>')
    | (quint64(1) << '"');

bool isHtmlSpecial(ushort unit)
{
    // The range test has to come first, since shifting a 64-bit value by 64 or more is undefined.
    return unit < 64 && ((kHtmlSpecial >> unit) & 1) != 0;
}

// The default branch stands for the double quote, so call this only for units that isHtmlSpecial
// accepts.
QLatin1String htmlEntity(ushort unit)
{
    switch (unit) {
    case '&': return QLatin1String("&amp;");
    case '<': return QLatin1String("&lt;");
    case '>': return QLatin1String("&gt;");
    default: return QLatin1String("&quot;");
    }
}

} // namespace

QString Utils::htmlEncode(const QString &text)
{
    const QChar *units = text.constData();
    const int size = text.size();
    int first = 0;
    while (first < size && !isHtmlSpecial(units[first].unicode()))
        ++first;
    // Most texts hold nothing to encode and are handed back as they are, without a copy.
    if (size > 0 && first == size)
        return text;
    QString out;
    out.reserve(size + size / 8);
    // The text between two entities is copied as one run.
    int run = 0;
    // The run starts at 0, not at first, so the plain text before the first special character is
    // copied too: a<b appends "a", "&lt;" and then "b".
    for (int i = first; i < size; ++i) {
        const ushort unit = units[i].unicode();
        if (!isHtmlSpecial(unit))
            continue;
        out.append(units + run, i - run);
        out += htmlEntity(unit);
        run = i + 1;
    }
    out.append(units + run, size - run);
    return out;
}

// Different names can end up equal: "a:b" and "ab" both give "ab", so uniqueness is left to the
// caller.
QString Utils::safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            continue;
        switch (u) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            continue;
        default:
            out += c;
        }
    }
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}
