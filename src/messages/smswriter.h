#pragma once

#include "host/msgsession.h"
#include "host/progress.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// What the message writers share: the host's sessions, the avatars by address and the progress
// callback.
class SmsWriter
{
public:
    SmsWriter(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
        : m_sessions(sessions)
        , m_avatars(std::move(avatars))
    {
    }

    void setProgressCallback(ProgressCallback callback, void *context)
    {
        m_progress.set(callback, context);
    }
    // Why the last export did not return 0, naming the file or folder; empty after one that did.
    const QString &failureReason() const { return m_failureReason; }
    // Pages written one folder per conversation can share one folder of the pictures every
    // page shows, filled once; empty (the default): each page has its own.
    void setSharedPictureFolder(const QString &folder) { m_sharedPictures = folder; }
    const QString &sharedPictureFolder() const { return m_sharedPictures; }
    // Each session's messages written from the first in its list to the last, as a list read
    // oldest first is read; false (the default): from the last to the first.
    void setFirstToLast(bool firstToLast) { m_firstToLast = firstToLast; }
    bool firstToLast() const { return m_firstToLast; }
    // Attachments a browser cannot show are converted for the page (the default), or kept as
    // stored only; workers: files converted at once, 0 as many as the machine has cores.
    // Where the folder given to the export is moved once written (a staged export); links from
    // the page to files outside it are made from there. Empty: the page stays where written.
    void setPlacedFolder(const QString &folder) { m_placedFolder = folder; }
    void setConvertMedia(bool convert, int workers = 0)
    {
        m_convertMedia = convert;
        m_mediaWorkers = workers;
    }

protected:
    ~SmsWriter() = default;

    const QList<const MsgSession *> &m_sessions;
    QMap<QString, QImage> m_avatars;
    HostProgress m_progress;
    QString m_failureReason;
    QString m_sharedPictures;
    bool m_firstToLast = false;
    QString m_placedFolder;
    bool m_convertMedia = true;
    int m_mediaWorkers = 0;
};
