/*
 * Deletes the pieces handed over through addNotePiece together with the record.
 */
#include "prnoteitem.h"

PRNoteItem::PRNoteItem(const QStringList &values)
    : PRAbstractItem(values)
{
}

PRNoteItem::~PRNoteItem()
{
    qDeleteAll(m_pieces);
}
