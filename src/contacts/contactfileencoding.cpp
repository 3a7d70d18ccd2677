#include "contactfileencoding.h"

#include <QTextCodec>

namespace {

// Enough bytes to tell UTF-16 by its zero bytes and to see a text's first line.
constexpr int kSample = 512;

bool startsWith(const QByteArray &head, const char *mark)
{
    // The mark is read as a C string, so it must not contain a zero byte.
    return head.startsWith(mark);
}

} // namespace

ContactFileEncoding::Kind ContactFileEncoding::detect(const QByteArray &head)
{
    if (startsWith(head, "\xEF\xBB\xBF"))
        return Utf8;
    if (startsWith(head, "\xFF\xFE"))
        return Utf16LE;
    if (startsWith(head, "\xFE\xFF"))
        return Utf16BE;
    // Text of ASCII letters in UTF-16 has a zero byte beside every one.
    const int n = qMin(head.size(), kSample) & ~1;
    int evenZeros = 0;
    int oddZeros = 0;
    for (int i = 0; i < n; i += 2) {
        evenZeros += head.at(i) == '\0';
        oddZeros += head.at(i + 1) == '\0';
    }
    // More than half the pairs must have their zero on one side and fewer than an eighth on the
    // other. "abcd" in little-endian order has 4 pairs, 4 odd zeros and no even ones: 8 > 4 and 0
    // < 4.
    const int pairs = n / 2;
    if (pairs >= 2 && oddZeros * 2 > pairs && evenZeros * 8 < pairs)
        return Utf16LE;
    if (pairs >= 2 && evenZeros * 2 > pairs && oddZeros * 8 < pairs)
        return Utf16BE;
    // With a state passed in, a character cut off at the end of head counts as remaining, not as
    // invalid, so the cut alone does not rule out UTF-8.
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(head.constData(), head.size(), &state);
    return state.invalidChars > 0 ? NotUtf8 : Utf8;
}

QTextCodec *ContactFileEncoding::codec(Kind kind, const char *fallback)
{
    switch (kind) {
    case Utf8:
        break;
    case Utf16LE:
        return QTextCodec::codecForName("UTF-16LE");
    case Utf16BE:
        return QTextCodec::codecForName("UTF-16BE");
    case NotUtf8:
        if (QTextCodec *codec = QTextCodec::codecForName(fallback))
            return codec;
        // An unknown fallback name ends here too and gives UTF-8.
        break;
    }
    return QTextCodec::codecForName("UTF-8");
}

int ContactFileEncoding::markLength(const QByteArray &head, Kind kind)
{
    switch (kind) {
    case Utf8:
        return startsWith(head, "\xEF\xBB\xBF") ? 3 : 0;
    case Utf16LE:
        return startsWith(head, "\xFF\xFE") ? 2 : 0;
    case Utf16BE:
        return startsWith(head, "\xFE\xFF") ? 2 : 0;
    case NotUtf8:
        break;
    }
    return 0;
}

QString ContactFileEncoding::decodeValue(const char *bytes, int size, const QByteArray &charset)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes, size, &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
    // A value that says it is UTF-8 is read as UTF-8, its faulty bytes marked.
    if (codec == utf8)
        return QString::fromUtf8(bytes, size);
    if (!codec)
        codec = QTextCodec::codecForName("Windows-1252");
    return codec->toUnicode(bytes, size);
}

bool ContactFileEncoding::isBinary(const QByteArray &head)
{
    const int n = qMin(head.size(), kSample);
    for (int i = 0; i < n; ++i) {
        const uchar c = uchar(head.at(i));
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t')
            return true;
    }
    return false;
}

QString ContactFileEncoding::describeStart(const QByteArray &head)
{
    const bool binary = isBinary(head);
    const int limit = binary ? 4 : 24;
    QString text;
    for (int i = 0; i < head.size() && i < limit; ++i) {
        const uchar c = uchar(head.at(i));
        if (!binary && (c == '\n' || c == '\r'))
            break;
        // Backslash and quote are escaped as well, so a backslash in the result always starts an
        // escape.
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"')
            text += QLatin1Char(char(c));
        else
            text += QLatin1String("\\x")
                + QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return text;
}
