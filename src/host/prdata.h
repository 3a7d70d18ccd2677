#pragma once

#include "prabstractitem.h"

#include <QList>
#include <QStringList>

class NxCurlWrapper;

// A record set the host hands over: its kind, its columns and its records, which it owns.
class PDEXPORT_EXPORT PRData
{
public:
    // Record kinds the library tells apart; any other number is a plain record table.
    enum DataType {
        Chats = 1,
        Notes = 7,
        Bookmarks = 9,
        Calendar = 11
    };

    // Filters of count(): every record, or the ones marked for export.
    enum CountFilter {
        AllRecords = 1,
        MarkedRecords = 17
    };

    explicit PRData(int dataType = 0, const QStringList &columns = QStringList());
    ~PRData();
    PRData(const PRData &) = delete;
    PRData &operator=(const PRData &) = delete;

    int dataType() const { return m_dataType; }
    int dataColumn() const { return m_columns.size(); }
    QString columnName(int column) const { return m_columns.value(column); }

    // 1: every record; 17: the records flagged marked or partly marked.
    int count(int filter) const;
    PRAbstractItem *at(int index, bool load = true) const;
    QString value(int row, int column) const;

    void addItem(PRAbstractItem *item) { m_items.append(item); }

    // Fetches a picture from an http(s) address into a temporary file; empty on failure.
    static QString onDowmloadThumbnail(NxCurlWrapper &downloader, const QString &url,
                                       QString suffix);

private:
    int m_dataType;
    QStringList m_columns;
    QList<PRAbstractItem *> m_items;
};
