#include "vcardlinereader.h"

#include "contacts/contactfileencoding.h"
#include "text/unitscan.h"

#include <QIODevice>
#include <QTextCodec>

#include <cstring>

namespace {

// Large enough that reading costs little beside the parsing, small enough to stay in cache.
constexpr int kPieceSize = 1 << 16;

// Whether the head (the text before the first colon) names the quoted-printable encoding.
bool declaresQuotedPrintable(const char *line, int length)
{
    static const char kWord[] = "QUOTED-PRINTABLE";
    const int wordLength = int(sizeof kWord) - 1;
    const char *colon = static_cast<const char *>(std::memchr(line, ':', size_t(length)));
    if (!colon || colon == line)
        return false;
    // Searched in place, without an upper-cased copy of every line's head.
    const int head = int(colon - line);
    for (int i = 0; i + wordLength <= head; ++i) {
        if ((line[i] == 'Q' || line[i] == 'q') && qstrnicmp(line + i, kWord, wordLength) == 0)
            return true;
    }
    return false;
}

// Old Mac files end every line with a carriage return alone: a piece holds one that a byte other
// than a line feed follows, and no line feed.
bool endsLinesWithReturn(const QByteArray &data)
{
    if (data.contains('\n'))
        return false;
    const int cr = data.indexOf('\r');
    return cr >= 0 && cr + 1 < data.size();
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The CHARSET the head (the text before the first colon) names, "" when it names none.
QByteArray charsetOf(const char *bytes, int head)
{
    static const char kWord[] = "CHARSET=";
    const int wordLength = int(sizeof kWord) - 1;
    int at = -1;
    for (int i = 0; i + wordLength <= head && at < 0; ++i) {
        if (qstrnicmp(bytes + i, kWord, wordLength) == 0)
            at = i + wordLength;
    }
    if (at < 0)
        return QByteArray();
    int end = at;
    while (end < head && bytes[end] != ';')
        ++end;
    QByteArray name = QByteArray(bytes + at, end - at).trimmed();
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// A line that is not ASCII: UTF-8 when its bytes are; else its value in the CHARSET its head
// names (Shift_JIS from Japanese phones), or in Windows-1252 when it names none.
void decodeEightBit(QString &line, const char *bytes, int size)
{
    // Looked up once: a codec lookup takes a lock, and most lines of some files are not ASCII.
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    line = utf8->toUnicode(bytes, size, &state);
    const char *colon = static_cast<const char *>(std::memchr(bytes, ':', size_t(size)));
    if ((state.invalidChars == 0 && state.remainingChars == 0) || !colon) {
        line = line.trimmed();
        return;
    }
    const int head = int(colon - bytes);
    line = (QString::fromLatin1(bytes, head + 1)
            + ContactFileEncoding::decodeValue(colon + 1, size - head - 1, charsetOf(bytes, head)))
               .trimmed();
}

// Where a quoted-printable soft line break starts: the length of the line before its final
// "=", blanks after it allowed; -1 when the line does not end so.
int softBreak(const char *line, int length)
{
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t'))
        --length;
    return length > 0 && line[length - 1] == '=' ? length - 1 : -1;
}

// QString::fromUtf8(bytes).trimmed() into line. An ASCII line, nearly every line, is widened in
// line's own buffer, which then keeps its room from line to line.
void decodeTrimmed(QString &line, const char *bytes, const int size)
{
    int length = size;
    while (length > 0 && isAsciiSpace(bytes[length - 1]))
        --length;
    int start = 0;
    while (start < length && isAsciiSpace(bytes[start]))
        ++start;
    line.resize(length - start);
    auto *units = reinterpret_cast<char16_t *>(line.data());
    // Nearly every line is ASCII throughout and is widened in one pass.
    if (UnitScan::copyAscii(bytes + start, length - start, units) == length - start)
        return;
    // Other text goes through Qt's decoders, and its trimming, as a whole.
    decodeEightBit(line, bytes, size);
}

} // namespace

VCardLineReader::VCardLineReader(const QByteArray &data)
    : m_data(data)
{
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_position = 3;
    if (endsLinesWithReturn(m_data))
        m_break = '\r';
}

VCardLineReader::VCardLineReader(QIODevice *device)
    : m_device(device)
{
    fill();
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_position = 3;
    if (endsLinesWithReturn(m_data))
        m_break = '\r';
}

bool VCardLineReader::fill()
{
    if (!m_device)
        return false;
    const int kept = qMax(0, m_data.size() - m_position);
    // A line longer than a piece doubles what is read, so finding its end stays linear.
    const QByteArray more = m_device->read(qMax(kPieceSize, kept));
    // Positions found so far stay true when nothing more comes.
    if (more.isEmpty())
        return false;
    m_data.remove(0, m_data.size() - kept);
    m_position = 0;
    m_data += more;
    return true;
}

bool VCardLineReader::hasMore()
{
    return m_position < m_data.size() || (fill() && m_position < m_data.size());
}

int VCardLineReader::lineEnd()
{
    int from = m_position;
    for (;;) {
        const int end = m_data.indexOf(m_break, from);
        if (end >= 0 && end + 1 < m_data.size())
            return end;
        // The search goes on where it stopped, counted from the position, which fill moves.
        from = (end >= 0 ? end : m_data.size()) - m_position;
        if (!fill())
            return end;
        from += m_position;
    }
}

int VCardLineReader::currentLine(int &length)
{
    int end = lineEnd();
    if (end < 0)
        end = m_data.size();
    length = end - m_position;
    // Some phones end their lines CR CR LF: no carriage return stays in the line.
    while (length > 0 && m_data.at(m_position + length - 1) == '\r')
        --length;
    return end;
}

void VCardLineReader::noteLineEnd(int end, int length)
{
    if (end >= m_data.size())
        m_lastLineEnd = NoLineEnd;
    else
        m_lastLineEnd = (end - m_position == length && m_break == '\n') ? LineFeed : ReturnLineFeed;
}

QByteArray VCardLineReader::physicalLine()
{
    int length = 0;
    const int end = currentLine(length);
    const QByteArray line = m_data.mid(m_position, length);
    m_position = end + 1;
    return line;
}

bool VCardLineReader::atContinuation()
{
    if (!hasMore())
        return false;
    const char c = m_data.at(m_position);
    return c == ' ' || c == '\t';
}

bool VCardLineReader::next(QString &line)
{
    if (!hasMore())
        return false;
    // Most lines stand alone: they are decoded straight from the data.
    int length = 0;
    const int end = currentLine(length);
    const char *first = m_data.constData() + m_position;
    noteLineEnd(end, length);
    const bool quotedPrintable = declaresQuotedPrintable(first, length);
    const bool continued = end + 1 < m_data.size()
        && (m_data.at(end + 1) == ' ' || m_data.at(end + 1) == '\t');
    if (!continued && !(quotedPrintable && softBreak(first, length) >= 0)) {
        m_position = end + 1;
        // Like the decoding of a whole line, the text ends at a NUL byte.
        decodeTrimmed(line, first, int(qstrnlen(first, uint(length))));
        return true;
    }
    QByteArray logical = physicalLine();
    for (;;) {
        const int cut = quotedPrintable ? softBreak(logical.constData(), logical.size()) : -1;
        if (cut >= 0 && hasMore()) {
            // A soft line break: the encoded text goes on at the start of the next line.
            logical.truncate(cut);
            logical += physicalLine();
        } else if (atContinuation()) {
            logical += physicalLine().mid(1);
        } else {
            break;
        }
    }
    decodeEightBit(line, logical.constData(), logical.size());
    return true;
}
