#pragma once

#include <QList>
#include <QString>

class PRAbstractItem;
class PRData;

// A record's cell texts read in place, for the translators' per-record loops.
class RecordCells
{
public:
    // The cell's text without a copy; an empty text past the record's last cell.
    static const QString &cell(const PRAbstractItem *item, int column);
    // Reads a run of records' cells into the cache together. The records lie scattered over
    // the heap; read one after another, each one waits for memory on its own.
    static void preload(const QList<PRAbstractItem *> &records, int from, int count);
    // The same for the records of a set from a row on.
    static void preload(const PRData *data, int fromRow, int count);
};
