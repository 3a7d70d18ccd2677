#include "ctabletranslate.h"

#include "text/htmltext.h"
#include "output/chtmlexporter.h"
#include "recordcells.h"
#include "text/stylesheet.h"
#include "text/textappender.h"

#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "host/utils.h"

#include <QCoreApplication>

// The ids and class names here must match the markup in translate. The first rule colours every p
// directly, so the red a deleted row passes down does not reach a note's paragraphs; the last rule
// is there to colour them.
static const StyleSheet::Rule PAGE_STYLE[] = {
    {"html, div, body, p, form, img, h1, input", "margin:0 auto; padding:0; font:12px/160% Arial, Helvetica, sans-serif; color:#575757;"},
    {"img, input", "border:none;"},
    {"h1", "color:#fefefe; font-size:32px; font-weight:bold; margin-left:16px; padding-top:5px;"},
    {"#wrap", "margin:0 auto; width:80%; background-color:#FFF; padding:4px; border:1px solid #cacaca;"},
    {"#top", "background: #7f8ea3;"},
    {".main table", "margin:0 auto; font-size:14px; width:100%;"},
    {".main table tr td", "background-color:#fff; border-collapse:collapse; height:38px; line-height:150%; text-align:left; border:1px solid #f8f8f8; padding:6px;"},
    {".main table tr.grey td", "background-color:#f8f8f8;"},
    {".main table tr.dark td", "background-color:#e5e4e4; color:#353535; font-weight:bold; border:1px solid #dadada; text-align:center;"},
    {".rd", "color:#e61010;"},
    {".main table tr td p", "font-size:14px;"},
    {".main table tr.rd td p", "font-size:14px; color:#e61010;"},
};

// The same constants go to exportFlagImage and into the row's image link, which keeps the two in
// step.
static const QString LOCKED_IMG = QStringLiteral("crypted.png");
static const QString LOCKED_DELETED_IMG = QStringLiteral("crypteddeleted.png");
// The columns but the last share this much of the table's width.
static const int SIZED_WIDTH = 90;

CTableTranslate::CTableTranslate(PRData *data)
    : CNoteTranslate(data)
{
    // Rows are written as they are walked, their cells read once in record order: a read of
    // them ahead only costs a second pass over memory the processor already fetches ahead.
    m_preloadCells = false;
}

QString CTableTranslate::tableStyle() const
{
    return StyleSheet::build(PAGE_STYLE);
}

bool CTableTranslate::translate(CIDataExporter *target, const QString &title, int itemCount,
                                bool allItems)
{
    const int columns = m_data->dataColumn();
    // A set without columns gets a header row without cells.
    const int width = columns > 0 ? SIZED_WIDTH / columns : 0;
    const QString lockedText = QCoreApplication::translate("DataExport", "Locked");

    QString header = QStringLiteral(
        "<table id=\"wrap\" cellspacing=0 cellpadding=0><tr><td><div id=\"top\"><h1>%1</h1></div>"
        "<div class=\"main\"><table border=0 cellspacing=0 cellpadding=0>")
                         .arg(Utils::htmlEncode(title));
    header += QStringLiteral("<tr class=\"dark\">");
    for (int column = 0; column < columns; ++column) {
        const QString name = Utils::htmlEncode(m_data->columnName(column));
        header += column < columns - 1
            ? QStringLiteral("<td width=\"%1%\">%2&nbsp;</td>").arg(QString::number(width), name)
            : QStringLiteral("<td>%1&nbsp;</td>").arg(name);
    }
    header += QStringLiteral("</tr>");
    if (!target->exportData(header))
        return false;

    const int total = m_data->count(allItems ? PRData::AllRecords : PRData::MarkedRecords);
    if (total == 0)
        return true;

    const bool notes = m_data->dataType() == PRData::Notes;
    int written = 0;
    bool deletedCopied = false;
    bool lockedCopied = false;
    bool lockedDeletedCopied = false;
    // One row's text, its room kept from row to row.
    QString html;
    html.reserve(1024);
    const bool walked = walkRecords(total, itemCount, allItems, [&](int, PRAbstractItem *record) {
        const bool deleted = record->flag(PRAbstractItem::Deleted);
        const bool locked = record->flag(PRAbstractItem::Locked);
        if (deleted && !deletedCopied) {
            CHtmlExporter::exportDeleteFlagImage(target);
            deletedCopied = true;
        }
        if (locked) {
            if (deleted && !lockedDeletedCopied) {
                CHtmlExporter::exportFlagImage(target, LOCKED_DELETED_IMG, LOCKED_DELETED_IMG);
                lockedDeletedCopied = true;
            } else if (!lockedCopied) {
                CHtmlExporter::exportFlagImage(target, LOCKED_IMG, LOCKED_IMG);
                lockedCopied = true;
            }
        }

        // A note's body pieces are made first: making them stores its pictures.
        const bool body = notes && columns > NOTE_BODY_COLUMN && dynamic_cast<PRNoteItem *>(record);
        PRNoteItem *const note = body && !locked && !(deleted && NOTE_BODY_COLUMN == 0)
            ? noteBody(record, NOTE_BODY_COLUMN)
            : nullptr;
        QStringList pieces;
        if (note)
            exportNote(target, note, pieces, false);

        html.resize(0);
        {
            TextAppender row(html);
            // Row colours alternate over the written rows only.
            if (written % 2 == 0) {
                if (deleted)
                    row << "<tr class=\"rd\">";
                else
                    row << "<tr>";
            } else {
                if (deleted)
                    row << "<tr class=\"grey rd\">";
                else
                    row << "<tr class=\"grey\">";
            }
            for (int column = 0; column < columns; ++column) {
                if (deleted && column == 0) {
                    row << "<td><img src='image/";
                    row << CHtmlExporter::DELETE_FLAG_IMG;
                    row << "'>";
                    row.escaped<Dialects::htmlText>(RecordCells::cell(record, column));
                    row << "&nbsp;</td>";
                } else if (body && locked && column == NOTE_BODY_COLUMN) {
                    row << "<td><img src='image/";
                    row << (deleted ? LOCKED_DELETED_IMG : LOCKED_IMG);
                    row << "'>&nbsp;";
                    row << lockedText;
                    row << "&nbsp;</td>";
                } else if (note && column == NOTE_BODY_COLUMN) {
                    for (const QString &piece : qAsConst(pieces))
                        row << piece;
                } else if (body && column == NOTE_BODY_COLUMN) {
                    // A note's paragraphs keep their lines.
                    row << "<td>";
                    row.escaped<Dialects::htmlLines>(RecordCells::cell(record, column));
                    row << "&nbsp;</td>";
                } else {
                    row << "<td>";
                    row.escaped<Dialects::htmlText>(RecordCells::cell(record, column));
                    row << "&nbsp;</td>";
                }
            }
            row << "</tr>";
        }
        if (!target->exportData(html))
            return RecordResult::Failed;
        exportAttachedFile(target, record);
        ++written;
        return RecordResult::Written;
    });
    if (!walked)
        return false;

    if (!target->exportData(QStringLiteral("</table></div></td></tr></table>")))
        return false;
    reportProgress(total, itemCount);
    return true;
}
