#pragma once

#include "prwhatsappmsg.h"

#include <QList>

// The messages of one chat, in display order; the chat owns them.
class PDEXPORT_EXPORT PRWhatsappChat
{
public:
    PRWhatsappChat();
    ~PRWhatsappChat();
    PRWhatsappChat(const PRWhatsappChat &) = delete;
    PRWhatsappChat &operator=(const PRWhatsappChat &) = delete;

    const QList<PRWhatsappMsg *> &messages() const { return m_messages; }
    void addMessage(PRWhatsappMsg *message) { m_messages.append(message); }

private:
    QList<PRWhatsappMsg *> m_messages;
};
