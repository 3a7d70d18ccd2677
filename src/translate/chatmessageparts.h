#pragma once

#include <QString>

#include <functional>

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
        const QString &date;
        const QString &type;
        const QString &body;
    };
    // Takes one entry; false stops the walk.
    using EntryWriter = std::function<bool(const TextEntry &entry)>;

    // Through the host's thumbnail reader when the message says so, else from the file.
    static bool loadImage(const PRWhatsappMsg *msg, QImage &image);
    // Stores the image as PNG under the next "N.png" not yet in the target's folder; the
    // counter moves past the name used whether the store succeeds or not.
    static bool storePng(CIDataExporter *target, const QImage &image, int &counter,
                         QString &name);
    // Hands write the messages of a chat that a CSV or TXT document writes, in order; pictures
    // and videos whose image loads are stored as attachments. False once write returns false.
    static bool writeTextEntries(CIDataExporter *target, const PRWhatsappItem *item,
                                 int &attachmentCounter, const EntryWriter &write);
};
