#include "csvrowsplitter.h"

#include <cstring>

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kLineFeed = QLatin1Char('\n');
const QChar kReturn = QLatin1Char('\r');

QString undoubleQuotes(QString cell)
{
    if (cell.contains(kQuote))
        cell.replace(QLatin1String("\"\""), QLatin1String("\""));
    return cell;
}

} // namespace

CsvRowSplitter::CsvRowSplitter(const QString &text, int from, bool complete)
    : m_text(text)
    , m_pos(from)
    , m_complete(complete)
{
}

void CsvRowSplitter::restart(const QString &text, int from, bool complete)
{
    m_text = text;
    m_pos = from;
    m_complete = complete;
    m_cellCount = 0;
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
    return m_text.at(pos) == m_separator || lineEndLength(pos) > 0;
}

// Finds the quoted cell whose opening quote is at pos (or the null cell past the end of the text)
// and leaves pos on the separator after it, at the end of the text, or at -1 when the quote is
// never closed.
void CsvRowSplitter::scanQuotedCell(int &pos, Span &span) const
{
    span.kind = Span::Null;
    const int size = m_text.size();
    if (pos >= size)
        return;
    const QChar *text = m_text.constData();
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
        span.start = start;
        span.length = size - start;
        span.kind = Span::Undoubled;
        return;
    }
    pos = q + 1;
    if (pos < size && !isSeparator(pos)) {
        // Text after a closing quote makes the cell unreadable; skip it up to the separator.
        while (pos < size && !isSeparator(pos))
            ++pos;
        return;
    }
    span.start = start;
    span.length = q - start;
    span.kind = Span::Undoubled;
}

bool CsvRowSplitter::scanRow()
{
    m_cellCount = 0;
    if (!hasNext())
        return true;
    if (const int end = lineEndLength(m_pos)) {
        m_pos += end;
        return true;
    }
    const int size = m_text.size();
    const QChar *text = m_text.constData();
    Span *spans = m_cells.data();
    int pos = m_pos;
    const ushort separator = m_separator.unicode();
    // No separator, quote or line end sorts above this one.
    const ushort highest = qMax<ushort>(separator, ushort('"'));
    for (;;) {
        if (m_cellCount == m_cells.size()) {
            m_cells.resize(m_cellCount + 8);
            spans = m_cells.data();
        }
        // The span is written in place: one handed back by value costs a stall per cell.
        Span &span = spans[m_cellCount++];
        if (pos < size && text[pos] != kQuote) {
            // Most cells are bare: they end at the first comma or line end.
            const int start = pos;
            bool quoted = false;
            while (pos < size) {
                const ushort unit = text[pos].unicode();
                if (unit > highest) {
                    ++pos;
                    continue;
                }
                if (unit == separator || unit == '\n')
                    break;
                if (unit == '\r' && (pos + 1 == size || text[pos + 1] == kLineFeed))
                    break;
                quoted = quoted || unit == '"';
                ++pos;
            }
            span.start = start;
            span.length = pos - start;
            span.kind = quoted ? Span::Undoubled : Span::Plain;
        } else {
            scanQuotedCell(pos, span);
        }
        if (!m_complete && (pos < 0 || pos >= size))
            return false; // m_pos stays at the row's start
        if (pos < 0 || pos >= size) {
            m_pos = -1;
            return true;
        }
        if (text[pos] == m_separator) {
            ++pos; // a comma closing the text still opens one last, empty cell
            continue;
        }
        m_pos = pos + lineEndLength(pos);
        return true;
    }
}

QString CsvRowSplitter::cell(int index) const
{
    const Span &span = m_cells.at(index);
    switch (span.kind) {
    case Span::Null:
        return QString();
    case Span::Undoubled:
        return undoubleQuotes(m_text.mid(span.start, span.length));
    case Span::Plain:
        break;
    }
    if (span.length == m_text.size())
        return m_text;
    return shared(m_text.constData() + span.start, span.length);
}

bool CsvRowSplitter::cellIsBlank(int index) const
{
    // Undoubling leaves the blanks alone and a quote is not one, so the span tells.
    const Span &span = m_cells.at(index);
    if (span.kind == Span::Null)
        return true;
    const QChar *text = m_text.constData() + span.start;
    for (int i = 0; i < span.length; ++i) {
        if (!text[i].isSpace())
            return false;
    }
    return true;
}

void CsvRowSplitter::fillRow(QStringList &row) const
{
    if (row.size() > m_cellCount)
        row.erase(row.begin() + m_cellCount, row.end());
    for (int i = 0; i < m_cellCount; ++i) {
        if (i < row.size())
            row[i] = cell(i);
        else
            row.append(cell(i));
    }
}

// A short cell equal to one met recently shares that one's text: labels, group names and places
// repeat from row to row, and one string for them saves an allocation per cell.
QString CsvRowSplitter::shared(const QChar *text, int length) const
{
    if (length == 0 || length > kSharedLength)
        return QString(text, length); // empty, not null, for an empty cell
    uint hash = uint(length);
    for (int i = 0; i < length; ++i)
        hash = hash * 31 + text[i].unicode();
    // The hash is kept beside the text, so a different cell is told apart without reading it.
    Recent &slot = m_recent[(hash ^ (hash >> 11)) & (kRecentSlots - 1)];
    if (slot.hash != hash || slot.text.size() != length
        || memcmp(slot.text.constData(), text, length * sizeof(QChar)) != 0) {
        slot.hash = hash;
        slot.text = QString(text, length);
    }
    return slot.text;
}

QStringList CsvRowSplitter::next()
{
    QStringList row;
    scanRow();
    fillRow(row);
    return row;
}

QList<QStringList> CsvRowSplitter::split(const QString &text)
{
    QList<QStringList> rows;
    CsvRowSplitter splitter(text);
    while (splitter.hasNext())
        rows.append(splitter.next());
    return rows;
}
