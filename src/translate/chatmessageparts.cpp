#include "chatmessageparts.h"

#include "host/ccommonutils.h"
#include "host/prwhatsappitem.h"
#include "output/chtmlexporter.h"
#include "output/cplainfileexporter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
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
    // Other targets have no name check here, so storePng takes the first number it tries.
    return false;
}

bool ChatMessageParts::storePng(CIDataExporter *target, const QImage &image, int &counter,
                                QString &name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // With counter at 3 and both 3.png and 4.png taken, this settles on 5.png and leaves counter
    // at 6.
    do
        name = QStringLiteral("%1.png").arg(counter++);
    while (nameTaken(target, name));
    return target->exportDepends(bytes, name);
}

namespace {

// The type words, looked up once per chat rather than once per message.
struct TypeWords
{
    QString groupEvent = QCoreApplication::translate("DataExport", "Group Event");
    QString failed = QCoreApplication::translate("DataExport", "Failed");
    QString sent = QCoreApplication::translate("DataExport", "Sent");
    QString received = QCoreApplication::translate("DataExport", "Received");

    const QString &of(const PRWhatsappMsg *msg) const
    {
        // Tested first, so a group event is never labelled by its send state or direction.
        if (msg->type() == MsgGroupEvent)
            return groupEvent;
        if (!msg->isSentDone())
            return failed;
        if (msg->isFromMe())
            return sent;
        return received;
    }
};

} // namespace

bool ChatMessageParts::writeTextEntries(CIDataExporter *target, const PRWhatsappItem *item,
                                        int &attachmentCounter, const EntryWriter &write)
{
    const bool partial = item->flag(PRAbstractItem::PartlyMarked);
    const TypeWords words;
    for (const PRWhatsappMsg *msg : item->detailContent()->messages()) {
        if (partial && !msg->isChecked())
            continue;
        QString body = msg->content();
        QImage image;
        if ((msg->type() == MsgPicture || msg->type() == MsgVideo) && loadImage(msg, image)) {
            QString name;
            storePng(target, image, attachmentCounter, name);
            const QString part = QObject::tr("[Attachment]: (%1)").arg(name);
            body = body.isEmpty() ? part : body + QLatin1Char(' ') + part;
        } else if (body.isEmpty() && msg->type() != MsgText && msg->type() != MsgGroupEvent) {
            // The page shows such a message by its media's icon: here it is a row naming the file.
            const QFileInfo file(msg->media());
            const QString name = file.fileName();
            body = name.isEmpty() ? QObject::tr("[Attachment not found]")
                : file.isFile()   ? QObject::tr("[Attachment: %1]").arg(name)
                                  : QObject::tr("[Attachment not found: %1]").arg(name);
        }
        if (body.isEmpty())
            continue;
        const QString date = CCommonUtils::datetimeToMinute(msg->msgDate(), true);
        if (!write({date, words.of(msg), body}))
            return false;
    }
    return true;
}
