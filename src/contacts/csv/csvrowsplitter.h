#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Cuts the data text of a contact CSV file into rows of cells, one row per call, in one pass.
// Cells are separated by commas and rows by a line feed or a carriage return and line feed;
// a cell in double quotes may hold commas and line breaks, and a doubled quote stands for one.
class CsvRowSplitter
{
public:
    // Rows start at `from`, so a caller that read the header line need not copy the rest.
    explicit CsvRowSplitter(const QString &text, int from = 0);

    bool hasNext() const { return m_pos >= 0 && m_pos < m_text.size(); }
    // An empty line gives a row without cells.
    QStringList next();

    static QList<QStringList> split(const QString &text);

private:
    int lineEndLength(int pos) const;
    bool isSeparator(int pos) const;
    QString readCell(int &pos) const;

    const QString m_text;
    int m_pos = 0;
    int m_lastCells = 0;
};
