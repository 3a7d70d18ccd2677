#pragma once

#include "msgattachment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtAlgorithms>

// One message. `date` counts seconds from 2001 but is stored as if from 1970.
struct MsgItem
{
    MsgItem() = default;
    ~MsgItem() { qDeleteAll(attachments); }
    MsgItem(const MsgItem &) = delete;
    MsgItem &operator=(const MsgItem &) = delete;

    enum Kind { LocationSharing = 4, KeptAudio = 5 };

    qint64 handleId = 0;
    QDateTime date;
    QString text;
    QString fallbackText;
    int service = 0;        // 1 iMessage, 0 SMS/MMS
    int isFromMe = 0;
    int delivered = 0;
    int error = 0;
    int kind = 0;
    int sharingStopped = 0;
    int sharingFromOther = 0;
    QList<MsgAttachment *> attachments;
    bool selected = true;
};
