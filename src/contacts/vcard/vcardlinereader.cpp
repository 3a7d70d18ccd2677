#include "vcardlinereader.h"

#include <algorithm>
#include <cstring>

namespace {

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

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// QString::fromUtf8(bytes).trimmed() into line. An ASCII line, nearly every line, is widened in
// line's own buffer, which then keeps its room from line to line.
void decodeTrimmed(QString &line, const char *bytes, int length)
{
    const bool ascii = std::all_of(bytes, bytes + length, [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        line = QString::fromUtf8(bytes, length).trimmed();
        return;
    }
    while (length > 0 && isAsciiSpace(bytes[0])) {
        ++bytes;
        --length;
    }
    while (length > 0 && isAsciiSpace(bytes[length - 1]))
        --length;
    line.resize(length);
    QChar *units = line.data();
    for (int i = 0; i < length; ++i)
        units[i] = QLatin1Char(bytes[i]);
}

} // namespace

VCardLineReader::VCardLineReader(const QByteArray &data)
    : m_data(data)
{
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_position = 3;
}

QByteArray VCardLineReader::physicalLine()
{
    int end = m_data.indexOf('\n', m_position);
    if (end < 0)
        end = m_data.size();
    int length = end - m_position;
    if (length > 0 && m_data.at(m_position + length - 1) == '\r')
        --length;
    const QByteArray line = m_data.mid(m_position, length);
    m_position = end + 1;
    return line;
}

bool VCardLineReader::atContinuation() const
{
    if (m_position >= m_data.size())
        return false;
    const char c = m_data.at(m_position);
    return c == ' ' || c == '\t';
}

bool VCardLineReader::next(QString &line)
{
    if (m_position >= m_data.size())
        return false;
    // Most lines stand alone: they are decoded straight from the data.
    int end = m_data.indexOf('\n', m_position);
    if (end < 0)
        end = m_data.size();
    int length = end - m_position;
    if (length > 0 && m_data.at(m_position + length - 1) == '\r')
        --length;
    const char *first = m_data.constData() + m_position;
    const bool quotedPrintable = declaresQuotedPrintable(first, length);
    const bool continued = end + 1 < m_data.size()
        && (m_data.at(end + 1) == ' ' || m_data.at(end + 1) == '\t');
    if (!continued && !(quotedPrintable && length > 0 && first[length - 1] == '=')) {
        m_position = end + 1;
        // Like the decoding of a whole line, the text ends at a NUL byte.
        decodeTrimmed(line, first, int(qstrnlen(first, uint(length))));
        return true;
    }
    QByteArray logical = physicalLine();
    for (;;) {
        if (quotedPrintable && logical.endsWith('=') && m_position < m_data.size()) {
            // A soft line break: the encoded text goes on at the start of the next line.
            logical.chop(1);
            logical += physicalLine();
        } else if (atContinuation()) {
            logical += physicalLine().mid(1);
        } else {
            break;
        }
    }
    line = QString::fromUtf8(logical).trimmed();
    return true;
}
