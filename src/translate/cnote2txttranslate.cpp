#include "cnote2txttranslate.h"

#include "frame/host/prdata.h"
#include "frame/host/utils.h"
#include "output/cidataexporter.h"

// One block per record: an empty line, "name: value" parts on one line, the note body's
// pieces on the next, and an empty line.
namespace {
const QString LINE_END = QStringLiteral("\r\n");
const QString PART_SEPARATOR = QStringLiteral(" ");
const QString NAME_VALUE_SEPARATOR = QStringLiteral(": ");
} // namespace

CNote2TXTTranslate::CNote2TXTTranslate(PRData *data)
    : CNoteTranslate(data)
{
}

bool CNote2TXTTranslate::translate(CIDataExporter *target, const QString &, int itemCount,
                                   bool allItems)
{
    const int columns = m_data->dataColumn();
    const int total = m_data->count(allItems ? PRData::AllRecords : PRData::MarkedRecords);
    if (total == 0)
        return true;

    const bool walked = walkRecords(itemCount, itemCount, allItems,
                                    [&](int row, PRAbstractItem *record) {
        QStringList parts;
        QStringList pieces;
        for (int column = 0; column < columns; ++column) {
            if (PRNoteItem *note = noteBody(record, column)) {
                exportNote(target, note, pieces, true);
                continue;
            }
            parts << Utils::htmlEncode(m_data->columnName(column)) + NAME_VALUE_SEPARATOR
                    + Utils::htmlEncode(m_data->value(row, column));
        }
        QString block = LINE_END + parts.join(PART_SEPARATOR) + LINE_END;
        const QString piecesText = pieces.join(PART_SEPARATOR);
        if (!piecesText.isEmpty())
            block += piecesText + LINE_END;
        block += LINE_END;
        target->exportData(block);
        exportAttachedFile(target, record);
        return RecordResult::Written;
    });
    if (!walked)
        return false;
    reportProgress(total, itemCount);
    return true;
}
