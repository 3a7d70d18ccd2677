#pragma once

#include "host/datatypes.h"
#include "host/progress.h"
#include "host/notepiece.h"
#include "host/prnoteitem.h"

#include <QString>
#include <QStringList>

#include <functional>

class CIDataExporter;
class PRAbstractItem;
class PRData;

// Base of the translators for record sets other than chats (notes, calendar, bookmarks, record
// tables): holds the set and the progress callback, and renders a note body of text and image
// pieces as plain text or as an HTML cell, storing the pictures beside the document.
class PDEXPORT_EXPORT CNoteTranslate
{
public:
    explicit CNoteTranslate(PRData *data);
    virtual ~CNoteTranslate();

    virtual QString tableStyle() const;
    virtual bool translate(CIDataExporter *target, const QString &title, int itemCount,
                           bool allItems);

    void setProgressCallback(ProgressCallback callback, void *context);
    // The callback's latest report and answer: whether and where the export was stopped.
    const HostProgress &progress() const { return m_progress; }

    // The column of a note record that holds its body.
    static const int NOTE_BODY_COLUMN = 4;

protected:
    void exportNote(CIDataExporter *target, PRNoteItem *note, QStringList &out, bool plain);
    QString buildAttachSuffix(NotePiece *piece);

    // Whether a record passes the export filter: every record, or only marked ones.
    static bool isWanted(const PRAbstractItem *item, bool allItems);
    // Calls the callback when one is set and keeps its answer; true asks to stop.
    bool reportProgress(int total, int current);
    // Whether this column is the body of a locked note, which shows lockedText() instead.
    bool isLockedBody(const PRAbstractItem *item, int column) const;
    static QString lockedText();
    // The note whose body stands in this column, when it has pieces to render; else null.
    PRNoteItem *noteBody(PRAbstractItem *item, int column) const;
    // What writing one record gave: written (it counts toward the item count), skipped, or a
    // failed write.
    enum class RecordResult { Written, Skipped, Failed };
    // Walks the records the export wants, at most itemCount written, reporting
    // (progressTotal, written) before each; false when the callback asked to stop or a write
    // failed. Records that `accepts` turns down are passed over before anything else.
    bool walkRecords(int progressTotal, int itemCount, bool allItems,
                     const std::function<RecordResult(int row, PRAbstractItem *record)> &write,
                     const std::function<bool(PRAbstractItem *record)> &accepts = nullptr);
    // Copies a record's attached file (when it exists) into the folder of its record kind.
    void exportAttachedFile(CIDataExporter *target, PRAbstractItem *item) const;

    PRData *m_data = nullptr;
    HostProgress m_progress;
    // Whether walkRecords reads each run of records' cells into the cache before writing them;
    // a format that reads its cells in record order gains nothing from it.
    bool m_preloadCells = true;
};
