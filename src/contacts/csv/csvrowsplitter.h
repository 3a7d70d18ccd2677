#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// Cuts the data text of a contact CSV file into rows of cells, one row per call, in one pass.
// Cells are separated by commas and rows by a line feed or a carriage return and line feed;
// a cell in double quotes may hold commas and line breaks, and a doubled quote stands for one.
class CsvRowSplitter
{
public:
    // Rows start at `from`, so a caller that read the header line need not copy the rest.
    // Without `complete`, the text is one piece of a longer one that ends after a line feed:
    // a quoted cell still open at its end belongs to a row that the next piece completes.
    explicit CsvRowSplitter(const QString &text, int from = 0, bool complete = true);
    // Cells separated by a semicolon or a tab instead of a comma.
    void setSeparator(QChar separator) { m_separator = separator; }
    // Goes on with another text, keeping what the rows so far taught it.
    void restart(const QString &text, int from, bool complete);

    bool hasNext() const { return m_pos >= 0 && m_pos < m_text.size(); }
    // An empty line gives a row without cells.
    QStringList next();

    // Finds the cells of the next row without making their strings; false when the row runs
    // past the end of an incomplete text: it starts at rowStart(), and its cells are undefined.
    bool scanRow();
    int rowStart() const { return m_pos; }
    // The cells of the row scanned last.
    int cellCount() const { return m_cellCount; }
    QString cell(int index) const;
    // What cell(index).trimmed().isEmpty() says.
    bool cellIsBlank(int index) const;
    // All cells of the row scanned last, into `row`, reusing its storage.
    void fillRow(QStringList &row) const;

    static QList<QStringList> split(const QString &text);

private:
    // Where a cell's text lies in the text, and how it is made.
    struct Span {
        enum Kind { Null, Plain, Undoubled };
        int start = 0;
        int length = 0;
        Kind kind = Null;
    };

    int lineEndLength(int pos) const;
    bool isSeparator(int pos) const;
    void scanQuotedCell(int &pos, Span &span) const;
    QString shared(const QChar *text, int length) const;

    static constexpr int kSharedLength = 12;
    static constexpr int kRecentSlots = 2048;

    struct Recent {
        uint hash = 0;
        QString text;
    };

    QString m_text;
    QChar m_separator = QLatin1Char(',');
    int m_pos = 0;
    bool m_complete = true;
    QVector<Span> m_cells;
    int m_cellCount = 0;
    mutable QVector<Recent> m_recent = QVector<Recent>(kRecentSlots);
};
