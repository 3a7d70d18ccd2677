#pragma once

#include "datatypes.h"
#include "host/progress.h"
#include "host/msgsession.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Message sessions out: picks the writer for a format code and runs it once.
class PDEXPORT_EXPORT SMSDataExporter
{
public:
    SMSDataExporter(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars);
    virtual ~SMSDataExporter();

    void setProgressCallback(ProgressCallback callback, void *context);

    // 0 done or a code without a writer, -1 the output could not be written, -2 stopped.
    int export2(const QString &path, const DATA_FT &type, const int &mode);
    // Why the last export2 failed or wrote nothing: the file or folder and the system's words,
    // the format it does not write (export2 then returns 0), or where a stop came; empty after
    // one that wrote its output.
    const QString &failureReason() const { return m_failureReason; }

    const QList<const MsgSession *> &sessions() const { return m_sessions; }
    // What a conversation is called, as the page of it is titled: its own name (a group's
    // title), else its participants' names (an address where there is none), joined by ", ".
    static QString conversationName(const MsgSession &session);
    const QMap<QString, QImage> &avatarMap() const { return avatars; }
    // Pages written one folder per conversation can share one folder of the pictures every
    // page shows (emoji, bubbles, avatars), filled once; empty (the default): each page's own.
    void setSharedPictureFolder(const QString &folder) { m_sharedPictures = folder; }
    const QString &sharedPictureFolder() const { return m_sharedPictures; }
    // Each session's messages written from the first in its list to the last (the order a
    // backup reads them: oldest first); false, the default: from the last to the first.
    void setFirstToLast(bool firstToLast) { m_firstToLast = firstToLast; }
    bool firstToLast() const { return m_firstToLast; }
    // The pages convert attachments a browser cannot show (the default: true), or only link
    // them as the phone stored them.
    void setConvertMedia(bool convert) { m_convertMedia = convert; }
    // Where export2's folder is moved once written (a staged export): the pages link the
    // originals of their attachments from there. Empty (the default): where it was written.
    void setPlacedFolder(const QString &folder) { m_placedFolder = folder; }
    const QString &placedFolder() const { return m_placedFolder; }
    bool convertMedia() const { return m_convertMedia; }

protected:
    HostProgress m_progress;
    const QList<const MsgSession *> &m_sessions;
    QMap<QString, QImage> avatars;
    QString m_failureReason;
    QString m_sharedPictures;
    bool m_firstToLast = false;
    bool m_convertMedia = true;
    QString m_placedFolder;
};
