#include "vcardcontentline.h"

#include "contacts/contactfileencoding.h"

#include <QTextCodec>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

// Bare 2.1 words that name an encoding rather than a type.
const QStringList kEncodingWords = {QStringLiteral("QUOTED-PRINTABLE"), QStringLiteral("BASE64"),
                                    QStringLiteral("B"), QStringLiteral("8BIT"),
                                    QStringLiteral("7BIT")};

QString unquoted(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QStringView unquoted(QStringView text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// The text as a string of its own size when it is the line's own buffer: a record keeps it,
// and the buffer is written over by the next line and may be far larger than the text.
QString ownCopy(const QString &text, const QString &buffer)
{
    return text.isSharedWith(buffer) ? QString(text.constData(), text.size()) : text;
}

// Sets target to text in target's own buffer when that has room and nothing else holds it.
void assign(QString &target, QStringView text)
{
    target.resize(int(text.size()));
    if (!text.isEmpty())
        std::memcpy(target.data(), text.data(), size_t(text.size()) * sizeof(QChar));
}

// The same, upper-cased as QString::toUpper does; names are nearly always ASCII.
void assignUpper(QString &target, QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    if (!ascii) {
        target = text.toString().toUpper();
        return;
    }
    assign(target, text);
    QChar *units = target.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] >= QLatin1Char('a') && units[i] <= QLatin1Char('z'))
            units[i] = QChar(units[i].unicode() - ('a' - 'A'));
    }
}

// The text from `from` on, `length` units long; an empty piece is a null string.
QString slice(const QString &text, int from, int length)
{
    return length > 0 ? text.mid(from, length) : QString();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool VCardContentLine::parse(const QString &line, VCardContentLine &out)
{
    // The head ends at the first colon outside a quoted parameter value. Each piece of the head
    // is the raw text between separators, escapes and quotes kept; pieces are read in place.
    // A double quote opens a quoted value only where a value starts; a quote left open is read
    // as an ordinary character, so it cannot swallow the property's value.
    int colon = -1;
    QVarLengthArray<int, 16> cuts; // where each piece of the head starts
    const QChar *units = line.constData();
    const int size = line.size();
    for (const bool quotes : {true, false}) {
        bool quoted = false;
        cuts.clear();
        cuts.append(0);
        for (int i = 0; i < size; ++i) {
            const QChar c = units[i];
            if (quotes && c == QLatin1Char('"')
                && (quoted || (i > 0 && (units[i - 1] == QLatin1Char('=')
                                         || units[i - 1] == QLatin1Char(',')
                                         || units[i - 1] == QLatin1Char(';'))))) {
                quoted = !quoted;
            } else if (!quoted && c == QLatin1Char('\\') && i + 1 < size
                       && units[i + 1] == QLatin1Char(';')) {
                ++i;
            } else if (!quoted && c == QLatin1Char(';')) {
                cuts.append(i + 1);
            } else if (!quoted && c == QLatin1Char(':')) {
                colon = i;
                break;
            }
        }
        if (colon >= 0)
            break;
    }
    if (colon < 0)
        return false;
    cuts.append(colon + 1);
    const auto piece = [&](int k) {
        return QStringView(line).mid(cuts[k], cuts[k + 1] - 1 - cuts[k]);
    };

    // Every field is written in place: the line object is reused from line to line, and its
    // strings keep their room when nothing else holds them.
    QStringView name = piece(0).trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        assign(out.group, name.left(dot));
        name = name.mid(dot + 1);
    } else {
        out.group.clear();
    }
    assignUpper(out.name, name);
    out.parameters.resize(cuts.size() - 2);
    for (int k = 1; k + 1 < cuts.size(); ++k) {
        const QStringView text = piece(k);
        VCardParameter &parameter = out.parameters[k - 1];
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0) {
            parameter.name.clear();
            assign(parameter.value, unquoted(text.trimmed()));
        } else {
            assignUpper(parameter.name, text.left(equals).trimmed());
            assign(parameter.value, unquoted(text.mid(equals + 1).trimmed()));
        }
    }
    assign(out.value, QStringView(line).mid(colon + 1));
    return true;
}

QString VCardContentLine::typeWord() const
{
    for (const VCardParameter &parameter : parameters) {
        const bool type = parameter.name == QLatin1String("TYPE")
            || (parameter.name.isEmpty()
                && !kEncodingWords.contains(parameter.value, Qt::CaseInsensitive));
        if (!type)
            continue;
        // A single word needs no splitting: it is its own first piece.
        const QString &value = parameter.value;
        if (!value.isEmpty() && !value.contains(QLatin1Char(','))
            && !value.contains(QLatin1Char('\\')))
            return ownCopy(unquoted(value), value);
        return ownCopy(unquoted(splitUnescaped(value, QLatin1Char(',')).first()), value);
    }
    return QString();
}

QStringList VCardContentLine::typeWords() const
{
    QStringList words;
    for (const VCardParameter &parameter : parameters) {
        const bool bare = parameter.name.isEmpty();
        if (bare && kEncodingWords.contains(parameter.value, Qt::CaseInsensitive))
            continue;
        if (!bare && parameter.name != QLatin1String("TYPE"))
            continue;
        for (const QString &word : splitUnescaped(parameter.value, QLatin1Char(','))) {
            const QString text = vcardUnescape(unquoted(word.trimmed()));
            if (!text.isEmpty())
                words << text;
        }
    }
    return words;
}

QString VCardContentLine::parameter(const QString &name) const
{
    for (const VCardParameter &parameter : parameters) {
        if (parameter.name == name)
            return parameter.value;
    }
    return QString();
}

bool VCardContentLine::isQuotedPrintable() const
{
    for (const VCardParameter &parameter : parameters) {
        if ((parameter.name == QLatin1String("ENCODING") || parameter.name.isEmpty())
            && parameter.value.compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive)
                == 0)
            return true;
    }
    return false;
}

QStringList VCardContentLine::valuePieces() const
{
    QStringList pieces;
    appendValuePieces(pieces);
    return pieces;
}

void VCardContentLine::appendValuePieces(QStringList &pieces) const
{
    // A quoted-printable value is decoded whole, then split: some phones encode the semicolons
    // between its parts too, and its bytes are told UTF-8 or not as one value.
    if (isQuotedPrintable()) {
        const QString charset = parameter(QStringLiteral("CHARSET"));
        appendUnescapedPieces(pieces, decodeQuotedPrintable(value, charset), QLatin1Char(';'));
        return;
    }
    const int first = pieces.size();
    appendUnescapedPieces(pieces, value, QLatin1Char(';'));
    // A value of one piece is the whole value.
    if (pieces.size() == first + 1)
        pieces.last() = ownCopy(pieces.last(), value);
}

QStringList splitUnescaped(const QString &text, QChar separator)
{
    QStringList pieces;
    appendUnescapedPieces(pieces, text, separator);
    return pieces;
}

void appendUnescapedPieces(QStringList &pieces, const QString &text, QChar separator)
{
    // Each piece is the raw text between separators, escapes kept.
    int start = 0;
    const QChar *units = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = units[i];
        if (c == QLatin1Char('\\') && i + 1 < size) {
            ++i;
        } else if (c == separator) {
            pieces << slice(text, start, i - start);
            start = i + 1;
        }
    }
    pieces << slice(text, start, size - start);
}

QString vcardUnescape(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next == QLatin1Char('n') || next == QLatin1Char('N')) {
            plain += QLatin1Char('\n');
            ++i;
        } else if (next == QLatin1Char(';') || next == QLatin1Char(',')
                   || next == QLatin1Char('\\') || next == QLatin1Char(':')) {
            plain += next;
            ++i;
        } else {
            plain += c;
        }
    }
    return plain;
}

QString decodeQuotedPrintable(const QString &text, const QString &charset)
{
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (int i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c == '=' && i + 2 < encoded.size()) {
            const int high = hexValue(encoded.at(i + 1));
            const int low = hexValue(encoded.at(i + 2));
            if (high >= 0 && low >= 0) {
                bytes += char(high << 4 | low);
                i += 2;
                continue;
            }
        }
        bytes += c;
    }
    // A charset named is honoured; bytes without one are UTF-8 when they can be.
    if (QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1()))
        return codec->toUnicode(bytes);
    return ContactFileEncoding::decodeValue(bytes.constData(), bytes.size(), QByteArray());
}
