/*
 * Frees its handles and messages with itself, so copying is disabled: two copies would delete the
 * same pointers twice.
 */
#pragma once

#include "msghandle.h"
#include "msgitem.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtAlgorithms>

// One conversation; it owns its handles and messages.
struct MsgSession
{
    MsgSession() = default;
    ~MsgSession()
    {
        qDeleteAll(handles);
        qDeleteAll(messages);
    }
    MsgSession(const MsgSession &) = delete;
    MsgSession &operator=(const MsgSession &) = delete;

    QString name;
    // Keyed by the number a message carries in handleId.
    QMap<qint64, MsgHandle *> handles;
    QList<MsgItem *> messages;
};
