/*
 * Passes the cells to the base record; the chat starts empty.
 */
#include "prwhatsappitem.h"

PRWhatsappItem::PRWhatsappItem(const QStringList &values)
    : PRAbstractItem(values)
{
}

PRWhatsappItem::~PRWhatsappItem() = default;
