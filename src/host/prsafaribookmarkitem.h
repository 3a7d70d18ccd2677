/*
 * Adds a group name to a bookmark record. It is held outside the cells, so replacing those with
 * setValues leaves it unchanged.
 */
#pragma once

#include "prabstractitem.h"

class PDEXPORT_EXPORT PRSafariBookmarkItem : public PRAbstractItem
{
public:
    explicit PRSafariBookmarkItem(const QStringList &values = QStringList(),
                                  const QString &group = QString());
    ~PRSafariBookmarkItem() override;

    QString bookmarkGroup() const { return m_group; }
    void setBookmarkGroup(const QString &group) { m_group = group; }

private:
    QString m_group;
};
