/*
 * Exports small hand-made record sets through the CSV and text translators into a temporary
 * folder, then compares the bytes on disk, the progress calls and the copied pictures with
 * expected values. A test fills a PRData, hands it with a Run to translateInto, and reads the
 * outcome back from the Run and its folder. Progress goes through a plain function into two
 * globals, which init points at the running test's list and cleanup detaches, so a stop point has
 * to be set inside the test itself. The data-driven tests pick the translator by the file suffix
 * of the row.
 */
#include "host/ccommonutils.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "output/cplainfileexporter.h"
#include "support/testsupport.h"
#include "translate/cnote2csvtranslate.h"
#include "translate/cnote2txttranslate.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// The cell order in addNote follows this list, with the body last. The translators are expected to
// put joined note pieces in place of that last column.
const QStringList kColumns{QStringLiteral("Title"), QStringLiteral("Created"),
                           QStringLiteral("Modified"), QStringLiteral("Folder"),
                           QStringLiteral("Body")};

// The returned note is already in the set, so pieces added through the pointer before translation
// still reach the output. The flags default to 0, which leaves the note unmarked; such a note is
// written when the run asks for all items.
PRNoteItem *addNote(PRData &data, const QString &title, const QString &body, int flags = 0)
{
    auto *note = new PRNoteItem({title, QStringLiteral("2026-01-02"), QStringLiteral("2026-01-03"),
                                 QStringLiteral("Notes"), body});
    note->setFlags(flags);
    data.addItem(note);
    return note;
}

// For a text piece the text field is the content itself, not yet HTML-encoded; the encoding is
// expected from the translator.
NotePiece *textPiece(const QString &text)
{
    auto *piece = new NotePiece;
    piece->kind = NotePiece::Text;
    piece->text = text;
    return piece;
}

// For an image piece the text field holds the path of the picture file, not words to print. An
// empty sourcePath means there is no separate original, and the picture at imagePath is then the
// one copied.
NotePiece *imagePiece(const QString &imagePath, const QString &attachmentName,
                      const QString &sourcePath, const QImage &thumbnail)
{
    auto *piece = new NotePiece;
    piece->kind = NotePiece::Image;
    piece->text = imagePath;
    piece->attachmentName = attachmentName;
    piece->sourcePath = sourcePath;
    piece->thumbnail = thumbnail;
    return piece;
}

// One marked note of these cell values whose body holds these text pieces (none: no pieces).
void addRecord(PRData &data, const QStringList &values, const QStringList &pieces)
{
    // The values go in as given and may be fewer than the columns; the rows with a single value
    // rely on that.
    auto *note = new PRNoteItem(values);
    for (const QString &text : pieces)
        note->addNotePiece(textPiece(text));
    data.addItem(note);
}

QImage solid(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// Rebuilds the file name expected for a copied attachment: the SHA-1 of path and attachment name
// joined without a separator, as 40 lower-case hex digits, then a dot and the suffix. Equal path
// and name therefore give an equal file name, which the tests on repeated pictures depend on.
QString sha1Name(const QString &path, const QString &attachmentName, const QString &suffix)
{
    return QString::fromLatin1(
               QCryptographicHash::hash((path + attachmentName).toUtf8(), QCryptographicHash::Sha1)
                   .toHex())
        + QLatin1Char('.') + suffix;
}

// Gives the expected file bytes: the mark FF FE, then each 16-bit unit with its low byte first, so
// "A" (0x0041) becomes 41 00. Empty text still yields the two mark bytes, so a file expected to be
// truly empty needs a plain QByteArray instead.
QByteArray utf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Carries what a test inspects after an export. The temporary folder is deleted with this object,
// so it has to outlive the reads of the written files. It can serve two exports in a row, the
// second finding the files of the first.
struct Run {
    QTemporaryDir base;
    QString documentPath;
    // Holds what translate returned, apart from translateInto's own return value, which tells
    // whether the exporter could be set up.
    bool result = false;
    // Keyed by the name handed to the exporter; a repeated name keeps the last width.
    QMap<QString, int> thumbnailWidths;
};

// The plain-file target stores no pictures; this one notes which thumbnails it was handed.
class ThumbnailRecorder : public CPlainFileExporter
{
public:
    ThumbnailRecorder(const QString &suffix, QMap<QString, int> &widths)
        : CPlainFileExporter(suffix, false), m_widths(widths) {}
    using CPlainFileExporter::exportDepends;
    // Declaring this override would hide the base class's other overloads of the name, hence the
    // using declaration before it. The width is noted before the base class is called, so it is
    // kept whatever the base returns.
    bool exportDepends(const QImage &image, const QString &name) override
    {
        m_widths.insert(name, image.width());
        return CPlainFileExporter::exportDepends(image, name);
    }

private:
    // A reference, because the recorder lives just as long as translateInto while the map in the
    // Run is read afterwards.
    QMap<QString, int> &m_widths;
};

// The progress callback is a free function and ignores its context pointer, so it finds the
// current test's list here. Null between tests, and then nothing is recorded.
QList<QPair<int, int>> *g_calls = nullptr;
// Number of progress calls to let pass before asking for a stop; a negative value turns stopping
// off.
int g_stopAt = -1;

// Returning true asks the translator to stop. The call is appended before the size is compared, so
// with g_stopAt 1 the first call sees 1 > 1 and goes on, and the second sees 2 > 1 and stops; the
// stopping call is in the list too.
bool record(void *, int total, int current)
{
    if (g_calls)
        g_calls->append({total, current});
    return g_calls && g_stopAt >= 0 && g_calls->size() > g_stopAt;
}

// Runs one whole export: set the codec, open the target, translate, finish. False means the target
// could not be opened and nothing was translated; a failed or stopped translation still returns
// true and shows in run.result, so tests check the two separately.
template <class Translator>
bool translateInto(PRData &data, Run &run, const QString &suffix, int itemCount, bool allItems)
{
    ThumbnailRecorder target(suffix, run.thumbnailWidths);
    // The two spellings of the encoding name are expected to give the same bytes, since both kinds
    // of document are compared with utf16().
    target.setCodec(suffix == QLatin1String(".csv") ? QStringLiteral("UTF16")
                                                    : QStringLiteral("UTF-16"),
                    true);
    if (!target.initExporter(QDir(run.base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")))
        return false;
    Translator translator(&data);
    translator.setProgressCallback(record, nullptr);
    run.result = translator.translate(&target, QStringLiteral("Ann's Notes"), itemCount, allItems);
    // The exporter is told the outcome, and after a false result the output folder is expected to
    // be gone. This comes before any test reads the document.
    target.finish(run.result);
    // The name a first export gets. It is not adjusted when the exporter picks a numbered name
    // because this one is taken.
    run.documentPath = run.base.filePath(QStringLiteral("Notes/Ann's Notes") + suffix);
    return true;
}

// Opens buildAttachSuffix to the tests through a derived class. The suffix is worked out from the
// piece alone, so no record set is passed.
class SuffixProbe : public CNoteTranslate
{
public:
    SuffixProbe() : CNoteTranslate(nullptr) {}
    QString suffix(NotePiece *piece) { return buildAttachSuffix(piece); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the ending, and init and cleanup run around each row, not just around each
// test.
class TestNoteTranslate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void csvDocument();
    void txtDocument();
    void records_data();
    void records();
    void markedOnly_data();
    void markedOnly();
    void emptySetWritesNothing();
    void stopBeforeRecord();
    void imagePieces_data();
    void imagePieces();
    void samePictureCopiedOnce();
    void missingPictureNotNamed();
    void earlierCopyNamed();
    void lockedNote_data();
    void lockedNote();
    void attachSuffix_data();
    void attachSuffix();
    void attachedFileOfOtherKind();

private:
    QList<QPair<int, int>> m_calls;
};

// Starts each row with an empty call list and no stop point, so a stop set by one test can't end
// the export of the next.
void TestNoteTranslate::init()
{
    m_calls.clear();
    g_calls = &m_calls;
    g_stopAt = -1;
}

// Detaches the list, so a progress call outside a test is ignored instead of written into it.
void TestNoteTranslate::cleanup()
{
    g_calls = nullptr;
}

// The columns are parted by tabs, yet a comma is enough to have a cell quoted, as "milk, eggs"
// shows. The title A<b> stays raw while the pieces are encoded, and the two pieces are joined by
// one space in place of the body "ignored".
void TestNoteTranslate::csvDocument()
{
    PRData data(PRData::Notes, kColumns);
    addNote(data, QStringLiteral("Shop"), QStringLiteral("milk, eggs"));
    PRNoteItem *note = addNote(data, QStringLiteral("A<b>"), QStringLiteral("ignored"));
    note->addNotePiece(textPiece(QStringLiteral("x & y")));
    note->addNotePiece(textPiece(QStringLiteral("\"z\"")));
    Run run;
    QVERIFY(translateInto<CNote2CSVTranslate>(data, run, QStringLiteral(".csv"), 2, true));
    QVERIFY(run.result);
    // Header of encoded names; the body with pieces becomes the last cell, HTML-encoded.
    QCOMPARE(testsupport::readAll(run.documentPath),
             utf16(QStringLiteral("Title\tCreated\tModified\tFolder\tBody\n"
                                  "Shop\t2026-01-02\t2026-01-03\tNotes\t\"milk, eggs\"\n"
                                  "A<b>\t2026-01-02\t2026-01-03\tNotes\tx &amp; y &quot;z&quot;\n")));
    // Two records give three calls: one before each record with the number already done, and a
    // closing one with current equal to total.
    QCOMPARE(m_calls, (QList<QPair<int, int>>{{2, 0}, {2, 1}, {2, 2}}));
}

// The text form has no header line; each record repeats the column names. Names and values are
// HTML-encoded here, titles included. A plain body follows its name on the same line, while pieces
// drop the "Body" pair and go on a line of their own.
void TestNoteTranslate::txtDocument()
{
    PRData data(PRData::Notes, kColumns);
    addNote(data, QStringLiteral("Shop"), QStringLiteral("milk & eggs"));
    PRNoteItem *note = addNote(data, QStringLiteral("A<b>"), QStringLiteral("ignored"));
    note->addNotePiece(textPiece(QStringLiteral("one")));
    note->addNotePiece(textPiece(QStringLiteral("two")));
    Run run;
    QVERIFY(translateInto<CNote2TXTTranslate>(data, run, QStringLiteral(".txt"), 2, true));
    QCOMPARE(testsupport::readAll(run.documentPath),
             utf16(QStringLiteral(
                 "\r\nTitle: Shop Created: 2026-01-02 Modified: 2026-01-03 Folder: Notes "
                 "Body: milk &amp; eggs\r\n\r\n"
                 "\r\nTitle: A&lt;b&gt; Created: 2026-01-02 Modified: 2026-01-03 Folder: Notes"
                 "\r\none two\r\n\r\n")));
}

void TestNoteTranslate::records_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("document");
    // The last value must not show up in any document, because these cells are used in rows whose
    // pieces replace the body.
    const QStringList cells{QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("m"),
                            QStringLiteral("f"), QStringLiteral("ignored")};
    const QString header = QStringLiteral("Title\tCreated\tModified\tFolder\tBody\n");
    // Inner quotes are doubled and the cell is then wrapped, so "a" with its quotes ends up with
    // three on each side. The empty third value leaves two tabs side by side.
    QTest::newRow("csv: quotes at the edges")
        << ".csv" << kColumns << QStringList{"\"a\"", "b\"", "", "x,y", "body"} << QStringList()
        << header + "\"\"\"a\"\"\"\t\"b\"\"\"\t\t\"x,y\"\tbody\n";
    // Missing values are written as empty cells, so the row keeps its four tabs.
    QTest::newRow("csv: record shorter than the columns")
        << ".csv" << kColumns << QStringList{"only"} << QStringList() << header + "only\t\t\t\t\n";
    QTest::newRow("csv: piece with a tab")
        << ".csv" << kColumns << cells << QStringList{"a\tb"} << header + "t\tc\tm\tf\t\"a\tb\"\n";
    // A lone carriage return forces quoting just as a line feed does.
    QTest::newRow("csv: line breaks quoted")
        << ".csv" << kColumns << QStringList{"a\nb", "c\rd", "", "", ""} << QStringList()
        << header + "\"a\nb\"\t\"c\rd\"\t\t\t\n";
    // The empty piece still counts in the join, which leaves a leading space before x.
    QTest::newRow("csv: pieces joined, the first empty")
        << ".csv" << kColumns << cells << QStringList{"", "x"} << header + "t\tc\tm\tf\t x\n";
    // When the joined pieces come to nothing, the cell and its tab are both left out, so the row
    // has four cells and ends after f.
    QTest::newRow("csv: one empty piece, no body cell")
        << ".csv" << kColumns << cells << QStringList{""} << header + "t\tc\tm\tf\n";
    // Encoding comes first and turns the quotes into entities, so none are left to double; it is
    // the carriage return that gets the cell wrapped.
    QTest::newRow("csv: piece quoted after its entities")
        << ".csv" << kColumns << cells << QStringList{"say \"hi\"\r"}
        << header + "t\tc\tm\tf\t\"say &quot;hi&quot;\r\"\n";
    // An empty value still has the space after its colon and the space between pairs, hence the
    // double spaces and the blank after "Body:".
    QTest::newRow("txt: record shorter than the columns")
        << ".txt" << kColumns << QStringList{"only"} << QStringList()
        << "\r\nTitle: only Created:  Modified:  Folder:  Body: \r\n\r\n";
    QTest::newRow("txt: encoded names and values")
        << ".txt" << QStringList{"a<b", "c\"d"} << QStringList{"&", "x>"} << QStringList()
        << "\r\na&lt;b: &amp; c&quot;d: x&gt;\r\n\r\n";
    QTest::newRow("txt: pieces joined, the first empty")
        << ".txt" << kColumns << cells << QStringList{"", "x"}
        << "\r\nTitle: t Created: c Modified: m Folder: f\r\n x\r\n\r\n";
    // As with CSV, pieces that join to nothing leave no line at all, and the plain body is not
    // used in their place.
    QTest::newRow("txt: one empty piece, no pieces line")
        << ".txt" << kColumns << cells << QStringList{""}
        << "\r\nTitle: t Created: c Modified: m Folder: f\r\n\r\n";
}

void TestNoteTranslate::records()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    QFETCH(QStringList, pieces);
    QFETCH(QString, document);
    PRData data(PRData::Notes, columns);
    addRecord(data, values, pieces);
    Run run;
    // The translator is a template argument and must be known at compile time, so the suffix of
    // the row is turned into a branch here.
    if (suffix == QLatin1String(".csv"))
        QVERIFY(translateInto<CNote2CSVTranslate>(data, run, suffix, 1, true));
    else
        QVERIFY(translateInto<CNote2TXTTranslate>(data, run, suffix, 1, true));
    QCOMPARE(testsupport::readAll(run.documentPath), utf16(document));
}

void TestNoteTranslate::markedOnly_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("expected");
    // The header is written although no record follows; the text form has no header, so its file
    // stays at zero bytes, without even the encoding mark.
    QTest::newRow("csv") << ".csv" << utf16(QStringLiteral("Title\tCreated\tModified\tFolder\tBody\n"));
    QTest::newRow("txt") << ".txt" << QByteArray();
}

void TestNoteTranslate::markedOnly()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, expected);
    // A deleted record is not marked; the marked one lies beyond an item count of 0.
    PRData data(PRData::Notes, kColumns);
    addNote(data, QStringLiteral("a"), QStringLiteral("b"), PRAbstractItem::Deleted);
    addNote(data, QStringLiteral("c"), QStringLiteral("d"), PRAbstractItem::Marked);
    Run run;
    if (suffix == QLatin1String(".csv"))
        QVERIFY(translateInto<CNote2CSVTranslate>(data, run, suffix, 0, false));
    else
        QVERIFY(translateInto<CNote2TXTTranslate>(data, run, suffix, 0, false));
    QVERIFY(run.result);
    QCOMPARE(testsupport::readAll(run.documentPath), expected);
    // The total is the one marked record, not the item count of 0 passed in, and current stays at
    // 0 because no record is written.
    QCOMPARE(m_calls, (QList<QPair<int, int>>{{1, 0}}));
}

// The single note is unmarked and the run asks for marked ones, so the set is empty. That differs
// from markedOnly, where a marked record exists: here there is no header and no progress call, and
// the result is still true. QFileInfo gives size 0 for an absent file as well, so the check covers
// both outcomes.
void TestNoteTranslate::emptySetWritesNothing()
{
    PRData data(PRData::Notes, kColumns);
    addNote(data, QStringLiteral("a"), QStringLiteral("b"));
    Run run;
    QVERIFY(translateInto<CNote2CSVTranslate>(data, run, QStringLiteral(".csv"), 1, false));
    QVERIFY(run.result);
    QCOMPARE(QFileInfo(run.documentPath).size(), qint64(0));
    QVERIFY(m_calls.isEmpty());
}

void TestNoteTranslate::stopBeforeRecord()
{
    PRData data(PRData::Notes, kColumns);
    addNote(data, QStringLiteral("a"), QStringLiteral("b"));
    addNote(data, QStringLiteral("c"), QStringLiteral("d"));
    // Lets the call before the first record pass and stops at the one before the second. The calls
    // are then (2, 0) and (2, 1) with no closing call, the result is false, and the folder with
    // the first record already handled is removed.
    g_stopAt = 1;
    Run run;
    QVERIFY(translateInto<CNote2TXTTranslate>(data, run, QStringLiteral(".txt"), 2, true));
    QVERIFY(!run.result);
    QCOMPARE(m_calls, (QList<QPair<int, int>>{{2, 0}, {2, 1}}));
    QVERIFY(!QFileInfo::exists(run.base.filePath(QStringLiteral("Notes"))));
}

// A plain document names only the copy, in the attachment folder beside it, and stores no
// thumbnail, whatever the picture's and the thumbnail's sizes.
void TestNoteTranslate::imagePieces_data()
{
    QTest::addColumn<int>("fullWidth");
    QTest::addColumn<int>("thumbWidth");
    QTest::addColumn<bool>("withSource");
    QTest::newRow("source file with its own thumbnail") << 1000 << 100 << true;
    QTest::newRow("small picture") << 100 << 100 << false;
    QTest::newRow("wide picture, wide thumbnail") << 1000 << 300 << false;
}

void TestNoteTranslate::imagePieces()
{
    QFETCH(int, fullWidth);
    QFETCH(int, thumbWidth);
    QFETCH(bool, withSource);
    // Kept apart from the export folder, so the files found under Notes/Attachment can have come
    // from the export alone.
    QTemporaryDir pictures;
    const QString imagePath = pictures.filePath(QStringLiteral("shown.png"));
    QVERIFY(solid(fullWidth, 50).save(imagePath));
    const QString sourcePath = withSource ? pictures.filePath(QStringLiteral("original.heic"))
                                          : QString();
    // The source is deliberately no picture: its bytes must arrive unchanged, which shows that the
    // original is copied and not the image shown.
    if (withSource)
        QVERIFY(testsupport::writeAll(sourcePath, "original"));

    PRData data(PRData::Notes, kColumns);
    PRNoteItem *note = addNote(data, QStringLiteral("Pic"), QString());
    note->addNotePiece(imagePiece(imagePath, QStringLiteral("Photo.JPG"), sourcePath,
                                  solid(thumbWidth, 20)));
    // This piece points at an existing picture but has a null thumbnail, and it is expected to
    // leave no trace in the document or the folder.
    note->addNotePiece(imagePiece(imagePath, QStringLiteral("none.png"), QString(), QImage()));
    Run run;
    QVERIFY(translateInto<CNote2TXTTranslate>(data, run, QStringLiteral(".txt"), 1, true));

    // With a source, its path is hashed and the suffix comes from the attachment name with its
    // case kept, JPG. Without one, the image path is hashed and gives the suffix png, while the
    // attachment name still enters the hash.
    const QString name = withSource ? sha1Name(sourcePath, QStringLiteral("Photo.JPG"),
                                               QStringLiteral("JPG"))
                                    : sha1Name(imagePath, QStringLiteral("Photo.JPG"),
                                               QStringLiteral("png"));
    QCOMPARE(testsupport::readAll(run.documentPath),
             utf16(QStringLiteral("\r\nTitle: Pic Created: 2026-01-02 Modified: 2026-01-03 "
                                  "Folder: Notes\r\n[Attachment]: (Attachment/%1)\r\n\r\n")
                       .arg(name)));
    const QDir attachments(run.base.filePath(QStringLiteral("Notes/Attachment")));
    QCOMPARE(testsupport::readAll(attachments.filePath(name)),
             testsupport::readAll(withSource ? sourcePath : imagePath));
    QCOMPARE(attachments.entryList(QDir::Files, QDir::Name), QStringList{name});
    // An empty map means exportDepends was not called for any thumbnail.
    QCOMPARE(run.thumbnailWidths, (QMap<QString, int>()));
}

// Both pieces have the same path and attachment name, so they hash to one file name and a single
// file is expected.
void TestNoteTranslate::samePictureCopiedOnce()
{
    QTemporaryDir pictures;
    const QString imagePath = pictures.filePath(QStringLiteral("a.png"));
    QVERIFY(solid(10, 10).save(imagePath));
    PRData data(PRData::Notes, kColumns);
    PRNoteItem *note = addNote(data, QStringLiteral("Pic"), QString());
    note->addNotePiece(imagePiece(imagePath, QStringLiteral("a.png"), QString(), solid(10, 10)));
    note->addNotePiece(imagePiece(imagePath, QStringLiteral("a.png"), QString(), solid(10, 10)));
    Run run;
    QVERIFY(translateInto<CNote2CSVTranslate>(data, run, QStringLiteral(".csv"), 1, true));
    QCOMPARE(QDir(run.base.filePath(QStringLiteral("Notes/Attachment"))).entryList(QDir::Files),
             QStringList{sha1Name(imagePath, QStringLiteral("a.png"), QStringLiteral("png"))});
}

// The missing picture comes first on purpose. A skipped piece must not count in the join, so the
// body starts directly with "[Attachment]", without the leading space an empty text piece would
// leave.
void TestNoteTranslate::missingPictureNotNamed()
{
    QTemporaryDir pictures;
    const QString present = pictures.filePath(QStringLiteral("a.png"));
    QVERIFY(solid(10, 10).save(present));
    const QString missing = pictures.filePath(QStringLiteral("gone.png"));
    PRData data(PRData::Notes, kColumns);
    PRNoteItem *note = addNote(data, QStringLiteral("Pic"), QString());
    note->addNotePiece(imagePiece(missing, QStringLiteral("gone.png"), QString(), solid(10, 10)));
    note->addNotePiece(imagePiece(present, QStringLiteral("a.png"), QString(), solid(10, 10)));
    Run run;
    QVERIFY(translateInto<CNote2CSVTranslate>(data, run, QStringLiteral(".csv"), 1, true));
    QCOMPARE(testsupport::readAll(run.documentPath),
             utf16(QStringLiteral("Title\tCreated\tModified\tFolder\tBody\n"
                                  "Pic\t2026-01-02\t2026-01-03\tNotes\t[Attachment]: (Attachment/%1)\n")
                       .arg(sha1Name(present, QStringLiteral("a.png"), QStringLiteral("png")))));
}

void TestNoteTranslate::earlierCopyNamed()
{
    // A second export into the same folder finds the copy there and names it again.
    QTemporaryDir pictures;
    const QString imagePath = pictures.filePath(QStringLiteral("a.png"));
    QVERIFY(solid(10, 10).save(imagePath));
    PRData data(PRData::Notes, kColumns);
    PRNoteItem *note = addNote(data, QStringLiteral("Pic"), QString());
    note->addNotePiece(imagePiece(imagePath, QStringLiteral("a.png"), QString(), solid(10, 10)));
    Run run;
    QVERIFY(translateInto<CNote2TXTTranslate>(data, run, QStringLiteral(".txt"), 1, true));
    QVERIFY(translateInto<CNote2TXTTranslate>(data, run, QStringLiteral(".txt"), 1, true));
    // The first document still holds the plain name, so the second gets "(1)". It is read by an
    // explicit path because run.documentPath keeps pointing at the first.
    const QString second = run.base.filePath(QStringLiteral("Notes/Ann's Notes(1).txt"));
    QCOMPARE(testsupport::readAll(second),
             utf16(QStringLiteral("\r\nTitle: Pic Created: 2026-01-02 Modified: 2026-01-03 "
                                  "Folder: Notes\r\n[Attachment]: (Attachment/%1)\r\n\r\n")
                       .arg(sha1Name(imagePath, QStringLiteral("a.png"), QStringLiteral("png")))));
}

// Rows with and without pieces expect the same document: a locked note with pieces falls back to
// the plain "Body" pair, not to the separate line for pieces.
void TestNoteTranslate::lockedNote_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("withPieces");
    QTest::addColumn<QString>("document");
    const QString header = QStringLiteral("Title\tCreated\tModified\tFolder\tBody\n");
    // The body shows what the notes page shows, the word "Locked", in its own place.
    QTest::newRow("csv, body text") << ".csv" << false
                                    << header + "Secret\t2026-01-02\t2026-01-03\tNotes\tLocked\n";
    QTest::newRow("csv, body pieces") << ".csv" << true
                                      << header + "Secret\t2026-01-02\t2026-01-03\tNotes\tLocked\n";
    QTest::newRow("txt, body text")
        << ".txt" << false
        << "\r\nTitle: Secret Created: 2026-01-02 Modified: 2026-01-03 Folder: Notes Body: Locked"
           "\r\n\r\n";
    QTest::newRow("txt, body pieces")
        << ".txt" << true
        << "\r\nTitle: Secret Created: 2026-01-02 Modified: 2026-01-03 Folder: Notes Body: Locked"
           "\r\n\r\n";
}

void TestNoteTranslate::lockedNote()
{
    QFETCH(QString, suffix);
    QFETCH(bool, withPieces);
    QFETCH(QString, document);
    QTemporaryDir pictures;
    const QString imagePath = pictures.filePath(QStringLiteral("a.png"));
    QVERIFY(solid(10, 10).save(imagePath));
    PRData data(PRData::Notes, kColumns);
    // The same words go into the body and, in some rows, into a piece, so either way of letting
    // them through would change the document.
    PRNoteItem *note = addNote(data, QStringLiteral("Secret"), QStringLiteral("pin 1234"),
                               PRAbstractItem::Locked);
    if (withPieces) {
        note->addNotePiece(textPiece(QStringLiteral("pin 1234")));
        note->addNotePiece(imagePiece(imagePath, QStringLiteral("a.png"), QString(), solid(10, 10)));
    }
    Run run;
    if (suffix == QLatin1String(".csv"))
        QVERIFY(translateInto<CNote2CSVTranslate>(data, run, suffix, 1, true));
    else
        QVERIFY(translateInto<CNote2TXTTranslate>(data, run, suffix, 1, true));
    QCOMPARE(testsupport::readAll(run.documentPath), utf16(document));
    // Nor are its pictures copied.
    QVERIFY(!QFileInfo::exists(run.base.filePath(QStringLiteral("Notes/Attachment"))));
}

// With a source path the order is attachment name, then the source's own suffix. Without one it is
// image path, then attachment name. If neither gives a usable suffix, the result is png.
void TestNoteTranslate::attachSuffix_data()
{
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<QString>("attachmentName");
    QTest::addColumn<QString>("sourcePath");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("source: attachment name") << "/p/a.png" << "b.jpeg" << "/s/c.heic" << "jpeg";
    QTest::newRow("source: its own suffix") << "/p/a.png" << "b" << "/s/c.heic" << "heic";
    QTest::newRow("image path first") << "/p/a.gif" << "b.jpeg" << "" << "gif";
    QTest::newRow("then attachment name") << "/p/a" << "b.jpeg" << "" << "jpeg";
    QTest::newRow("none") << "/p/a" << "b" << "" << "png";
    QTest::newRow("dot in a folder name") << "/p.d/a" << "" << "" << "png";
    // The last dot is followed by "/tmp/x", which must not become part of a file name, so png is
    // used.
    QTest::newRow("climbing name") << "/p/a" << "../../../../tmp/x" << "/s/c" << "png";
    QTest::newRow("backslash") << "/p/a" << "x.a\\..\\b" << "/s/c" << "png";
    // Eleven characters after the dot are refused and fall back to png; the next row has ten and
    // is kept, which fixes the limit.
    QTest::newRow("longer than 10") << "/p/a.abcdefghijk" << "" << "" << "png";
    QTest::newRow("10 characters") << "/p/a.abcdefghij" << "" << "" << "abcdefghij";
}

void TestNoteTranslate::attachSuffix()
{
    QFETCH(QString, imagePath);
    QFETCH(QString, attachmentName);
    QFETCH(QString, sourcePath);
    QFETCH(QString, suffix);
    NotePiece piece;
    piece.kind = NotePiece::Image;
    piece.text = imagePath;
    piece.attachmentName = attachmentName;
    piece.sourcePath = sourcePath;
    SuffixProbe probe;
    QCOMPARE(probe.suffix(&piece), suffix);
}

// Covers a record that is not a note and carries a file path instead of pieces. The copy keeps the
// whole old name and gets ".amr" added, so memo.m4a becomes memo.m4a.amr with its content
// unchanged.
void TestNoteTranslate::attachedFileOfOtherKind()
{
    const int kind = 42;
    PRData data(kind, {QStringLiteral("Name")});
    Run run;
    const QString audio = run.base.filePath(QStringLiteral("memo.m4a"));
    QVERIFY(testsupport::writeAll(audio, "sound"));
    // The copy is looked for in the folder named after the kind, not in "Notes". mkdir fails on an
    // existing folder, so this has to come before the export.
    QVERIFY(QDir(run.base.path()).mkdir(CCommonUtils::getMessagesName(kind)));
    auto *item = new PRAbstractItem({QStringLiteral("memo")});
    item->setAttachmentPath(audio);
    data.addItem(item);
    QVERIFY(translateInto<CNote2CSVTranslate>(data, run, QStringLiteral(".csv"), 1, true));
    QCOMPARE(testsupport::readAll(run.base.filePath(CCommonUtils::getMessagesName(kind)
                                                    + QStringLiteral("/memo.m4a.amr"))),
             QByteArray("sound"));
}

// No GUI application is started; QImage works without one, whereas QPixmap would not. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNoteTranslate)
#include "tst_notetranslate.moc"
