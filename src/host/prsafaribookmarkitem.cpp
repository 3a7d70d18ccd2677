/*
 * Passes the cells to the base record and keeps the group beside them.
 */
#include "prsafaribookmarkitem.h"

PRSafariBookmarkItem::PRSafariBookmarkItem(const QStringList &values, const QString &group)
    : PRAbstractItem(values)
    , m_group(group)
{
}

PRSafariBookmarkItem::~PRSafariBookmarkItem() = default;
