#pragma once

#include "host/ioscontact.h"
#include "host/msgsession.h"
#include "host/prdata.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <random>
#include <vector>

// Deterministic input for the benchmark: the same seed gives the same records on every run.
class BenchGenerator
{
public:
    explicit BenchGenerator(quint32 seed = 20261222);

    // Contacts with a realistic spread of members, a tenth of them with non-ASCII names.
    void makeContacts(int count, std::vector<std::unique_ptr<IosContact>> &owned,
                      QList<const IosContact *> &list, QMap<QString, qint64> &groups);
    // count messages over sessions of about 100 messages each.
    void makeSessions(int count, std::vector<std::unique_ptr<MsgSession>> &owned,
                      QList<const MsgSession *> &list);
    // Record sets of count records (for chats: count messages, about 100 a chat), all marked.
    std::unique_ptr<PRData> makeNotes(int count);
    std::unique_ptr<PRData> makeCalendar(int count);
    std::unique_ptr<PRData> makeBookmarks(int count);
    std::unique_ptr<PRData> makeTable(int count);
    std::unique_ptr<PRData> makeChats(int count);
    // Message-like text with one emoji in every ten characters.
    QString makeEmojiText(int characters);

private:
    QString pick(const QStringList &words);
    QString sentence(int words);
    int number(int low, int high);

    std::mt19937 m_random;
};
