#pragma once

#include "datatypes.h"
#include "host/msgsession.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Message sessions out. Also the base of the message writers.
class PDEXPORT_EXPORT SMSDataExporter
{
public:
    SMSDataExporter(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars);
    virtual ~SMSDataExporter();

    void setProgressCallback(ProgressCallback callback, void *context);

    // 0 done or a code without a writer, -1 the output could not be written, -2 stopped.
    int export2(const QString &path, const DATA_FT &type, const int &mode);

    const QList<const MsgSession *> &sessions() const { return m_sessions; }
    const QMap<QString, QImage> &avatarMap() const { return avatars; }
    // Pages written one folder per conversation can share one folder of the pictures every
    // page shows (emoji, bubbles, avatars), filled once; empty (the default): each page's own.
    void setSharedPictureFolder(const QString &folder) { m_sharedPictures = folder; }
    const QString &sharedPictureFolder() const { return m_sharedPictures; }

protected:
    void *m_progressContext = nullptr;
    ProgressCallback m_progressCallback = nullptr;
    const QList<const MsgSession *> &m_sessions;
    bool m_stop = false;
    QMap<QString, QImage> avatars;
    QString m_sharedPictures;
};
