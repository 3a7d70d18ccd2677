#include "textlinks.h"

namespace {

// The schemes that become links, each with what must follow its colon.
struct Scheme {
    const char *name;
    const char *after;
};

const Scheme kSchemes[] = {
    {"https", "//"},
    {"http", "//"},
    {"mailto", ""},
};

bool isWordUnit(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where an address starting at from ends: at a space, a control character, a quote, an
// angle bracket or the attachment placeholder.
qsizetype runEnd(QStringView text, qsizetype from)
{
    qsizetype end = from;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        const ushort u = c.unicode();
        if (u < 0x21 || (u >= 0x7F && u < 0xA0) || c.isSpace() || u == '"' || u == '<' || u == '>'
            || u == 0xFFFC || c.category() == QChar::Other_Format)
            break;
    }
    return end;
}

// The end without the punctuation a sentence puts after an address; a closing bracket stays
// when the address opened it.
qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype end)
{
    while (end > start) {
        const QChar c = text.at(end - 1);
        if (QStringView(u".,;:!?'*").contains(c)) {
            --end;
            continue;
        }
        const QChar open = c == QLatin1Char(')') ? QLatin1Char('(') : c == QLatin1Char(']') ? QLatin1Char('[') : QChar();
        if (!open.isNull()) {
            const QStringView inside = text.mid(start, end - start);
            if (inside.count(open) < inside.count(c)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

} // namespace

TextLinks::Address TextLinks::find(QStringView text, qsizetype from)
{
    for (qsizetype colon = text.indexOf(QLatin1Char(':'), from); colon >= 0;
         colon = text.indexOf(QLatin1Char(':'), colon + 1)) {
        for (const Scheme &scheme : kSchemes) {
            const QLatin1String name(scheme.name);
            const QLatin1String after(scheme.after);
            const qsizetype start = colon - name.size();
            if (start < from || text.mid(start, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A scheme inside a word ("xhttp://") is not one.
            if (start > 0 && isWordUnit(text.at(start - 1)))
                continue;
            const qsizetype rest = colon + 1 + after.size();
            if (!text.mid(colon + 1).startsWith(after))
                continue;
            const qsizetype end = trimmedEnd(text, rest, runEnd(text, rest));
            // Something must follow: a host after "//", an address after "mailto:".
            if (end == rest || (after.size() > 0 && !text.at(rest).isLetterOrNumber() && text.at(rest) != QLatin1Char('[')))
                continue;
            return {start, end - start};
        }
    }
    return {};
}
