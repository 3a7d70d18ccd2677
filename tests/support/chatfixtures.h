#pragma once

#include "host/prdata.h"
#include "host/prwhatsappitem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace testsupport {

// Builds chat records for the chat translator tests.
struct ChatMessage
{
    QString content;
    MsgType type = MsgText;
    bool fromMe = false;
    bool sentDone = true;
    bool checked = true;
    QString media;
    QString member;
    QDateTime date = QDateTime(QDate(2026, 1, 31), QTime(9, 30));
    bool drawLike = false;
    int likeType = 0;
    int likeCount = 0;
    bool broadcast = false;
};

// A chat record with columns 0 chat, 1 name, 2 phone, 5 picture; the set takes ownership when
// added with PRData::addItem.
PRWhatsappItem *makeChat(const QString &chat, const QString &name, const QString &phone,
                         const QList<ChatMessage> &messages, int flags = 0,
                         const QString &picture = QString());

} // namespace testsupport
