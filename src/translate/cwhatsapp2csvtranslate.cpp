#include "cwhatsapp2csvtranslate.h"

#include "chatmessageparts.h"
#include "frame/host/prwhatsappitem.h"
#include "frame/host/utils.h"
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
    const QStringList prefix = {Utils::csvEncode(item->value(0)), Utils::csvEncode(item->value(1)),
                                Utils::csvEncode(item->value(2))};
    const auto entries = ChatMessageParts::textEntries(target, item, m_attachmentCounter);
    for (const ChatMessageParts::TextEntry &entry : entries) {
        const QStringList row = prefix
            + QStringList{Utils::csvEncode(entry.date), Utils::csvEncode(entry.type),
                          Utils::csvEncode(entry.body)};
        if (!target->exportData(row.join(QLatin1Char('\t')) + QLatin1Char('\n')))
            return false;
    }
    return true;
}
