/*
 * Escapes text for CSV cells and HTML, and turns free text into file names that keep to the
 * character and length limits of file systems.
 */
#include "utils.h"

#include "text/textappender.h"

#include <QTextBoundaryFinder>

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

QString Utils::fittedFileName(const QString &name, const QString &suffix, int maxBytes)
{
    // No UTF-16 unit takes more than three bytes of UTF-8: most names need no counting.
    if ((name.size() + suffix.size()) * 3 <= maxBytes)
        return name + suffix;
    // Negative when the suffix alone is longer than maxBytes; the name is then dropped and the
    // suffix returned by itself.
    const int room = maxBytes - suffix.toUtf8().size();
    if (name.toUtf8().size() <= room)
        return name + suffix;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int end = 0;
    int bytes = 0;
    // With room for 4 bytes, "aéé" (1 + 2 + 2) is cut to "aé". At the end of the name
    // toNextBoundary gives -1, which ends the loop.
    for (int next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        bytes += name.midRef(end, next - end).toUtf8().size();
        if (bytes > room)
            break;
        end = next;
    }
    // A name cut after a blank or a dot would end in one, which Windows drops.
    while (end > 0 && (name.at(end - 1).isSpace() || name.at(end - 1) == QLatin1Char('.')))
        --end;
    return name.left(end) + suffix;
}
