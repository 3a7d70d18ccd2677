#pragma once

#include "frame/dataexporter.h"
#include "text/textappender.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>


class QDateTime;
class TextSink;

// Produces one column's cell for one contact. `header` is the column's own header text (for a
// repeated column the expanded text, "Phone 2 - Value"); the result is the finished cell.
typedef QString (*ColumnWriter)(const QString &header, const IosContact *contact,
                                DataExporter *exporter);

// One row of a column table. A table is a static array in column order, ended by a row with an
// empty header and a null writer.
struct CsvColumn {
    QString header;
    ColumnWriter writer;
};

typedef QMap<QString, ColumnWriter> ColumnWriterMap;

// The frame shared by the contact CSV writers: file, byte-order mark, header row, one row per
// contact, progress and cancel, return codes; and the cell rules every layout draws on.
// A layout derives from it with its own table and function map. By default every table header is
// one column and each cell is one RFC 4180 field (the fixed layouts); Data2CSV expands repeated
// column groups and quotes its cells itself.
class ContactCsvWriter : public DataExporter
{
public:
    ~ContactCsvWriter() override;

    // Kept in the writer's own fields; the pair inherited from DataExporter is not used.
    void setProgressCallback(ProgressCallback callback, void *context);

    // 0 all contacts written, -1 the file could not be opened or written, -2 stopped by the
    // callback (the rows written so far stay in the file).
    int exportContacts(const QString &path);

    // The generic layout's cell: left bare unless it holds a comma, a line feed, a carriage
    // return or a double quote; then one RFC 4180 field.
    static QString quoteCell(const QString &text)
    {
        // A quote or a carriage return needs the enclosing too: other readers take doubled
        // quotes in a bare cell literally and end the row at a bare carriage return.
        return TextAppender::escape<Dialects::csvGeneric>(text);
    }
    // Each double quote becomes four, each line feed the two characters \n; nothing is enclosed.
    static QString escapeCell(const QString &text)
    {
        return TextAppender::escape<Dialects::fixedCell>(text);
    }
    // Each line feed becomes the two characters \n; nothing else changes.
    static QString escapeLineFeeds(const QString &text)
    {
        return TextAppender::escape<Dialects::lineFeeds>(text);
    }
    // One RFC 4180 field: enclosed once in double quotes, inner double quotes doubled.
    static QString enclosedField(const QString &text)
    {
        return TextAppender::escape<Dialects::rfc4180Field>(text);
    }
    // The date part as MM/dd/yyyy, or empty for a null or invalid value.
    static QString formatDate(const QDateTime &dateTime);

protected:
    // Fills `writers` from `table` when it is still empty; `writers` must outlive the writer.
    ContactCsvWriter(const QList<const IosContact *> &contacts,
                     const QMap<QString, qint64> &groups, const CsvColumn *table,
                     ColumnWriterMap &writers);

    // The column headers of this export; by default the table's headers in table order.
    virtual QStringList headerList();
    // One data row: by default every cell enclosed as one RFC 4180 field, a column without a
    // writer giving an empty field.
    virtual void writeRow(TextSink &out, const IosContact *contact);

    // The writer for a header: the map entry for the header itself, else the first key in
    // ascending order that contains the header's first word; null when none does.
    ColumnWriter findWriter(const QString &header) const;

    // Columns of the running export: each header with its writer, resolved once per export.
    struct Column {
        const QString *header;
        ColumnWriter writer;
        // Set when the cell is this member as it is: written from it without calling `writer`.
        QString IosContact::*member;
    };
    QStringList m_headers;
    std::vector<Column> m_columns;

    const CsvColumn *m_table;
    const ColumnWriterMap &m_writers;
    void *m_csvProgressContext = nullptr;
    ProgressCallback m_csvProgressCallback = nullptr;

private:
    bool report(int total, int current);

};
