/*
 * Writes chats as tab-separated text. A chat's first three cells are encoded once as a prefix, and
 * ChatMessageParts::writeTextEntries then calls back with the date, type and body that complete a
 * row. Nothing stands before or after the rows except the header line, which the base class
 * requests even when no chat is selected.
 */
#include "cwhatsapp2csvtranslate.h"

#include "chatmessageparts.h"
#include "text/csvtext.h"
#include "recordcells.h"
#include "host/prwhatsappitem.h"
#include "output/cidataexporter.h"

#include <QCoreApplication>
#include <QStringList>

// The header cells, in column order; the file is tab-separated whatever its suffix.
static const char *const HEADER_CELLS[] = {
    QT_TRANSLATE_NOOP("DataExport", "Chat"),
    QT_TRANSLATE_NOOP("DataExport", "Name"),
    QT_TRANSLATE_NOOP("DataExport", "Phone"),
    QT_TRANSLATE_NOOP("DataExport", "Date"),
    QT_TRANSLATE_NOOP("DataExport", "Type"),
    QT_TRANSLATE_NOOP("DataExport", "Content"),
};

CWhatsapp2CSVTranslate::CWhatsapp2CSVTranslate(PRData *data)
    : CWhatsappTranslate(data)
{
}

// The title is left out. The column names are joined without CsvText encoding, so a translation
// must not contain a tab or a line break.
bool CWhatsapp2CSVTranslate::translateHeader(CIDataExporter *target, const QString &)
{
    QStringList cells;
    for (const char *cell : HEADER_CELLS)
        cells << QCoreApplication::translate("DataExport", cell);
    return target->exportData(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
}

bool CWhatsapp2CSVTranslate::translateDataBefore(CIDataExporter *)
{
    return true;
}

bool CWhatsapp2CSVTranslate::translateDataAfter(CIDataExporter *)
{
    return true;
}

bool CWhatsapp2CSVTranslate::translateDataItem(CIDataExporter *target, PRWhatsappItem *item)
{
    QString prefix;
    // Cells 0 to 2 fill Chat, Name and Phone. The prefix ends in a tab, so three tabs here and two
    // below separate the six columns of HEADER_CELLS.
    for (int column = 0; column < 3; ++column) {
        CsvText::appendEncoded(prefix, RecordCells::cell(item, column));
        prefix += QLatin1Char('\t');
    }
    // One row's text, its room kept from row to row.
    QString row;
    return ChatMessageParts::writeTextEntries(
        target, item, m_attachmentCounter, [&](const ChatMessageParts::TextEntry &entry) {
            row.resize(0);
            // Two tabs and the line feed take 3 of the 16 spare units; the other 13 are room for
            // what the encoding adds, and a longer row simply grows.
            row.reserve(prefix.size() + entry.date.size() + entry.type.size()
                        + entry.body.size() + 16);
            row += prefix;
            CsvText::appendEncoded(row, entry.date);
            row += QLatin1Char('\t');
            CsvText::appendEncoded(row, entry.type);
            row += QLatin1Char('\t');
            CsvText::appendEncoded(row, entry.body);
            row += QLatin1Char('\n');
            return target->exportData(row);
        });
}
