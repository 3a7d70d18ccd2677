// The HTML output target: page frame, names, image folder on demand, flag images, rollback.

#include "output/chtmlexporter.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pages are compared byte for byte, so this text has to match the exporter's output exactly,
// including the single space where the two literals join.
const QByteArray DOCTYPE =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

// Builds the page start expected up to the opening body tag. The title goes in as given, so a
// caller has to pass it already escaped.
QByteArray head(const QByteArray &title, const QByteArray &style)
{
    return DOCTYPE + "<html><head><meta http-equiv=\"Content-Type\" "
                     "content=\"text/html; charset=utf-8\"><title>"
        + title + "</title>" + style + "</head><body>";
}

} // namespace

class TestHtmlExporter : public QObject
{
    Q_OBJECT

private slots:
    void pageFrame();
    void ownerNameEscapedInHead();
    void secondPageGetsNewName();
    void failedExportLeavesNothing();
    void imageFolderOnDemand();
    void dependentFiles();
    void deleteFlagImageFromResources();
    void writeErrorRollsBack();
};

// The kind names the folder, and owner plus kind name the page and its title. The style is set
// before initExporter and lands in the head. No dependent file is exported, so no image folder may
// appear.
void TestHtmlExporter::pageFrame()
{
    QTemporaryDir dir;
    CHtmlExporter target;
    target.setStyle(QStringLiteral("<style type=\"text/css\">h1{color:red;}</style>"));
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    QVERIFY(target.exportData(QStringLiteral("<p>caf\u00e9</p>")));
    QVERIFY(target.finish(true));
    const QByteArray page = testsupport::readAll(dir.filePath(QStringLiteral("Notes/Ann's Notes.html")));
    QCOMPARE(page, head("Ann's Notes", "<style type=\"text/css\">h1{color:red;}</style>")
                       + "<p>caf\xc3\xa9</p></body></html>");
    QVERIFY(!QDir(dir.filePath(QStringLiteral("Notes"))).exists(QStringLiteral("image")));
}

// The same name is treated in two ways. In the file name the characters <, > and / are dropped,
// leaving "titleb"; in the title they are escaped and kept.
void TestHtmlExporter::ownerNameEscapedInHead()
{
    QTemporaryDir dir;
    CHtmlExporter target;
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("</title><b>"),
                                QStringLiteral("Chats")));
    QVERIFY(target.finish(true));
    const QStringList pages = QDir(dir.filePath(QStringLiteral("Chats"))).entryList(QDir::Files);
    QCOMPARE(pages, QStringList{QStringLiteral("titleb's Chats.html")});
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("Chats/") + pages.first())),
             head("&lt;/title&gt;&lt;b&gt;'s Chats", "") + "</body></html>");
}

void TestHtmlExporter::secondPageGetsNewName()
{
    QTemporaryDir dir;
    for (int i = 0; i < 2; ++i) {
        CHtmlExporter target;
        QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
        QVERIFY(target.finish(true));
    }
    // The first page must not be overwritten, so the second gets "(1)". It is listed first because
    // "(" sorts before ".".
    QCOMPARE(QDir(dir.filePath(QStringLiteral("Chats"))).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Me's Chats(1).html"), QStringLiteral("Me's Chats.html")}));
}

// finish(false) drops the export and returns true when the clean-up worked. A kind folder created
// by this exporter goes too, with the page and images in it.
void TestHtmlExporter::failedExportLeavesNothing()
{
    QTemporaryDir dir;
    {
        CHtmlExporter target;
        QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
        target.exportData(QStringLiteral("<p>x</p>"));
        target.exportDepends(QByteArray("png"), QStringLiteral("0.png"));
        QVERIFY(target.finish(false));
    }
    QVERIFY(!QDir(dir.path()).exists(QStringLiteral("Chats")));

    // A kind folder that was there before keeps its content; only the page goes.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Chats")));
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("Chats/older.txt")), "old"));
    CHtmlExporter target;
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
    QVERIFY(target.finish(false));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("Chats"))).entryList(QDir::Files),
             QStringList{QStringLiteral("older.txt")});
}

// The first dependent file creates the image folder, and the file is in place before finish is
// called.
void TestHtmlExporter::imageFolderOnDemand()
{
    QTemporaryDir dir;
    CHtmlExporter target;
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
    const QDir kind(dir.filePath(QStringLiteral("Chats")));
    QVERIFY(!kind.exists(CHtmlExporter::HTML_IMG_FOLDER));
    QVERIFY(target.exportDepends(QByteArray("bytes"), QStringLiteral("0.png")));
    QVERIFY(kind.exists(QStringLiteral("image/0.png")));
    QVERIFY(target.finish(true));
    QCOMPARE(testsupport::readAll(kind.filePath(QStringLiteral("image/0.png"))), QByteArray("bytes"));
}

// Covers the image and file-path forms of exportDepends; the byte form is used in the tests above.
// A missing source makes that one call return false, but the export can still finish successfully.
void TestHtmlExporter::dependentFiles()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    QVERIFY(testsupport::writeAll(source, "data"));
    CHtmlExporter target;
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(target.exportDepends(image, QStringLiteral("thumb.png")));
    QVERIFY(target.exportDepends(source, QStringLiteral("copy.bin")));
    QVERIFY(!target.exportDepends(dir.filePath(QStringLiteral("missing")), QStringLiteral("m.bin")));
    QVERIFY(target.finish(true));
    const QDir images(dir.filePath(QStringLiteral("Chats/image")));
    QCOMPARE(QImage(images.filePath(QStringLiteral("thumb.png"))).size(), QSize(3, 2));
    QCOMPARE(testsupport::readAll(images.filePath(QStringLiteral("copy.bin"))), QByteArray("data"));
}

// Both helpers are static and work on the target passed in, so they have to run between
// initExporter and finish. The first keeps the name deleted.png; the second takes the resource
// name and then the name to write.
void TestHtmlExporter::deleteFlagImageFromResources()
{
    QTemporaryDir dir;
    CHtmlExporter target;
    QVERIFY(target.initExporter(QDir(dir.path()), QStringLiteral("Me"), QStringLiteral("Notes")));
    CHtmlExporter::exportDeleteFlagImage(&target);
    CHtmlExporter::exportFlagImage(&target, QStringLiteral("crypted.png"), QStringLiteral("lock.png"));
    QVERIFY(target.finish(true));
    const QString resources = QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resource/Emoji_files/");
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("Notes/image/deleted.png"))),
             testsupport::readAll(resources + QStringLiteral("deleted.png")));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("Notes/image/lock.png"))),
             testsupport::readAll(resources + QStringLiteral("crypted.png")));
    // Two empty reads would also compare equal, so decoding the picture shows that there was real
    // content.
    QVERIFY(!QImage(dir.filePath(QStringLiteral("Notes/image/lock.png"))).isNull());
}

// A full disk in the middle of an export must make finish(true) return false and remove the kind
// folder along with the partial page.
void TestHtmlExporter::writeErrorRollsBack()
{
    testsupport::SmallDisk disk(16 * 1024);
    QVERIFY(disk.isValid());
    {
        CHtmlExporter target;
        QVERIFY(target.initExporter(QDir(disk.path()), QStringLiteral("Me"), QStringLiteral("Chats")));
        // 8 times 4096 is 32768 characters, twice the 16384 bytes of the disk. The single results
        // are ignored because buffered data may fail only later; finish has to report the error.
        for (int i = 0; i < 8; ++i)
            target.exportData(QString(4096, QLatin1Char('x')));
        QVERIFY(!target.finish(true));
    }
    // The exporter's scope has ended by now, so nothing of it is still open when the folder is
    // checked.
    QVERIFY(!QDir(disk.path()).exists(QStringLiteral("Chats")));
}

QTEST_MAIN(TestHtmlExporter)
#include "tst_htmlexporter.moc"
