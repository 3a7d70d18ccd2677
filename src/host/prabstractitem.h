#pragma once

#include "pdexport_global.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One record of a record set: its cells as text, typed sort values and flags.
class PDEXPORT_EXPORT PRAbstractItem
{
public:
    enum Flag {
        Deleted = 1,
        Marked = 2,
        Locked = 8,
        PartlyMarked = 16
    };

    explicit PRAbstractItem(const QStringList &values = QStringList());
    virtual ~PRAbstractItem();
    PRAbstractItem(const PRAbstractItem &) = delete;
    PRAbstractItem &operator=(const PRAbstractItem &) = delete;

    bool flag(int flag) const { return (m_flags & flag) != 0; }
    void setFlags(int flags) { m_flags = flags; }
    int flags() const { return m_flags; }

    QString value(int column) const { return m_values.value(column); }
    void setValues(const QStringList &values) { m_values = values; }
    const QStringList &values() const { return m_values; }

    QVariant sortValue(int column) const;
    void setSortValue(int column, const QVariant &value);
    // The columns with a sort value, ascending; a kind may keep one past its cells.
    QList<int> sortColumns() const;

    virtual QString attachmentPath();
    void setAttachmentPath(const QString &path) { m_attachmentPath = path; }

private:
    int m_flags = 0;
    QStringList m_values;
    // In column order, in one block of exactly their size: a record has two or three, and a
    // set may hold a million records.
    QVector<QPair<int, QVariant>> m_sortValues;
    QString m_attachmentPath;
};
