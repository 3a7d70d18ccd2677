#pragma once

#include <QList>
#include <QString>

class CIDataExporter;
class PRWhatsappItem;
class PRWhatsappMsg;
class QImage;

// What the chat documents share: reading a message's picture, storing pictures under the
// export's running number, and the date, type and body of each message of a text document.
class ChatMessageParts
{
public:
    struct TextEntry
    {
        QString date;
        QString type;
        QString body;
    };

    // Through the host's thumbnail reader when the message says so, else from the file.
    static bool loadImage(const PRWhatsappMsg *msg, QImage &image);
    // Stores the image as PNG under the next "N.png" not yet in the target's folder; the
    // counter moves past the name used whether the store succeeds or not.
    static bool storePng(CIDataExporter *target, const QImage &image, int &counter,
                         QString &name);
    // The messages of a chat that a CSV or TXT document writes, in order; pictures and videos
    // whose image loads are stored as attachments.
    static QList<TextEntry> textEntries(CIDataExporter *target, const PRWhatsappItem *item,
                                        int &attachmentCounter);
};
