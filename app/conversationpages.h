#pragma once

#include "host/datatypes.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct MsgSession;

// The conversation pages of a backup export: one page folder per conversation (a long one split
// into pages of a fixed size, linked to each other), one shared picture folder, and an index
// page listing every conversation with its page.
class ConversationPages
{
public:
    static constexpr int kPageSize = 10000;

    ConversationPages(const QList<MsgSession *> &sessions, const QMap<QString, QImage> &avatars);
    void setProgressCallback(ProgressCallback callback, void *context);

    // Writes DIR/html/<conversation>/Messages.html and DIR/index.html. 0 done, -1 not
    // writable, -2 stopped.
    int write(const QString &dir);
    // The index page's path once written.
    static QString indexName() { return QStringLiteral("index.html"); }

    // The folder name of a conversation: its name, else its participants, made safe for a path.
    static QString folderName(const MsgSession &session);

private:
    int writeConversation(const MsgSession &session, const QString &folder, const QString &pictures);
    bool writeIndex(const QString &dir, const QStringList &folders) const;

    const QList<MsgSession *> &m_sessions;
    QMap<QString, QImage> m_avatars;
    ProgressCallback m_callback = nullptr;
    void *m_context = nullptr;
};
