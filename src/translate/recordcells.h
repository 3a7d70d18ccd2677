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
    // Asks for the cells of the records a few places after `at` ahead of their use, one level
    // of pointers a step: called at every record of a walk, the fetches overlap its work.
    static void prefetch(const QList<PRAbstractItem *> &records, int at);
    // The same for the records of a set from a row on; the cells only of the records that
    // wantsCells accepts (the record itself is fetched in any case).
    static void prefetch(const PRData *data, int row, bool (*wantsCells)(const PRAbstractItem *));
    // Reads the cells of a run of a set's records into the cache together. The records lie
    // scattered over the heap; read one after another, each one waits for memory on its own.
    static void preload(const PRData *data, int fromRow, int count);
};
