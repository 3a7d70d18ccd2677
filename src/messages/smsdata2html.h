#pragma once

#include "smswriter.h"
#include "media/mediamarkup.h"

#include <QImage>
#include <QMap>
#include <QHash>
#include <QString>

#include <memory>

class MediaBatch;

class TextSink;

// Selected messages of every session as one HTML page in the look of the phone's message
// screen, with an "image" folder of bubble frames, avatars and message pictures beside it.
class SmsData2HTML : public SmsWriter
{
public:
    SmsData2HTML(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars);
    ~SmsData2HTML();

    // 0 done, -1 the page could not be written, -2 stopped.
    int exportSessions(const QString &path);

    // The file an address's avatar is stored under in the image folder.
    static QString avatarFileName(const QString &address);
    // A byte count as the page prints it: "999 B", "0.98 KB", "1.5 KB", "1.5e+02 KB".
    static QString sizeText(qint64 bytes);

private:
    struct Sender {
        QString name;
        QString avatar;
        bool outgoing = false;
        bool failed = false;
        bool iMessage = false;
    };
    struct SessionState {
        QDateTime lastDate;
        bool hasDate = false;
        int lastService = 0;
        bool hasService = false;
    };

    void fillImageFolder(const QString &imageDir) const;
    void writeSession(TextSink &out, const MsgSession *session, const QString &imageDir);
    void writeMessage(TextSink &out, const MsgSession *session, const MsgItem *item,
                      SessionState &state, const QString &imageDir);
    void writeAttachments(TextSink &out, const MsgItem *item, const Sender &sender,
                          const QString &imageDir);
    // Attachments whose file is there go through the media entry, all of a page's side by side.
    static bool usesMediaEntry(const MsgAttachment *attachment);
    void prepareMedia(const QList<const MsgSession *> &sessions, const QString &path, const QString &imageDir);
    void writeMediaBubble(TextSink &out, const MediaEntry::Result &result, const Sender &sender) const;
    QString nextPictureName();
    void writeTextBubble(TextSink &out, const QString &heading, const QString &body,
                         const Sender &sender) const;
    // The text escaped, its emoji as pictures of the page's image folder.
    void writeWithEmojiPictures(TextSink &out, const QString &text) const;
    void writeImageBubble(TextSink &out, const QString &source, const QString &caption,
                          const Sender &sender) const;
    void openBubble(TextSink &out, bool bare, const Sender &sender) const;
    void closeBubble(TextSink &out, bool bare, const Sender &sender) const;
    void writeUserCell(TextSink &out, const Sender &sender) const;
    static void writeDateLine(TextSink &out, const QDateTime &when);

    int m_pictureCounter = 0;
    // The application's picture folder, the emoji pictures' source.
    QString m_resourcePictures;
    QString m_pictureDir;                   // the folder of the pictures every page shows
    QString m_pictureReference = QStringLiteral("image");  // that folder as the page names it
    bool m_plainPictureFolder = false;
    MediaMarkup::Place m_page;
    std::unique_ptr<MediaBatch> m_media;
    QHash<const MsgAttachment *, int> m_mediaIndex;   // an attachment's row in m_media
};
