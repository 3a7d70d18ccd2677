#pragma once

#include "frame/smsdataexporter.h"

#include <QImage>
#include <QMap>
#include <QString>

class QTextStream;

// Selected messages of every session as one HTML page in the look of the phone's message
// screen, with an "image" folder of bubble frames, avatars and message pictures beside it.
class SmsData2HTML : public SMSDataExporter
{
public:
    SmsData2HTML(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars);
    ~SmsData2HTML() override;

    void setProgressCallback(ProgressCallback callback, void *context);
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
    QString sessionBlock(const MsgSession *session, const QString &imageDir);
    QString message(const MsgSession *session, const MsgItem *item, SessionState &state,
                    const QString &imageDir);
    QString attachments(const MsgItem *item, const Sender &sender, const QString &imageDir);
    QString nextPictureName();
    QString textBubble(const QString &heading, const QString &body, const Sender &sender) const;
    QString imageBubble(const QString &source, const QString &caption,
                        const Sender &sender) const;
    QString bubble(const QStringList &content, bool bare, const Sender &sender) const;
    bool reportProgress(int total, int current);

    int m_pictureCounter = 0;
    void *m_writerContext = nullptr;
    ProgressCallback m_writerCallback = nullptr;
};
