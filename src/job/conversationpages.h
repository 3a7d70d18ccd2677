#pragma once

#include "host/datatypes.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct MsgSession;
class PRData;

// The conversation pages of a backup export: one page folder per conversation and per chat (a
// long one split into pages of a fixed size, linked to each other), one shared picture folder
// for the conversations, and an index page listing every conversation and chat with its page.
class ConversationPages
{
public:
    static constexpr int kPageSize = 10000;

    ConversationPages(const QList<MsgSession *> &sessions, const QMap<QString, QImage> &avatars);
    void setProgressCallback(ProgressCallback callback, void *context);
    // Conversations or chats written at once, each in folders of its own; 1 by default. The
    // callback is then called from those threads.
    void setJobs(int jobs);

    // Writes DIR/html/<conversation>/Messages.html. 0 done, -1 not writable, -2 stopped.
    int write(const QString &dir);
    // Writes DIR/html/<chat>/<owner>'s <chat>.html through the chat page export, one chat at a
    // time; the pages of a long chat are DIR/html/<chat>, page N/, linked to the index that
    // writeIndex writes into INDEXDIR. The same codes.
    int writeChats(const PRData &chats, const QString &dir, const QString &owner, const QString &indexDir);
    // Writes DIR/index.html with a row for each conversation and chat written before.
    bool writeIndex(const QString &dir) const;
    static QString indexName() { return QStringLiteral("index.html"); }
    // Takes the rows of pages another writer wrote, for one index of both.
    void adoptRows(const ConversationPages &other);
    // The pages were written under from and now stand under to.
    void moveRows(const QString &from, const QString &to);

    // The folder name of a conversation: its name, else its participants, made safe for a path.
    static QString folderName(const MsgSession &session);

    // One row of the index; the page is its absolute path.
    struct Row {
        QString page;
        QString name;
        QString participants;
        int count = 0;
        QString first;
        QString last;
    };

private:
    // Runs write(i) for each item, one after another or, the first `alone` so, the rest side
    // by side; the callback after each. The first status not 0 in the items' order, -2 stopped.
    int forEach(int total, int alone, const std::function<int(int)> &write);
    int writeConversation(const MsgSession &session, const QString &folder, const QString &pictures);
    int writeChat(const PRData &chats, int index, const QString &folder, const QString &html, const QString &owner,
                  const QString &indexDir, Row &row) const;

    const QList<MsgSession *> &m_sessions;
    QMap<QString, QImage> m_avatars;
    ProgressCallback m_callback = nullptr;
    void *m_context = nullptr;
    int m_jobs = 1;
    QList<Row> m_conversationRows;
    QList<Row> m_chatRows;
};
