#include "htmltext.h"

#include "unitscan.h"

#include <cstring>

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

// The position of the first unit from `from` on that needs an entity, or size.
template <bool Attribute>
qsizetype nextSpecial(const QChar *units, qsizetype from, qsizetype size)
{
    return Attribute ? UnitScan::nextOf<'&', '<', '>', '"', '\''>(units, from, size)
                     : UnitScan::nextOf<'&', '<', '>', '"'>(units, from, size);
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

template <bool Attribute>
QChar *encodeInto(QChar *out, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    qsizetype run = 0;
    for (;;) {
        const qsizetype at = nextSpecial<Attribute>(units, run, size);
        // A null text has no units to copy, not even none.
        if (at > run)
            std::memcpy(static_cast<void *>(out), units + run, size_t(at - run) * sizeof(QChar));
        out += at - run;
        if (at == size)
            return out;
        const QLatin1String name = entity<Attribute>(units[at].unicode());
        for (int i = 0; i < name.size(); ++i)
            *out++ = QLatin1Char(name.data()[i]);
        run = at + 1;
    }
}

template <bool Attribute>
QString encodedCopy(const QString &text)
{
    const int first = int(nextSpecial<Attribute>(text.constData(), 0, text.size()));
    // Most texts hold nothing to encode and are handed back as they are, without a copy.
    if (first == text.size())
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8 + 8);
    append<Attribute>(out, text);
    return out;
}

} // namespace

QString HtmlText::attribute(const QString &text)
{
    return encodedCopy<true>(text);
}

QString HtmlText::encoded(const QString &text)
{
    return encodedCopy<false>(text);
}

void HtmlText::appendEncoded(QString &out, QStringView text)
{
    append<false>(out, text);
}

void HtmlText::appendAttribute(QString &out, QStringView text)
{
    append<true>(out, text);
}

QChar *HtmlText::encodeInto(QChar *out, QStringView text)
{
    return ::encodeInto<false>(out, text);
}

QChar *HtmlText::attributeInto(QChar *out, QStringView text)
{
    return ::encodeInto<true>(out, text);
}
