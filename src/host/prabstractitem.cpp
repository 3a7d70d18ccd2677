/*
 * Keeps a record's cells and attachment path; derived records may override attachmentPath.
 */
#include "prabstractitem.h"

PRAbstractItem::PRAbstractItem(const QStringList &values)
    : m_values(values)
{
}

PRAbstractItem::~PRAbstractItem() = default;

QString PRAbstractItem::attachmentPath()
{
    return m_attachmentPath;
}
