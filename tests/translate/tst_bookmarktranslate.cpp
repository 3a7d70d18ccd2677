// Bookmark pages: group order, heading rows, row colours, deleted marks and escaping.

#include "output/chtmlexporter.h"
#include "support/memorytarget.h"
#include "support/testsupport.h"
#include "translate/cbookmarktranslate.h"

#include "host/prdata.h"
#include "host/prsafaribookmarkitem.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::MemoryTarget;
using Calls = QList<QPair<int, int>>;

namespace {

// The cells are in the order title, address, label. The group is not a cell but a separate
// argument, and an empty one puts the bookmark among the ungrouped rows.
PRSafariBookmarkItem *bookmark(const QString &title, const QString &address, const QString &label,
                               const QString &group, int flags = 0)
{
    auto *item = new PRSafariBookmarkItem({title, address, label}, group);
    item->setFlags(flags);
    return item;
}

// Progress callback that notes each call in the list passed as its context. Returning false lets
// the translation go on.
bool record(void *context, int total, int current)
{
    auto *calls = static_cast<Calls *>(context);
    calls->append(qMakePair(total, current));
    return false;
}

// Returns true at the first call, which asks the translator to stop. It ignores the context, so a
// null one will do.
bool stopAtOnce(void *, int, int)
{
    return true;
}

// Expected start of every page titled Me's Bookmarks. The apostrophe is bare because the title
// stands in running text, not in an attribute.
const QString PAGE_TOP = QStringLiteral(
    "<div id=\"wrap\"><div id=\"top\"><h1>Me's Bookmarks</h1></div><div class=\"main\">"
    "<table border=0 cellspacing=0 cellpadding=0>");

} // namespace

class TestBookmarkTranslate : public QObject
{
    Q_OBJECT

private slots:
    void styleSheet();
    void groupsAndRows();
    void shortRecords_data();
    void shortRecords();
    void nothingToWrite();
    void stopBeforeRows();
    void rowsOverManyBlocks();
    void wholePage();
};

void TestBookmarkTranslate::styleSheet()
{
    // No records are needed, as the style does not depend on them.
    PRData data(PRData::Bookmarks);
    QCOMPARE(CBookmarkTranslate(&data).tableStyle().toUtf8(),
             testsupport::readAll(testsupport::dataPath(QStringLiteral("translate/bookmark-style.html"))));
}

void TestBookmarkTranslate::groupsAndRows()
{
    // The records are added in a mixed order so that the order on the page can only come from the
    // translator.
    PRData data(PRData::Bookmarks, {QStringLiteral("Title"), QStringLiteral("Address"),
                                    QStringLiteral("Label")});
    data.addItem(bookmark(QStringLiteral("Example"), QStringLiteral("http://example.org/"),
                          QStringLiteral("Link"), QString()));
    // Deleted and without a label, with markup in the title and apostrophes in the address. Its
    // row has to start with the mark, leave out the separator, and encode title and address by
    // different rules.
    data.addItem(bookmark(QStringLiteral("<script>alert(1)</script>"),
                          QStringLiteral("http://x.org/?a=1&b='2'"), QString(),
                          QStringLiteral("Zeta"), PRAbstractItem::Deleted));
    data.addItem(bookmark(QStringLiteral("Read me"), QStringLiteral("http://r.org/"),
                          QStringLiteral("Saved"), QStringLiteral("Reading List")));
    // Not a bookmark item, so it gets no row, though it is one of the nine records in the total
    // passed below.
    data.addItem(new PRAbstractItem({QStringLiteral("not a bookmark")}));
    data.addItem(bookmark(QStringLiteral("Alpha page"), QStringLiteral("http://a.org/"),
                          QStringLiteral("A"), QStringLiteral("Alpha")));
    data.addItem(bookmark(QStringLiteral("Visited"), QStringLiteral("http://v.org/"),
                          QStringLiteral("Today"), QStringLiteral("History")));
    // Differs from the group before it only in case and must stay a group of its own.
    data.addItem(bookmark(QStringLiteral("lower"), QStringLiteral("http://h.org/"), QString(),
                          QStringLiteral("history")));
    // Second of the three ungrouped records, although it was added after several grouped ones. It
    // is the second deleted record as well, so the image must not be copied again.
    data.addItem(bookmark(QStringLiteral("Second"), QStringLiteral("http://e2.org/"),
                          QStringLiteral("<i>Link</i>"), QString(), PRAbstractItem::Deleted));
    data.addItem(bookmark(QStringLiteral("Third"), QStringLiteral("http://e3.org/"),
                          QStringLiteral("L"), QString()));

    MemoryTarget target(QStringLiteral("Bookmarks"));
    // Nine records give nine calls, each with the number of bookmarks counted so far, and a tenth
    // reports the full total. The repeated 3 comes right after the plain record, the fourth one
    // added, so the calls follow the order of adding and not that of the page.
    Calls calls;
    CBookmarkTranslate translator(&data);
    translator.setProgressCallback(record, &calls);
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Bookmarks"), 9, true));

    // Ungrouped rows come first without a heading, then Reading List ahead of the alphabet, then
    // Alpha, Zeta and history in code unit order, where capitals precede small letters, and
    // History last. Grey falls on every second row and starts afresh in each group: Third is
    // plain, and so is Read me after the heading.
    const QString rows = QStringLiteral(
        "<tr><td>Link: <a href='http://example.org/'>Example</a></td></tr>"
        "<tr class=\"grey\"><td>&lt;i&gt;Link&lt;/i&gt;: <img src='image/deleted.png'>"
        "<a href='http://e2.org/' class='ad'>Second</a></td></tr>"
        "<tr><td>L: <a href='http://e3.org/'>Third</a></td></tr>"
        "<tr class=\"dark\"><td>Reading List&nbsp;</td></tr>"
        "<tr><td>Saved: <a href='http://r.org/'>Read me</a></td></tr>"
        "<tr class=\"dark\"><td>Alpha&nbsp;</td></tr>"
        "<tr><td>A: <a href='http://a.org/'>Alpha page</a></td></tr>"
        "<tr class=\"dark\"><td>Zeta&nbsp;</td></tr>"
        "<tr><td><img src='image/deleted.png'><a href='http://x.org/?a=1&amp;b=&#39;2&#39;' "
        "class='ad'>&lt;script&gt;alert(1)&lt;/script&gt;</a></td></tr>"
        "<tr class=\"dark\"><td>history&nbsp;</td></tr>"
        "<tr><td><a href='http://h.org/'>lower</a></td></tr>"
        "<tr class=\"dark\"><td>History&nbsp;</td></tr>"
        "<tr><td>Today: <a href='http://v.org/'>Visited</a></td></tr>");
    // Three writes in all: the top, the rows together, and the closing tags. A page this small
    // does not split its rows.
    QCOMPARE(target.writes, (QStringList{PAGE_TOP, rows, QStringLiteral("</table></div></div>")}));
    QVERIFY(!target.text.contains(QLatin1String("<script>")));

    // Only the first deleted bookmark copies the mark.
    QCOMPARE(target.copies.size(), 1);
    QCOMPARE(target.copies.first().second, QStringLiteral("deleted.png"));
    // The plain record costs a progress call but no count.
    QCOMPARE(calls, (Calls{{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 3}, {9, 4}, {9, 5}, {9, 6},
                           {9, 7}, {9, 9}}));
}

void TestBookmarkTranslate::shortRecords_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("row");

    // The missing address leaves an empty href, but the link itself is still written.
    QTest::newRow("title only") << QStringList{"T"} << 0
                                << "<tr><td><a href=''>T</a></td></tr>";
    QTest::newRow("no label, deleted") << QStringList{"T", "http://u.org/"}
                                       << int(PRAbstractItem::Deleted)
                                       << "<tr><td><img src='image/deleted.png'>"
                                          "<a href='http://u.org/' class='ad'>T</a></td></tr>";
    // No label: no separator before the link.
    QTest::newRow("nothing") << QStringList() << 0 << "<tr><td><a href=''></a></td></tr>";
    // A label that is present but empty is treated like a missing one, so no colon appears.
    QTest::newRow("empty label") << QStringList{"T", "http://u.org/", ""} << 0
                                 << "<tr><td><a href='http://u.org/'>T</a></td></tr>";
}

// Cells past a record's last value are empty.
void TestBookmarkTranslate::shortRecords()
{
    QFETCH(QStringList, values);
    QFETCH(int, flags);
    QFETCH(QString, row);
    PRData data(PRData::Bookmarks);
    auto *item = new PRSafariBookmarkItem(values, QString());
    item->setFlags(flags);
    data.addItem(item);
    MemoryTarget target(QStringLiteral("Bookmarks"));
    QVERIFY(CBookmarkTranslate(&data).translate(&target, QStringLiteral("Me's Bookmarks"), 1, true));
    // value(1) is the second write, the rows. If there were none it would give an empty string, so
    // the comparison fails without reading past the list.
    QCOMPARE(target.writes.value(1), row);
}

// With false as the last argument the page is opened and nothing more: no rows, no closing tags
// and no progress call, yet the result is still true.
void TestBookmarkTranslate::nothingToWrite()
{
    PRData data(PRData::Bookmarks);
    data.addItem(bookmark(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()));
    MemoryTarget target(QStringLiteral("Bookmarks"));
    Calls calls;
    CBookmarkTranslate translator(&data);
    translator.setProgressCallback(record, &calls);
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Bookmarks"), 1, false));
    QCOMPARE(target.writes, QStringList{PAGE_TOP});
    QVERIFY(calls.isEmpty());
}

// The callback stops the work at its first call. That comes after the top has been written but
// before any row, so the top is all there is, and translate() returns false.
void TestBookmarkTranslate::stopBeforeRows()
{
    PRData data(PRData::Bookmarks);
    data.addItem(bookmark(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()));
    MemoryTarget target(QStringLiteral("Bookmarks"));
    CBookmarkTranslate translator(&data);
    translator.setProgressCallback(stopAtOnce, nullptr);
    QVERIFY(!translator.translate(&target, QStringLiteral("Me's Bookmarks"), 1, true));
    QCOMPARE(target.writes, QStringList{PAGE_TOP});
}

// Enough rows that both the ungrouped ones and a group fill more than one block of the page.
void TestBookmarkTranslate::rowsOverManyBlocks()
{
    // Even records are ungrouped and odd ones go to group G, which gives 2000 rows on each side of
    // the one heading.
    const int count = 4000;
    PRData data(PRData::Bookmarks);
    for (int i = 0; i < count; ++i)
        data.addItem(bookmark(QStringLiteral("T%1").arg(i), QStringLiteral("u%1").arg(i),
                              QStringLiteral("L"), i % 2 ? QStringLiteral("G") : QString()));
    MemoryTarget target(QStringLiteral("Bookmarks"));
    QVERIFY(CBookmarkTranslate(&data).translate(&target, QStringLiteral("Me's Bookmarks"), count,
                                                true));

    QString rows;
    // Builds the expected row for one record. A single arg() call fills both %1 in the pattern,
    // since they carry the same number.
    const auto addRow = [&](int record, bool grey) {
        rows += grey ? QStringLiteral("<tr class=\"grey\"><td>") : QStringLiteral("<tr><td>");
        rows += QStringLiteral("L: <a href='u%1'>T%1</a></td></tr>").arg(record);
    };
    // Records 0, 4, 8 are plain and 2, 6, 10 grey.
    for (int i = 0; i < count; i += 2)
        addRow(i, i % 4 != 0);
    rows += QStringLiteral("<tr class=\"dark\"><td>G&nbsp;</td></tr>");
    // The colours start again after the heading: record 1 is plain, 3 is grey, 5 is plain.
    for (int i = 1; i < count; i += 2)
        addRow(i, i % 4 != 1);
    // The joined text is compared because where the rows are split between writes is not fixed
    // here.
    QCOMPARE(target.text, PAGE_TOP + rows + QStringLiteral("</table></div></div>"));
    // The top and the closing tags account for two writes, so more than four means that the rows
    // took at least three.
    QVERIFY(target.writes.size() > 4);
}

// Runs the translator with the real exporter instead of the memory target, so the page passes
// through files, style and image copy before it is compared with the stored one.
void TestBookmarkTranslate::wholePage()
{
    PRData data(PRData::Bookmarks);
    data.addItem(bookmark(QStringLiteral("News"), QStringLiteral("https://news.example/"),
                          QStringLiteral("Daily"), QString()));
    data.addItem(bookmark(QStringLiteral("Old"), QStringLiteral("https://old.example/"),
                          QString(), QStringLiteral("Work"), PRAbstractItem::Deleted));
    QTemporaryDir dir;
    CHtmlExporter target;
    CBookmarkTranslate translator(&data);
    // The style sheet comes from the translator but is written by the exporter, so it is handed
    // over before the exporter is started.
    target.setStyle(translator.tableStyle());
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Bookmarks")));
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Bookmarks"), 2, true));
    // finish() comes before the page is read back, so that the file is complete by then.
    QVERIFY(target.finish(true));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("Bookmarks/Me's Bookmarks.html"))),
             testsupport::readAll(testsupport::dataPath(QStringLiteral("translate/bookmark-page.html"))));
    // The rows refer to image/deleted.png relative to the page, so the copy must lie in that
    // folder beside it. The one deleted record is what causes it.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Bookmarks/image/deleted.png"))).isFile());
}

QTEST_MAIN(TestBookmarkTranslate)
#include "tst_bookmarktranslate.moc"
