#include "recordcells.h"

#include "frame/host/prabstractitem.h"

const QString &RecordCells::cell(const PRAbstractItem *item, int column)
{
    static const QString none;
    const QStringList &values = item->values();
    return column >= 0 && column < values.size() ? values.at(column) : none;
}
