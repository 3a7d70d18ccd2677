#pragma once

#include "cwhatsapptranslate.h"

class PRWhatsappMsg;

// Chats as one conversation page: a block per chat, a speech bubble per message with the
// sender's round avatar, pictures or media icons, likes and the deleted, broadcast and failure
// marks.
class PDEXPORT_EXPORT CWhatsapp2HtmlTranslate final : public CWhatsappTranslate
{
public:
    explicit CWhatsapp2HtmlTranslate(PRData *data);

    // The page's style sheet, for CHtmlExporter::setStyle.
    QString smsStyle() const;

protected:
    bool translateHeader(CIDataExporter *target, const QString &title) override;
    bool translateDataBefore(CIDataExporter *target) override;
    bool translateDataAfter(CIDataExporter *target) override;
    bool translateDataItem(CIDataExporter *target, PRWhatsappItem *item) override;

private:
    // A picture, sound or film whose file is there goes through the media entry.
    static bool usesMediaEntry(const PRWhatsappMsg *msg);
    // The element of a stored picture of the message ("image/N.png"), of its media icon, or nothing.
    QString getInfoImg(CIDataExporter *target, const PRWhatsappMsg *msg);
    // Replaces the avatar's path by the name of its stored round copy, or by the generic one.
    void transMemberThumb(QString &picturePath, CIDataExporter *target);
    // Appends a message's speech bubble with the sender's avatar and name; info is the markup
    // of its picture, media or media icon.
    static void appendBubble(QString &html, const PRWhatsappMsg *msg, const QString &info,
                             bool deleted, const QString &picture, const QString &chatName);

    int m_imageCounter = 0;
    int m_mediaCounter = 0;
    QString m_title;
};
