#include "cnote2csvtranslate.h"

#include "frame/host/prdata.h"
#include "frame/host/utils.h"
#include "output/cidataexporter.h"

// One tab-separated line per record, a header line of the column names first; a note body with
// pictures becomes the last cell.
namespace {
const QString CELL_SEPARATOR = QStringLiteral("\t");
const QString LINE_END = QStringLiteral("\n");
const QString PIECE_SEPARATOR = QStringLiteral(" ");
} // namespace

CNote2CSVTranslate::CNote2CSVTranslate(PRData *data)
    : CNoteTranslate(data)
{
}

bool CNote2CSVTranslate::translate(CIDataExporter *target, const QString &, int itemCount,
                                   bool allItems)
{
    const int columns = m_data->dataColumn();
    const int total = m_data->count(allItems ? PRData::AllRecords : PRData::MarkedRecords);
    if (total == 0)
        return true;

    QStringList header;
    for (int column = 0; column < columns; ++column)
        header << Utils::htmlEncode(m_data->columnName(column));
    target->exportData(header.join(CELL_SEPARATOR) + LINE_END);

    const bool walked = walkRecords(itemCount, itemCount, allItems,
                                    [&](int row, PRAbstractItem *record) {
        QStringList cells;
        QStringList pieces;
        for (int column = 0; column < columns; ++column) {
            if (PRNoteItem *note = noteBody(record, column))
                exportNote(target, note, pieces, true);
            else
                cells << Utils::csvEncode(m_data->value(row, column));
        }
        const QString piecesText = pieces.join(PIECE_SEPARATOR);
        if (!piecesText.isEmpty())
            cells << Utils::csvEncode(piecesText);
        target->exportData(cells.join(CELL_SEPARATOR) + LINE_END);
        exportAttachedFile(target, record);
        return RecordResult::Written;
    });
    if (!walked)
        return false;
    reportProgress(total, itemCount);
    return true;
}
