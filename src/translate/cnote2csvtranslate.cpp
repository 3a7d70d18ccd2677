#include "cnote2csvtranslate.h"

#include "text/csvtext.h"
#include "recordcells.h"

#include "host/prdata.h"
#include "host/utils.h"
#include "output/cidataexporter.h"

// One tab-separated line per record, a header line of the column names first; a note body with
// pictures becomes the last cell.
namespace {
const QLatin1Char CELL_SEPARATOR('\t');
const QLatin1Char LINE_END('\n');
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

    // One row's text, its room kept from row to row.
    QString line;
    QStringList pieces;
    const bool walked = walkRecords(itemCount, itemCount, allItems,
                                    [&](int, PRAbstractItem *record) {
        line.resize(0);
        pieces.clear();
        int cells = 0;
        for (int column = 0; column < columns; ++column) {
            // A locked note's text stays hidden, as on the notes page.
            const bool locked = isLockedBody(record, column);
            if (PRNoteItem *note = locked ? nullptr : noteBody(record, column)) {
                exportNote(target, note, pieces, true);
                continue;
            }
            if (cells++ > 0)
                line += CELL_SEPARATOR;
            CsvText::appendEncoded(line, locked ? lockedText() : RecordCells::cell(record, column));
        }
        // The pieces form one cell; a single piece needs no joined copy.
        const QString piecesText = pieces.size() == 1 ? pieces.first()
                                                      : pieces.join(PIECE_SEPARATOR);
        if (!piecesText.isEmpty()) {
            if (cells > 0)
                line += CELL_SEPARATOR;
            CsvText::appendEncoded(line, piecesText);
        }
        line += LINE_END;
        target->exportData(line);
        exportAttachedFile(target, record);
        return RecordResult::Written;
    });
    if (!walked)
        return false;
    reportProgress(total, itemCount);
    return true;
}
