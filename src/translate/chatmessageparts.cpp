#include "chatmessageparts.h"

#include "frame/host/ccommonutils.h"
#include "frame/host/prwhatsappitem.h"
#include "output/chtmlexporter.h"
#include "output/cplainfileexporter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QObject>

bool ChatMessageParts::loadImage(const PRWhatsappMsg *msg, QImage &image)
{
    if (msg->media().isEmpty())
        return false;
    if (msg->isReadThumbFileData())
        return CCommonUtils::readThumbFileData(image, msg->media());
    return image.load(msg->media());
}

// The numbers restart with every export, so a name an earlier export into the same folder
// already took is passed over rather than written over that export's picture.
static bool nameTaken(const CIDataExporter *target, const QString &name)
{
    if (const auto *page = dynamic_cast<const CHtmlExporter *>(target))
        return page->dependsExists(name);
    if (const auto *document = dynamic_cast<const CPlainFileExporter *>(target))
        return document->dependsExists(name);
    return false;
}

bool ChatMessageParts::storePng(CIDataExporter *target, const QImage &image, int &counter,
                                QString &name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    do
        name = QStringLiteral("%1.png").arg(counter++);
    while (nameTaken(target, name));
    return target->exportDepends(bytes, name);
}

static QString typeWord(const PRWhatsappMsg *msg)
{
    if (msg->type() == MsgGroupEvent)
        return QCoreApplication::translate("DataExport", "Group Event");
    if (!msg->isSentDone())
        return QCoreApplication::translate("DataExport", "Failed");
    if (msg->isFromMe())
        return QCoreApplication::translate("DataExport", "Sent");
    return QCoreApplication::translate("DataExport", "Received");
}

QList<ChatMessageParts::TextEntry> ChatMessageParts::textEntries(CIDataExporter *target,
                                                                 const PRWhatsappItem *item,
                                                                 int &attachmentCounter)
{
    QList<TextEntry> entries;
    const bool partial = item->flag(PRAbstractItem::PartlyMarked);
    for (const PRWhatsappMsg *msg : item->detailContent()->messages()) {
        if (partial && !msg->isChecked())
            continue;
        QStringList parts;
        if (!msg->content().isEmpty())
            parts << msg->content();
        QImage image;
        if ((msg->type() == MsgPicture || msg->type() == MsgVideo) && loadImage(msg, image)) {
            QString name;
            storePng(target, image, attachmentCounter, name);
            parts << QObject::tr("[Attachment]: (%1)").arg(name);
        }
        if (parts.isEmpty())
            continue;
        entries.append({CCommonUtils::datetimeToMinute(msg->msgDate(), true), typeWord(msg),
                        parts.join(QLatin1Char(' '))});
    }
    return entries;
}
