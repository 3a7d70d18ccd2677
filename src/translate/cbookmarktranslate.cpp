#include "cbookmarktranslate.h"

#include "text/htmltext.h"
#include "recordcells.h"
#include "output/chtmlexporter.h"
#include "text/stylesheet.h"
#include "text/textappender.h"

#include "host/prdata.h"
#include "host/prsafaribookmarkitem.h"
#include "host/utils.h"

#include <QCoreApplication>
#include <QMap>

#include <typeinfo>

static const StyleSheet::Rule PAGE_STYLE[] = {
    {"html, div, body, p, form, img, h1, h2, h3, input", "margin:0 auto; padding:0; font:12px/160% Arial, Helvetica, sans-serif; color:#575757;"},
    {"img, input", "border:none;"},
    {"h1", "color:#fefefe; font-size:32px; font-weight:bold; margin-left:16px; padding-top:5px;"},
    {"#wrap", "width:900px; background-color:#FFF; padding:4px; border:1px solid #cacaca;"},
    {"#top", "background:#7f8ea3;"},
    {".main table", "margin:0 auto; font-size:14px; width:100%;"},
    {".main table tr td", "background-color:#fff; border-collapse:collapse; height:38px; line-height:150%; padding-left:14px;"},
    {".main table tr.grey td", "background-color:#f8f8f8;"},
    {".main table tr.dark td", "background-color:#e5e4e4; color:#353535; font-weight:bold;"},
    {".ad:link", "color:#e61010;"},
};

// The group names the host gives the two special groups.
static const QString READING_LIST = QStringLiteral("Reading List");
static const QString HISTORY = QStringLiteral("History");

CBookmarkTranslate::CBookmarkTranslate(PRData *data)
    : CNoteTranslate(data)
{
    // The grouping walk reads no cells; the rows fetch theirs ahead as they are written.
    m_preloadCells = false;
}

QString CBookmarkTranslate::tableStyle() const
{
    return StyleSheet::build(PAGE_STYLE, QStringLiteral(" "));
}

// Appends a bookmark's row; the texts are encoded straight into it.
static void appendBookmarkRow(QString &rows, const PRAbstractItem *item, bool grey)
{
    const QString &title = RecordCells::cell(item, 0);
    const QString &address = RecordCells::cell(item, 1);
    const QString &label = RecordCells::cell(item, 2);
    const bool deleted = item->flag(PRAbstractItem::Deleted);
    TextAppender row(rows);
    if (grey)
        row << "<tr class=\"grey\"><td>";
    else
        row << "<tr><td>";
    // Without a label there is nothing for the separator to follow.
    if (!label.isEmpty()) {
        row.escaped<Dialects::htmlText>(label);
        row << ": ";
    }
    if (deleted) {
        row << "<img src='image/";
        row << CHtmlExporter::DELETE_FLAG_IMG;
        row << "'>";
    }
    row << "<a href='";
    row.escaped<Dialects::htmlAttribute>(address);
    if (deleted)
        row << "' class='ad'>";
    else
        row << "'>";
    row.escaped<Dialects::htmlText>(title);
    row << "</a></td></tr>";
}

// The exact type is checked first: a full dynamic_cast per record costs more.
static const PRSafariBookmarkItem *asBookmark(const PRAbstractItem *record)
{
    return typeid(*record) == typeid(PRSafariBookmarkItem)
        ? static_cast<const PRSafariBookmarkItem *>(record)
        : dynamic_cast<const PRSafariBookmarkItem *>(record);
}

// Whether a record's row is written as soon as the walk meets it: an ungrouped bookmark.
static bool writtenAtOnce(const PRAbstractItem *record)
{
    const PRSafariBookmarkItem *bookmark = asBookmark(record);
    return bookmark && bookmark->bookmarkGroup().isEmpty();
}

bool CBookmarkTranslate::translate(CIDataExporter *target, const QString &title, int itemCount,
                                   bool allItems)
{
    if (!target->exportData(
            QStringLiteral("<div id=\"wrap\"><div id=\"top\"><h1>%1</h1></div><div class=\"main\">"
                           "<table border=0 cellspacing=0 cellpadding=0>")
                .arg(Utils::htmlEncode(title))))
        return false;
    const int total = m_data->count(allItems ? PRData::AllRecords : PRData::MarkedRecords);
    if (total == 0)
        return true;

    // Rows go out a block at a time, so the page is never held whole in memory.
    const int blockSize = 1 << 16;
    QString rows;
    // Room for a block and the longest row likely to overrun it.
    rows.reserve(blockSize + 4096);
    const auto writeRow = [&](const PRAbstractItem *record, bool grey) {
        appendBookmarkRow(rows, record, grey);
        if (rows.size() < blockSize)
            return true;
        const bool written = target->exportData(rows);
        rows.resize(0);
        return written;
    };

    bool deleteImageCopied = false;
    // The ungrouped bookmarks come first, so they are written as they are met, while their
    // record is at hand; the others wait for their group.
    int ungrouped = 0;
    QMap<QString, QList<PRAbstractItem *>> groups;
    const bool walked = walkRecords(total, itemCount, allItems, [&](int row, PRAbstractItem *record) {
        RecordCells::prefetch(m_data, row, writtenAtOnce);
        auto *bookmark = const_cast<PRSafariBookmarkItem *>(asBookmark(record));
        if (!bookmark)
            return RecordResult::Skipped;
        if (bookmark->flag(PRAbstractItem::Deleted) && !deleteImageCopied) {
            CHtmlExporter::exportDeleteFlagImage(target);
            deleteImageCopied = true;
        }
        const QString group = bookmark->bookmarkGroup();
        if (!group.isEmpty())
            groups[group].append(bookmark);
        else if (!writeRow(bookmark, ungrouped++ % 2 != 0))
            return RecordResult::Failed;
        return RecordResult::Written;
    });
    if (!walked)
        return false;

    QStringList order = groups.keys();   // QMap keys: case-sensitive ascending
    order.removeAll(READING_LIST);
    order.removeAll(HISTORY);
    order.prepend(READING_LIST);
    order.append(HISTORY);

    for (const QString &name : qAsConst(order)) {
        const QList<PRAbstractItem *> records = groups.value(name);
        if (records.isEmpty())
            continue;
        const QString shown = name == READING_LIST
            ? QCoreApplication::translate("DataExport", "Reading List")
            : name == HISTORY ? QCoreApplication::translate("DataExport", "History") : name;
        rows += QLatin1String("<tr class=\"dark\"><td>");
        HtmlText::appendEncoded(rows, shown);
        rows += QLatin1String("&nbsp;</td></tr>");
        for (int i = 0; i < records.size(); ++i) {
            RecordCells::prefetch(records, i);
            if (!writeRow(records.at(i), i % 2 != 0))
                return false;
        }
    }
    if (!target->exportData(rows) || !target->exportData(QStringLiteral("</table></div></div>")))
        return false;
    reportProgress(total, itemCount);
    return true;
}
