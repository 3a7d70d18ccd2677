#include "htmltext.h"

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
    // Every special unit is below '?', so one compare passes most text.
    return unit < u'?' && (unit == '&' || unit == '<' || unit == '>' || unit == '"'
                           || (Attribute && unit == '\''));
}

template <bool Attribute>
void append(QString &out, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!special<Attribute>(units[i].unicode()))
            continue;
        out.append(units + run, int(i - run));
        out += entity<Attribute>(units[i].unicode());
        run = i + 1;
    }
    out.append(units + run, int(size - run));
}

} // namespace

QString HtmlText::attribute(const QString &text)
{
    const QChar *units = text.constData();
    const int size = text.size();
    int first = 0;
    while (first < size && !special<true>(units[first].unicode()))
        ++first;
    // Most texts hold nothing to encode and are handed back as they are, without a copy.
    if (first == size)
        return text;
    QString out;
    out.reserve(size + size / 8 + 8);
    out.append(units, first);
    append<true>(out, QStringView(text).mid(first));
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
