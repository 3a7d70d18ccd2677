/*
 * Writes chats as plain text blocks with Windows line ends. The chat, name and phone cells and the
 * labels are put together once per chat, and ChatMessageParts::writeTextEntries calls back with
 * the date, type and body that complete a block. There is no header, opening or closing text, so
 * an export without chats writes nothing.
 */
#include "cwhatsapp2txttranslate.h"

#include "chatmessageparts.h"
#include "recordcells.h"
#include "host/prwhatsappitem.h"
#include "output/cidataexporter.h"

#include <QCoreApplication>

static const QString CRLF = QStringLiteral("\r\n");

CWhatsapp2TXTTranslate::CWhatsapp2TXTTranslate(PRData *data)
    : CWhatsappTranslate(data)
{
}

bool CWhatsapp2TXTTranslate::translateHeader(CIDataExporter *, const QString &)
{
    // True lets the base class go on; false would end the export as failed.
    return true;
}

bool CWhatsapp2TXTTranslate::translateDataBefore(CIDataExporter *)
{
    return true;
}

bool CWhatsapp2TXTTranslate::translateDataAfter(CIDataExporter *)
{
    return true;
}

bool CWhatsapp2TXTTranslate::translateDataItem(CIDataExporter *target, PRWhatsappItem *item)
{
    // Everything up to the date is the same for every message of the chat.
    const QString separator = QStringLiteral(": ");
    // Ends right before the date, for example "Name: Ann Phone: 123 Date: " under the line with
    // the chat cell.
    QString head = RecordCells::cell(item, 0);
    head += CRLF;
    head += QCoreApplication::translate("DataExport", "Name");
    head += separator;
    head += RecordCells::cell(item, 1);
    head += QLatin1Char(' ');
    head += QCoreApplication::translate("DataExport", "Phone");
    head += separator;
    head += RecordCells::cell(item, 2);
    head += QLatin1Char(' ');
    head += QCoreApplication::translate("DataExport", "Date");
    head += separator;
    // One block's text, its room kept from block to block.
    QString block;
    return ChatMessageParts::writeTextEntries(
        target, item, m_attachmentCounter, [&](const ChatMessageParts::TextEntry &entry) {
            block.resize(0);
            // The space and three CRLF pairs take 1 + 6 = 7 units, so 8 is enough for the block to
            // fit without growing.
            block.reserve(head.size() + entry.date.size() + entry.type.size()
                          + entry.body.size() + 8);
            block += head;
            block += entry.date;
            block += QLatin1Char(' ');
            block += entry.type;
            block += CRLF;
            block += entry.body;
            block += CRLF;
            block += CRLF;
            return target->exportData(block);
        });
}
