#pragma once

#include "host/ioscontact.h"
#include "host/progress.h"
#include "host/tablemap.h"
#include "text/textappender.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <vector>


class QDateTime;
class TextSink;

// A column of the running export: its header text (for a repeated column the expanded text,
// "Phone 2 - Value") and what that text names, read once per export.
struct CsvHeader {
    QString text;
    // The entry number the header names, counting from 1; 0 for none.
    int entry = 0;
    // The sub-field the header names, as a place in its layout's list of sub-field words; -1
    // for none.
    int field = -1;
};

// Everything a column function may draw on: the contact, the column it fills, and what its
// layout picked from the contact once, before the contact's first column.
template <class Picks>
struct CsvCell {
    const IosContact &contact;
    const CsvHeader &column;
    const Picks &picks;
};

// The picks of a layout whose columns need none.
struct NoPicks {
};

// Produces one column's cell for one contact: the finished cell.
template <class Picks>
using ColumnWriter = QString (*)(const CsvCell<Picks> &cell);

// A column that shows a text member of the contact as it is, written from the member without
// a call or a copy; `shown<&IosContact::notes>` in a table row.
struct ShownText {
    QString IosContact::*member;
};
template <QString IosContact::*member>
constexpr ShownText shown{member};

// What a table row gives for its column: a function, or a member shown as it is.
template <class Picks>
struct CsvCellRule {
    CsvCellRule(std::nullptr_t = nullptr) {}
    CsvCellRule(ColumnWriter<Picks> writer)
        : writer(writer)
    {
    }
    CsvCellRule(ShownText text)
        : member(text.member)
    {
    }
    ColumnWriter<Picks> writer = nullptr;
    QString IosContact::*member = nullptr;
};

// One row of a column table. A table is a static array in column order, ended by a row with an
// empty header and a null writer.
template <class Picks>
struct CsvColumn {
    QString header;
    CsvCellRule<Picks> writer;
};

// The frame shared by the contact CSV writers: file, byte-order mark, header row, one row per
// contact, progress and cancel, return codes; and the cell rules every layout draws on.
// A layout derives from CsvLayout with its own table and picks. By default every table header is
// one column and each cell is one RFC 4180 field (the fixed layouts); Data2CSV expands repeated
// column groups and quotes its cells itself.
class ContactCsvWriter
{
public:
    virtual ~ContactCsvWriter();

    void setProgressCallback(ProgressCallback callback, void *context);

    // 0 all contacts written, -1 the file could not be opened or written, -2 stopped by the
    // callback (the rows written so far stay in the file).
    int exportContacts(const QString &path);
    // Why the last export did not return 0, naming the file; empty after one that did.
    const QString &failureReason() const { return m_failureReason; }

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
    // Each line break (LF, CR LF or a lone CR) becomes the two characters \n; nothing else changes.
    static QString escapeLineBreaks(const QString &text)
    {
        return TextAppender::escape<Dialects::lineBreaks>(text);
    }
    // One RFC 4180 field: enclosed once in double quotes, inner double quotes doubled.
    static QString enclosedField(const QString &text)
    {
        return TextAppender::escape<Dialects::rfc4180Field>(text);
    }
    // The date part as MM/dd/yyyy, or empty for a null or invalid value.
    static QString formatDate(const QDateTime &dateTime);

protected:
    ContactCsvWriter(const QList<const IosContact *> &contacts,
                     const QMap<QString, qint64> &groups);

    // The column headers of this export.
    virtual QStringList headerList() = 0;
    // Resolves the headers of this export to their columns, once before the first row.
    virtual void prepareColumns(const QStringList &headers) = 0;
    // One data row.
    virtual void writeRow(TextSink &out, const IosContact &contact) = 0;

    const QList<const IosContact *> &m_contacts;
    const QMap<QString, qint64> &m_groups;

private:
    HostProgress m_progress;
    QString m_failureReason;
};

// The engine of one layout: its table, resolved once per export, and the picks it makes once
// per contact for its column functions.
template <class Picks>
class CsvLayout : public ContactCsvWriter
{
protected:
    using Cell = CsvCell<Picks>;
    using Rule = CsvCellRule<Picks>;
    using Column = CsvColumn<Picks>;
    using RuleMap = QMap<QString, Rule>;

    // `rules` maps the table's headers to their rules (see columnRules) and outlives the writer.
    CsvLayout(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups,
              const Column *table, const RuleMap &rules)
        : ContactCsvWriter(contacts, groups)
        , m_table(table)
        , m_rules(rules)
    {
    }

    // The map from each header of a table to its rule, made once for each table.
    template <const auto &table>
    static const RuleMap &columnRules()
    {
        return tableMap<RuleMap, table>(
            [](const Column &column) { return std::make_pair(column.header, column.writer); });
    }

    // By default the table's headers in table order.
    QStringList headerList() override
    {
        QStringList headers;
        for (const Column *column = m_table; !column->header.isEmpty(); ++column)
            headers.append(column->header);
        return headers;
    }

    struct ResolvedColumn {
        CsvHeader header;
        Rule rule;
    };

    // What a header names beyond its text; by default nothing.
    virtual CsvHeader headerOf(const QString &text) const { return CsvHeader{text}; }

    // Fills the picks for the contact whose row comes next.
    virtual void pick(const IosContact &, Picks &) {}

    void prepareColumns(const QStringList &headers) override
    {
        m_columns.clear();
        m_columns.reserve(size_t(headers.size()));
        for (const QString &header : headers)
            m_columns.push_back({headerOf(header), findRule(header)});
    }

    // By default every cell enclosed as one RFC 4180 field, a column without a rule giving an
    // empty field.
    void writeRow(TextSink &out, const IosContact &contact) override
    {
        writeEnclosedCells(out, contact);
    }

    // The cell of a column for the contact whose picks were made last.
    QString cellOf(const ResolvedColumn &column, const IosContact &contact) const
    {
        return column.rule.writer ? column.rule.writer(Cell{contact, column.header, m_picks})
                                  : QString();
    }

    // The rule for a header: the map entry for the header itself, else the first key in
    // ascending order that contains the header's first word; empty when none does.
    Rule findRule(const QString &header) const
    {
        const auto exact = m_rules.constFind(header);
        if (exact != m_rules.constEnd())
            return exact.value();
        const QString word = header.section(QLatin1Char(' '), 0, 0);
        for (auto it = m_rules.constBegin(); it != m_rules.constEnd(); ++it) {
            if (it.key().contains(word))
                return it.value();
        }
        return Rule();
    }

    std::vector<ResolvedColumn> m_columns;
    Picks m_picks;

private:
    // A template on the sink, so that only the layouts' sources need the sink's definition.
    template <class Sink>
    void writeEnclosedCells(Sink &out, const IosContact &contact)
    {
        pick(contact, m_picks);
        bool first = true;
        for (const ResolvedColumn &column : m_columns) {
            if (!first)
                out << ',';
            first = false;
            if (column.rule.member)
                out.writeEnclosed(contact.*column.rule.member);
            else
                out.writeEnclosed(cellOf(column, contact));
        }
    }

    const Column *m_table;
    const RuleMap &m_rules;
};
