/*
 * Prepares text for output: cells and markup are escaped through the TextAppender dialects, file
 * names are filtered character by character.
 */
#include "utils.h"

#include "text/textappender.h"

QString Utils::csvEncode(const QString &text)
{
    return TextAppender::escape<Dialects::csvCell>(text);
}

QString Utils::htmlEncode(const QString &text)
{
    return TextAppender::escape<Dialects::htmlText>(text);
}

QString Utils::safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    // Different names can end up equal: "a:b" and "ab" both give "ab".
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
