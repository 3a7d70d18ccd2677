/*
 * Turns plain ChatMessage values into a PRWhatsappItem with its messages, copying field by field,
 * so a test need state only what differs from the defaults.
 */
#include "chatfixtures.h"

namespace testsupport {

PRWhatsappItem *makeChat(const QString &chat, const QString &name, const QString &phone,
                         const QList<ChatMessage> &messages, int flags, const QString &picture)
{
    // The position in this list is the column: the two empty strings fill columns 3 and 4, so that
    // picture lands in column 5.
    auto *item = new PRWhatsappItem({chat, name, phone, QString(), QString(), picture});
    item->setFlags(flags);
    for (const ChatMessage &m : messages) {
        auto *msg = new PRWhatsappMsg;
        msg->setContent(m.content);
        msg->setType(m.type);
        msg->setFromMe(m.fromMe);
        msg->setSentDone(m.sentDone);
        msg->setChecked(m.checked);
        msg->setMedia(m.media);
        msg->setMember(m.member);
        msg->setMsgDate(m.date);
        msg->setDrawLike(m.drawLike);
        msg->setLikeType(m.likeType);
        msg->setLikeCount(m.likeCount);
        msg->setBroadcast(m.broadcast);
        item->chat()->addMessage(msg);
    }
    return item;
}

} // namespace testsupport
