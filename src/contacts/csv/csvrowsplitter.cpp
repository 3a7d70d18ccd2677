#include "csvrowsplitter.h"

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');
const QChar kLineFeed = QLatin1Char('\n');
const QChar kReturn = QLatin1Char('\r');

QString undoubleQuotes(QString cell)
{
    if (cell.contains(kQuote))
        cell.replace(QLatin1String("\"\""), QLatin1String("\""));
    return cell;
}

} // namespace

CsvRowSplitter::CsvRowSplitter(const QString &text, int from)
    : m_text(text)
    , m_pos(from)
{
}

// 1 for a line feed, 2 for a carriage return before one (or a lone one closing the text), else 0.
int CsvRowSplitter::lineEndLength(int pos) const
{
    const int size = m_text.size();
    if (pos >= size)
        return 0;
    if (m_text.at(pos) == kLineFeed)
        return 1;
    if (m_text.at(pos) == kReturn) {
        if (pos + 1 == size)
            return 1;
        if (m_text.at(pos + 1) == kLineFeed)
            return 2;
    }
    return 0;
}

bool CsvRowSplitter::isSeparator(int pos) const
{
    return m_text.at(pos) == kComma || lineEndLength(pos) > 0;
}

// Reads the cell at pos and leaves pos on the separator after it, at the end of the text,
// or at -1 when an opening quote is never closed.
QString CsvRowSplitter::readCell(int &pos) const
{
    const int size = m_text.size();
    if (pos >= size)
        return QString();
    const QChar *text = m_text.constData();

    if (text[pos] == kQuote) {
        const int start = pos + 1;
        int q = start;
        while (q < size) {
            if (text[q] == kQuote) {
                if (q + 1 < size && text[q + 1] == kQuote) {
                    q += 2;
                    continue;
                }
                break;
            }
            ++q;
        }
        if (q >= size) {
            pos = -1;
            return undoubleQuotes(m_text.mid(start));
        }
        pos = q + 1;
        if (pos < size && !isSeparator(pos)) {
            // Text after a closing quote makes the cell unreadable; skip it up to the separator.
            while (pos < size && !isSeparator(pos))
                ++pos;
            return QString();
        }
        return undoubleQuotes(m_text.mid(start, q - start));
    }

    const int start = pos;
    while (pos < size && !isSeparator(pos))
        ++pos;
    return undoubleQuotes(m_text.mid(start, pos - start));
}

QStringList CsvRowSplitter::next()
{
    QStringList row;
    const int size = m_text.size();
    if (!hasNext())
        return row;
    if (const int end = lineEndLength(m_pos)) {
        m_pos += end;
        return row;
    }
    // Rows of one file mostly have the same number of cells.
    row.reserve(m_lastCells);
    for (;;) {
        row.append(readCell(m_pos));
        if (m_pos < 0 || m_pos >= size) {
            m_pos = -1;
            m_lastCells = row.size();
            return row;
        }
        if (m_text.at(m_pos) == kComma) {
            ++m_pos; // a comma closing the text still opens one last, empty cell
            continue;
        }
        m_pos += lineEndLength(m_pos);
        m_lastCells = row.size();
        return row;
    }
}

QList<QStringList> CsvRowSplitter::split(const QString &text)
{
    QList<QStringList> rows;
    CsvRowSplitter splitter(text);
    while (splitter.hasNext())
        rows.append(splitter.next());
    return rows;
}
