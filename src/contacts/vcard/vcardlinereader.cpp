#include "vcardlinereader.h"

namespace {

// Whether the head (the text before the first colon) names the quoted-printable encoding.
bool declaresQuotedPrintable(const QByteArray &line)
{
    const int colon = line.indexOf(':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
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
    QByteArray logical = physicalLine();
    const bool quotedPrintable = declaresQuotedPrintable(logical);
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
