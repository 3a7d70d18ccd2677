#pragma once

#include "host/msgsession.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTextCodec>

// Builders for message sessions and a progress recorder, shared by the message writer tests.
namespace msgfixtures {

inline MsgHandle *addHandle(MsgSession &session, qint64 id, const QString &address,
                            const QString &name = QString())
{
    auto *handle = new MsgHandle;
    handle->id = id;
    handle->address = address;
    handle->displayName = name;
    session.handles.insert(id, handle);
    return handle;
}

// storedSeconds is the value as the message store keeps it (read as if counted from 1970).
inline MsgItem *addMessage(MsgSession &session, qint64 handleId, qint64 storedSeconds,
                           const QString &text, bool fromMe = false)
{
    auto *item = new MsgItem;
    item->handleId = handleId;
    item->date = QDateTime::fromSecsSinceEpoch(storedSeconds, Qt::UTC);
    item->text = text;
    item->isFromMe = fromMe ? 1 : 0;
    item->delivered = fromMe ? 1 : 0;
    session.messages.append(item);
    return item;
}

inline MsgAttachment *addAttachment(MsgItem *item, const QString &mimeType,
                                    const QString &localPath = QString(),
                                    const QByteArray &data = QByteArray(),
                                    const QString &previewPath = QString())
{
    auto *attachment = new MsgAttachment;
    attachment->mimeType = mimeType;
    attachment->localPath = localPath;
    attachment->data = data;
    attachment->previewPath = previewPath;
    item->attachments.append(attachment);
    return attachment;
}

// The file bytes of a text: the mark FF FE, then the text in UTF-16 little-endian order.
inline QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

struct Progress {
    QList<QPair<int, int>> calls;
    int stopAtCall = -1;  // the call (counted from 0) that asks to stop

    static bool record(void *context, int total, int current)
    {
        auto *self = static_cast<Progress *>(context);
        self->calls.append(qMakePair(total, current));
        return self->calls.size() - 1 == self->stopAtCall;
    }
};

} // namespace msgfixtures
