#pragma once

#include "prabstractitem.h"
#include "prwhatsappchat.h"

#include <memory>

// A chat record: columns 0 chat, 1 contact name, 2 phone, 5 picture path or address.
class PDEXPORT_EXPORT PRWhatsappItem : public PRAbstractItem
{
public:
    explicit PRWhatsappItem(const QStringList &values = QStringList());
    ~PRWhatsappItem() override;

    const PRWhatsappChat *detailContent() const { return &m_chat; }
    PRWhatsappChat *chat() { return &m_chat; }

private:
    PRWhatsappChat m_chat;
};
