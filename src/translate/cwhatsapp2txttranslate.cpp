#include "cwhatsapp2txttranslate.h"

#include "chatmessageparts.h"
#include "frame/host/prwhatsappitem.h"
#include "output/cidataexporter.h"

#include <QCoreApplication>
#include <QStringList>

static const QString CRLF = QStringLiteral("\r\n");

CWhatsapp2TXTTranslate::CWhatsapp2TXTTranslate(PRData *data)
    : CWhatsappTranslate(data)
{
}

bool CWhatsapp2TXTTranslate::translateHeader(CIDataExporter *, const QString &)
{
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
    const QString separator = QStringLiteral(": ");
    const QString name = QCoreApplication::translate("DataExport", "Name") + separator
        + item->value(1);
    const QString phone = QCoreApplication::translate("DataExport", "Phone") + separator
        + item->value(2);
    const QString date = QCoreApplication::translate("DataExport", "Date") + separator;
    const auto entries = ChatMessageParts::textEntries(target, item, m_attachmentCounter);
    for (const ChatMessageParts::TextEntry &entry : entries) {
        const QString head = QStringList{name, phone, date + entry.date, entry.type}
                                 .join(QLatin1Char(' '));
        if (!target->exportData(item->value(0) + CRLF + head + CRLF + entry.body + CRLF + CRLF))
            return false;
    }
    return true;
}
