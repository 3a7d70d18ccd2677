#pragma once

#include "notepiece.h"
#include "prabstractitem.h"

#include <QList>

// A note record; column 4 is its body. The record owns its pieces.
class PDEXPORT_EXPORT PRNoteItem : public PRAbstractItem
{
public:
    explicit PRNoteItem(const QStringList &values = QStringList());
    ~PRNoteItem() override;

    const QList<NotePiece *> &notePieces() const { return m_pieces; }
    void addNotePiece(NotePiece *piece) { m_pieces.append(piece); }

private:
    QList<NotePiece *> m_pieces;
};
