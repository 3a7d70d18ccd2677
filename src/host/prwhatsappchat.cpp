/*
 * Deletes the messages handed over through addMessage together with the chat.
 */
#include "prwhatsappchat.h"

PRWhatsappChat::PRWhatsappChat() = default;

PRWhatsappChat::~PRWhatsappChat()
{
    qDeleteAll(m_messages);
}
