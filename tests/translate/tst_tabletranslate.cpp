// Record-table pages: header widths, row colours over written records, deleted and locked rows.

#include "output/chtmlexporter.h"
#include "support/memorytarget.h"
#include "support/testsupport.h"
#include "translate/ctabletranslate.h"

#include "host/prdata.h"
#include "host/prnoteitem.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::MemoryTarget;

namespace {

// The headings stand in the same order as the five field values note() gives a record, and
// FIVE_COLUMNS below is their rendered form. A change to one needs the same change in the others.
const QStringList NOTE_COLUMNS = {QStringLiteral("Title"), QStringLiteral("Created"),
                                  QStringLiteral("Modified"), QStringLiteral("Folder"),
                                  QStringLiteral("Body")};

// Builds a note record with a fixed middle part, so that tests differ only in title, body, flags
// and text pieces. The caller gets a raw pointer; the tests hand it to PRData::addItem and never
// delete it themselves.
PRNoteItem *note(const QString &title, const QString &body, int flags,
                 const QStringList &texts = QStringList())
{
    auto *item = new PRNoteItem({title, QStringLiteral("d1"), QStringLiteral("d2"),
                                 QStringLiteral("Home"), body});
    item->setFlags(flags);
    for (const QString &text : texts) {
        auto *piece = new NotePiece;
        piece->kind = NotePiece::Text;
        piece->text = text;
        item->addNotePiece(piece);
    }
    return item;
}

// The page opening up to the end of the header row, with the table left open for the records. It
// is one string because the translator sends it in a single write, and the tests compare write by
// write.
QString top(const QString &headerCells)
{
    return QStringLiteral("<table id=\"wrap\" cellspacing=0 cellpadding=0><tr><td><div id=\"top\">"
                          "<h1>Me's Notes</h1></div><div class=\"main\">"
                          "<table border=0 cellspacing=0 cellpadding=0><tr class=\"dark\">")
        + headerCells + QStringLiteral("</tr>");
}

// With five columns the first four get 18% and the last gets no width at all. Four columns give
// 22% each for the first three, as the "four" row of headerWidths_data shows.
const QString FIVE_COLUMNS = QStringLiteral(
    "<td width=\"18%\">Title&nbsp;</td><td width=\"18%\">Created&nbsp;</td>"
    "<td width=\"18%\">Modified&nbsp;</td><td width=\"18%\">Folder&nbsp;</td><td>Body&nbsp;</td>");

// The three cells between title and body, which are the same in each row because note() always
// fills in d1, d2 and Home.
const QString MIDDLE = QStringLiteral("<td>d1&nbsp;</td><td>d2&nbsp;</td><td>Home&nbsp;</td>");

} // namespace

class TestTableTranslate : public QObject
{
    Q_OBJECT

private slots:
    void styleSheet();
    void headerWidths_data();
    void headerWidths();
    void rows();
    void noteImagesInPageFolder();
    void noteImageNameEscaped();
    void nothingMarkedKeepsHeader();
    void wholePage();
};

void TestTableTranslate::styleSheet()
{
    PRData data(PRData::Notes);
    // Compared as raw bytes with the stored sheet, so even a changed space or line ending in the
    // style makes this fail.
    QCOMPARE(CTableTranslate(&data).tableStyle().toUtf8(),
             testsupport::readAll(testsupport::dataPath(QStringLiteral("translate/table-style.html"))));
}

void TestTableTranslate::headerWidths_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("cells");
    // The last heading carries markup to show that header cells are escaped: <D> must come out as
    // &lt;D&gt;.
    QTest::newRow("four") << QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                         QStringLiteral("C"), QStringLiteral("<D>")}
                          << QStringLiteral("<td width=\"22%\">A&nbsp;</td><td width=\"22%\">B&nbsp;</td>"
                                            "<td width=\"22%\">C&nbsp;</td><td>&lt;D&gt;&nbsp;</td>");
    // A single column is also the last one, so it gets no width.
    QTest::newRow("one") << QStringList{QStringLiteral("Only")}
                         << QStringLiteral("<td>Only&nbsp;</td>");
    // Without columns the header row is still opened and closed, just with nothing in between.
    QTest::newRow("none") << QStringList() << QString();
}

void TestTableTranslate::headerWidths()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, cells);
    PRData data(42, columns);
    MemoryTarget target(QStringLiteral("Notes"));
    QVERIFY(CTableTranslate(&data).translate(&target, QStringLiteral("Me's Notes"), 0, true));
    // The data holds no records, so the top is the only write: neither a row nor the closing tags
    // follow it.
    QCOMPARE(target.writes, QStringList{top(cells)});
}

// Six records go in and five rows come out. The last argument of translate is false here, which
// leaves out the record without the Marked flag; the tests that pass true get their unmarked
// records written as well.
void TestTableTranslate::rows()
{
    PRData data(PRData::Notes, NOTE_COLUMNS);
    // The \r\n pair must turn into one <br />, not two, and the ampersand must be escaped.
    data.addItem(note(QStringLiteral("Shopping"), QStringLiteral("milk & eggs\r\nbread"), PRAbstractItem::Marked));
    data.addItem(note(QStringLiteral("Unmarked"), QStringLiteral("x"), 0));
    data.addItem(note(QStringLiteral("Old"), QStringLiteral("gone"),
                      PRAbstractItem::Marked | PRAbstractItem::Deleted));
    // A locked record shows the lock picture instead of its content, so neither the body nor the
    // text piece "pin" may appear in the row.
    data.addItem(note(QStringLiteral("Secret"), QStringLiteral("pin 1234"),
                      PRAbstractItem::Marked | PRAbstractItem::Locked, {QStringLiteral("pin")}));
    // Deleted and locked together: the title cell keeps the usual deleted picture, while the body
    // cell uses the combined crypteddeleted.png.
    data.addItem(note(QStringLiteral("Gone"), QStringLiteral("pin 5678"),
                      PRAbstractItem::Marked | PRAbstractItem::Locked | PRAbstractItem::Deleted));
    // Text pieces take the place of the body, so "ignored" must not show up. Each piece becomes a
    // paragraph of its own, without the trailing &nbsp; a plain body gets.
    data.addItem(note(QStringLiteral("Pieces"), QStringLiteral("ignored"), PRAbstractItem::Marked,
                      {QStringLiteral("first\nline"), QStringLiteral("second <b>")}));

    MemoryTarget target(QStringLiteral("Notes"));
    QVERIFY(CTableTranslate(&data).translate(&target, QStringLiteral("Me's Notes"), 10, false));
    const QStringList expected = {
        top(FIVE_COLUMNS),
        QStringLiteral("<tr><td>Shopping&nbsp;</td>") + MIDDLE
            + QStringLiteral("<td>milk &amp; eggs<br />bread&nbsp;</td></tr>"),
        QStringLiteral("<tr class=\"grey rd\"><td><img src='image/deleted.png'>Old&nbsp;</td>") + MIDDLE
            + QStringLiteral("<td>gone&nbsp;</td></tr>"),
        QStringLiteral("<tr><td>Secret&nbsp;</td>") + MIDDLE
            + QStringLiteral("<td><img src='image/crypted.png'>&nbsp;Locked&nbsp;</td></tr>"),
        QStringLiteral("<tr class=\"grey rd\"><td><img src='image/deleted.png'>Gone&nbsp;</td>") + MIDDLE
            + QStringLiteral("<td><img src='image/crypteddeleted.png'>&nbsp;Locked&nbsp;</td></tr>"),
        QStringLiteral("<tr><td>Pieces&nbsp;</td>") + MIDDLE
            + QStringLiteral("<td><p>first<br />line</p><p>second &lt;b&gt;</p></td></tr>"),
        QStringLiteral("</table></div></td></tr></table>"),
    };
    QCOMPARE(target.writes, expected);
    QStringList copied;
    for (const auto &copy : qAsConst(target.copies))
        copied << copy.second;
    // "Old" and "Gone" both show deleted.png, yet it is copied once. The three names also stand in
    // the order in which the rows first need them.
    QCOMPARE(copied, (QStringList{QStringLiteral("deleted.png"), QStringLiteral("crypted.png"),
                                  QStringLiteral("crypteddeleted.png")}));
}

void TestTableTranslate::noteImagesInPageFolder()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("plan.png"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(picture));
    PRData data(PRData::Notes, NOTE_COLUMNS);
    PRNoteItem *item = note(QStringLiteral("Plan"), QString(), 0);
    auto *piece = new NotePiece;
    piece->kind = NotePiece::Image;
    piece->text = picture;
    piece->attachmentName = QStringLiteral("plan.png");
    piece->thumbnail = image;
    item->addNotePiece(piece);
    data.addItem(item);

    CHtmlExporter target;
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Notes")));
    QVERIFY(CTableTranslate(&data).translate(&target, QStringLiteral("Me's Notes"), 1, true));
    // The page is read back only after finish() has succeeded.
    QVERIFY(target.finish(true));
    const QByteArray page = testsupport::readAll(dir.filePath(QStringLiteral("Notes/Me's Notes.html")));
    // Every picture the cell refers to is in the page's image folder.
    const QRegularExpression reference(QStringLiteral("(?:href|src) ?= ?\"([^\"]+)\""));
    // The pattern allows a space around the equals sign because the cell writes its picture as src
    // = "...", as noteImageNameEscaped spells out.
    auto matches = reference.globalMatch(QString::fromUtf8(page));
    int references = 0;
    while (matches.hasNext()) {
        const QString path = matches.next().captured(1);
        // References are relative to the page, which lies in the Notes folder, so that folder is
        // put in front before looking for the file.
        QVERIFY2(QFileInfo(dir.filePath(QStringLiteral("Notes/") + path)).isFile(), qPrintable(path));
        ++references;
    }
    // One link to the picture and one thumbnail. Without this count the loop would also pass on a
    // page that refers to nothing.
    QCOMPARE(references, 2);
}

void TestTableTranslate::noteImageNameEscaped()
{
    // The copy's suffix comes from the phone's attachment name, so it may hold markup.
    PRData data(PRData::Notes, NOTE_COLUMNS);
    PRNoteItem *item = note(QStringLiteral("Clip"), QString(), 0);
    auto *piece = new NotePiece;
    piece->kind = NotePiece::Image;
    piece->text = QStringLiteral("/p/none.png");
    piece->attachmentName = QStringLiteral("clip.j\"><b>");
    piece->sourcePath = QStringLiteral("/s/clip.mov");
    piece->thumbnail = QImage(10, 10, QImage::Format_RGB32);
    item->addNotePiece(piece);
    data.addItem(item);
    MemoryTarget target(QStringLiteral("Notes"));
    QVERIFY(CTableTranslate(&data).translate(&target, QStringLiteral("Me's Notes"), 1, true));
    // SHA-1 of "/s/clip.mov" followed by the attachment name.
    const QString name = QStringLiteral("6439c4ff9966e70bbae7e9d88fb492069c05a46a.j&quot;&gt;&lt;b&gt;");
    // Write 0 is the page top, so write 1 is the record's row. value() gives an empty string if
    // the row is missing, which fails the comparison instead of stopping the program. The
    // thumbnail is named after the copy with _thumb.png added.
    QCOMPARE(target.writes.value(1),
             QStringLiteral("<tr><td>Clip&nbsp;</td>") + MIDDLE
                 + QStringLiteral("<td><a href=\"image/") + name
                 + QStringLiteral("\" target='_blank'><img src = \"image/") + name
                 + QStringLiteral("_thumb.png\"></a>&nbsp;<br></td></tr>"));
}

void TestTableTranslate::nothingMarkedKeepsHeader()
{
    PRData data(PRData::Notes, NOTE_COLUMNS);
    data.addItem(note(QStringLiteral("Unmarked"), QStringLiteral("x"), 0));
    MemoryTarget target(QStringLiteral("Notes"));
    QVERIFY(CTableTranslate(&data).translate(&target, QStringLiteral("Me's Notes"), 1, false));
    // When no record qualifies, the closing tags are not written either, just as with data that
    // holds no records.
    QCOMPARE(target.writes, QStringList{top(FIVE_COLUMNS)});
}

void TestTableTranslate::wholePage()
{
    // A page of plain PRAbstractItem records with columns of its own, to show that the table does
    // not depend on the note type.
    PRData data(77, {QStringLiteral("Name"), QStringLiteral("Value")});
    data.addItem(new PRAbstractItem({QStringLiteral("<script>alert(1)</script>"), QStringLiteral("1")}));
    // The deleted record is not marked; it is written because translate gets true below.
    auto *deleted = new PRAbstractItem({QStringLiteral("b"), QStringLiteral("2")});
    deleted->setFlags(PRAbstractItem::Deleted);
    data.addItem(deleted);
    QTemporaryDir dir;
    CHtmlExporter target;
    CTableTranslate translator(&data);
    target.setStyle(translator.tableStyle());
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Records")));
    QVERIFY(translator.translate(&target, QStringLiteral("Me's Records"), 2, true));
    QVERIFY(target.finish(true));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("Records/Me's Records.html"))),
             testsupport::readAll(testsupport::dataPath(QStringLiteral("translate/table-page.html"))));
    // The page refers to this picture for the deleted row, so the exporter must have put a real
    // file beside it.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Records/image/deleted.png"))).isFile());
}

// Creates the application object and runs the private slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestTableTranslate)
#include "tst_tabletranslate.moc"
