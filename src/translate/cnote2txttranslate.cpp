#include "cnote2txttranslate.h"

#include "text/htmltext.h"
#include "recordcells.h"

#include "host/prdata.h"
#include "host/utils.h"
#include "output/cidataexporter.h"

// One block per record: an empty line, "name: value" parts on one line, the note body's
// pieces on the next, and an empty line.
namespace {
const QLatin1String LINE_END("\r\n");
const QLatin1Char PART_SEPARATOR(' ');
const QLatin1String NAME_VALUE_SEPARATOR(": ");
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

    // Each column's "name: " part is the same for every record.
    QStringList names;
    for (int column = 0; column < columns; ++column)
        names << Utils::htmlEncode(m_data->columnName(column)) + NAME_VALUE_SEPARATOR;
    // One record's block, its room kept from record to record.
    QString block;
    QStringList pieces;
    const bool walked = walkRecords(itemCount, itemCount, allItems,
                                    [&](int, PRAbstractItem *record) {
        block.resize(0);
        pieces.clear();
        block += LINE_END;
        int parts = 0;
        for (int column = 0; column < columns; ++column) {
            // A locked note's text stays hidden, as on the notes page.
            const bool locked = isLockedBody(record, column);
            if (PRNoteItem *note = locked ? nullptr : noteBody(record, column)) {
                exportNote(target, note, pieces, true);
                continue;
            }
            if (parts++ > 0)
                block += PART_SEPARATOR;
            block += names.at(column);
            HtmlText::appendEncoded(block, locked ? lockedText() : RecordCells::cell(record, column));
        }
        block += LINE_END;
        // Joined by spaces, the pieces are empty only when there is no piece or one empty one.
        if (pieces.size() > 1 || (pieces.size() == 1 && !pieces.first().isEmpty())) {
            for (int i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    block += PART_SEPARATOR;
                block += pieces.at(i);
            }
            block += LINE_END;
        }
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
