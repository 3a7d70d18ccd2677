#pragma once

#include <QString>

class PRAbstractItem;

// A record's cell texts read in place, for the translators' per-record loops.
class RecordCells
{
public:
    // The cell's text without a copy; an empty text past the record's last cell.
    static const QString &cell(const PRAbstractItem *item, int column);
};
