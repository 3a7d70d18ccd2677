/*
 * Runs CPlainFileExporter against real folders and judges it by the files and bytes left on disk.
 * Each test walks the same life cycle: construct with a suffix and a per-item flag, set codec or
 * file name, initialise with base folder, owner and kind, hand over text or attachments, then call
 * finish(). finish(true) keeps the output, while finish(false) takes back what the exporter made.
 * Every test has a temporary folder or small disk of its own, so the tests share no state and can
 * run in any order.
 */
#include "output/cplainfileexporter.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test finds tests through the meta-object, so a test has to be declared under private slots to
// run. A slot ending in _data runs first and fills the table for the slot of the same name, which
// then runs once per row.
class TestPlainFileExporter : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void emptyExportLeavesEmptyDocument();
    void namesFollowOwnerAndKind_data();
    void namesFollowOwnerAndKind();
    void changedFileName();
    void attachmentFolderOnDemand();
    void perItemFiles();
    void rollbackRemovesCreatedFolder();
    void rollbackKeepsExistingFolder();
    void folderThatCannotBeCreated();
    void fileWhereKindFolderStands();
    void exportFileAppendsAmr();
    void exportFileFallsBackToBaseDir();
    void fullDiskCommitRollsBack();
};

void TestPlainFileExporter::encodings_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("codec");
    // The literals are split after the mark because a hex escape takes every hex digit that
    // follows: "\xFEa" would be read as one oversized escape.
    QTest::addColumn<QByteArray>("expected");
    // "a", tab, "é", line feed: U+0061 U+0009 U+00E9 U+000A.
    QTest::newRow("csv UTF16") << ".csv" << "UTF16"
                               << QByteArray("\xFF\xFE" "a\0\t\0\xE9\0\n\0", 10);
    // The length must be given, since the text contains zero bytes and a plain C string would end
    // at the first. Ten is 2 bytes of mark plus four characters of 2 bytes.
    QTest::newRow("txt UTF-16") << ".txt" << "UTF-16"
                                << QByteArray("\xFF\xFE" "a\0\t\0\xE9\0\n\0", 10);
    // No zero bytes here, so the length can be left out. The é takes two bytes, giving 3 + 5 = 8.
    QTest::newRow("ics UTF-8") << ".ics" << "UTF-8" << QByteArray("\xEF\xBB\xBF" "a\t\xC3\xA9\n");
    // Same bytes as the upper-case row: the case of the codec name makes no difference.
    QTest::newRow("lower-case utf-16") << ".txt" << "utf-16"
                                       << QByteArray("\xFF\xFE" "a\0\t\0\xE9\0\n\0", 10);
    // Other codecs go through Qt's encoders: a mark only where the encoding has one.
    QTest::newRow("UTF-16BE") << ".txt" << "UTF-16BE"
                              << QByteArray("\xFE\xFF" "\0a\0\t\0\xE9\0\n", 10);
    // No mark is expected although encodings() asks for one, and é is the single byte E9.
    QTest::newRow("ISO-8859-1") << ".txt" << "ISO-8859-1" << QByteArray("a\t\xE9\n");
    // An unknown name is no error: initialising and writing still succeed, and the mark is written
    // too.
    QTest::newRow("unknown codec is UTF-8") << ".txt" << "no-such-codec"
                                            << QByteArray("\xEF\xBB\xBF" "a\t\xC3\xA9\n");
}

void TestPlainFileExporter::encodings()
{
    QFETCH(QString, suffix);
    QFETCH(QString, codec);
    QFETCH(QByteArray, expected);
    QTemporaryDir base;
    {
        // The inner block destroys the exporter before the file is read back.
        CPlainFileExporter target(suffix, false);
        target.setCodec(codec, true);
        QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"),
                                    QStringLiteral("Notes")));
        // The text is split over two calls to show that the mark comes once, at the start, and
        // that nothing is inserted between the pieces.
        QVERIFY(target.exportData(QStringLiteral("a\t\u00e9")));
        QVERIFY(target.exportData(QStringLiteral("\n")));
        QVERIFY(target.finish(true));
    }
    // The kind names the folder; owner, "'s " and kind name the file, with the suffix appended as
    // given.
    QCOMPARE(testsupport::readAll(base.filePath(QStringLiteral("Notes/Ann's Notes") + suffix)),
             expected);
}

void TestPlainFileExporter::emptyExportLeavesEmptyDocument()
{
    QTemporaryDir base;
    CPlainFileExporter target(QStringLiteral(".ics"), false);
    target.setCodec(QStringLiteral("UTF-8"), true);
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"),
                                QStringLiteral("Calendar")));
    QVERIFY(target.finish(true));
    const QString path = base.filePath(QStringLiteral("Calendar/Ann's Calendar.ics"));
    QVERIFY(QFileInfo::exists(path));
    // A mark was requested, yet the size is zero: without text, not even the mark is written.
    QCOMPARE(QFileInfo(path).size(), qint64(0));
}

void TestPlainFileExporter::namesFollowOwnerAndKind_data()
{
    QTest::addColumn<QString>("owner");
    // Listed in the order QDir::Name gives, where "(" sorts before ".", so the numbered file comes
    // first although it is created second.
    QTest::addColumn<QStringList>("files");
    // The slash and the colon are dropped from the owner, leaving "Ann".
    QTest::newRow("cleaned") << QStringLiteral("A/n:n")
                             << QStringList{QStringLiteral("Ann's Notes(1).txt"),
                                            QStringLiteral("Ann's Notes.txt")};
    // Percent signs in a name are text, not placeholders of the numbered name.
    QTest::newRow("percent signs") << QStringLiteral("50%2 %3")
                                   << QStringList{QStringLiteral("50%2 %3's Notes(1).txt"),
                                                  QStringLiteral("50%2 %3's Notes.txt")};
}

void TestPlainFileExporter::namesFollowOwnerAndKind()
{
    QFETCH(QString, owner);
    QFETCH(QStringList, files);
    QTemporaryDir base;
    // The first pass keeps its empty document, so the second finds the name taken and must move on
    // to "(1)".
    for (int i = 0; i < 2; ++i) {
        CPlainFileExporter target(QStringLiteral(".txt"), false);
        QVERIFY(target.initExporter(QDir(base.path()), owner, QStringLiteral("Notes")));
        QVERIFY(target.finish(true));
    }
    QDir folder(base.filePath(QStringLiteral("Notes")));
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), files);
}

void TestPlainFileExporter::changedFileName()
{
    QTemporaryDir base;
    CPlainFileExporter target(QStringLiteral(".csv"), false);
    // Set before initExporter(). The new name replaces the whole "Ann's Notes" part, while folder
    // and suffix stay as they were.
    target.changeFileName(QStringLiteral("export"));
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    QVERIFY(target.finish(true));
    QVERIFY(QFileInfo::exists(base.filePath(QStringLiteral("Notes/export.csv"))));
}

void TestPlainFileExporter::attachmentFolderOnDemand()
{
    QTemporaryDir base;
    CPlainFileExporter target(QStringLiteral(".txt"), false);
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    const QString attachments = base.filePath(QStringLiteral("Notes/Attachment"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(!target.exportDepends(image, QStringLiteral("red.png")));
    // The refused image must not leave an empty attachment folder behind; the folder appears with
    // the first attachment that is accepted.
    QVERIFY(!QFileInfo::exists(attachments));
    QVERIFY(target.exportDepends(QByteArray("xyz"), QStringLiteral("bytes.bin")));
    const QString source = base.filePath(QStringLiteral("source.dat"));
    QVERIFY(testsupport::writeAll(source, "data"));
    // A string as first argument is the path of a file to copy, unlike the byte array above, which
    // is the content itself.
    QVERIFY(target.exportDepends(source, QStringLiteral("copy.dat")));
    QVERIFY(target.finish(true));
    QCOMPARE(testsupport::readAll(attachments + QStringLiteral("/bytes.bin")), QByteArray("xyz"));
    QCOMPARE(testsupport::readAll(attachments + QStringLiteral("/copy.dat")), QByteArray("data"));
}

void TestPlainFileExporter::perItemFiles()
{
    QTemporaryDir base;
    CPlainFileExporter target(QStringLiteral(".txt"), true);
    // Without a mark, the files can be compared with the bare text.
    target.setCodec(QStringLiteral("UTF-8"), false);
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    // Both items use the same name, so the second must go to "item(1)" instead of overwriting or
    // extending the first.
    for (const char *text : {"one", "two"}) {
        QVERIFY(target.itemExportBegin(QStringLiteral("item")));
        target.exportData(QString::fromLatin1(text));
        QVERIFY(target.itemExportEnd());
    }
    QVERIFY(target.finish(true));
    QCOMPARE(testsupport::readAll(base.filePath(QStringLiteral("Notes/item.txt"))), QByteArray("one"));
    QCOMPARE(testsupport::readAll(base.filePath(QStringLiteral("Notes/item(1).txt"))),
             QByteArray("two"));
}

void TestPlainFileExporter::rollbackRemovesCreatedFolder()
{
    QTemporaryDir base;
    CPlainFileExporter target(QStringLiteral(".csv"), false);
    QVERIFY(target.initExporterWithSubDir(QDir(base.path()), QStringLiteral("Ann"),
                                          QStringLiteral("Notes"), QStringLiteral("part")));
    target.exportData(QStringLiteral("text"));
    QVERIFY(target.exportDepends(QByteArray("x"), QStringLiteral("a.bin")));
    // The result tells whether the rollback worked, so it is true even though the export is
    // abandoned.
    QVERIFY(target.finish(false));
    QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("Notes"))));
}

void TestPlainFileExporter::rollbackKeepsExistingFolder()
{
    QTemporaryDir base;
    // The folder exists before the exporter starts, so a rollback may remove the new document but
    // not the folder or its older file.
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("Notes")));
    const QString older = base.filePath(QStringLiteral("Notes/older.txt"));
    QVERIFY(testsupport::writeAll(older, "kept"));
    CPlainFileExporter target(QStringLiteral(".txt"), false);
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    target.exportData(QStringLiteral("text"));
    QVERIFY(target.finish(false));
    QCOMPARE(QDir(base.filePath(QStringLiteral("Notes"))).entryList(QDir::Files),
             QStringList{QStringLiteral("older.txt")});
    QCOMPARE(testsupport::readAll(older), QByteArray("kept"));
}

void TestPlainFileExporter::folderThatCannotBeCreated()
{
    QTemporaryDir base;
    // A file where the destination directory should be: no folder can be made under it.
    const QString blocker = base.filePath(QStringLiteral("blocker"));
    QVERIFY(testsupport::writeAll(blocker, "file"));
    CPlainFileExporter target(QStringLiteral(".txt"), false);
    QVERIFY(!target.initExporter(QDir(blocker), QStringLiteral("Ann"), QStringLiteral("Notes")));
    QCOMPARE(target.getExportType(), QString());
    // finish(false) must also succeed after a failed initialisation, when there is nothing to take
    // back.
    QVERIFY(target.finish(false));
    QCOMPARE(testsupport::readAll(blocker), QByteArray("file"));
}

void TestPlainFileExporter::fileWhereKindFolderStands()
{
    QTemporaryDir base;
    // Unlike the previous test, the destination itself is usable; just the name of the kind folder
    // is taken by a file.
    const QString blocker = base.filePath(QStringLiteral("Notes"));
    QVERIFY(testsupport::writeAll(blocker, "file"));
    CPlainFileExporter target(QStringLiteral(".txt"), false);
    QVERIFY(!target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    QVERIFY(target.finish(false));
    // Lists files and folders alike, which also rules out a fallback such as a numbered folder.
    QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Notes")});
    QCOMPARE(testsupport::readAll(blocker), QByteArray("file"));
}

void TestPlainFileExporter::exportFileAppendsAmr()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("Notes")));
    const QString source = base.filePath(QStringLiteral("voice.m4a"));
    QVERIFY(testsupport::writeAll(source, "first"));
    CPlainFileExporter target(QStringLiteral(".txt"), false);
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    QVERIFY(target.exportFile(source, QStringLiteral("Notes")));
    // Changing the source between the calls shows which copy survives: the second call reports
    // success but leaves the existing copy alone.
    QVERIFY(testsupport::writeAll(source, "second"));
    QVERIFY(target.exportFile(source, QStringLiteral("Notes")));
    QVERIFY(target.finish(true));
    // ".amr" is added after the existing extension, not put in its place.
    QCOMPARE(testsupport::readAll(base.filePath(QStringLiteral("Notes/voice.m4a.amr"))),
             QByteArray("first"));
}

void TestPlainFileExporter::exportFileFallsBackToBaseDir()
{
    QTemporaryDir base;
    const QString source = base.filePath(QStringLiteral("voice"));
    QVERIFY(testsupport::writeAll(source, "audio"));
    CPlainFileExporter target(QStringLiteral(".txt"), false);
    QVERIFY(target.initExporter(QDir(base.path()), QStringLiteral("Ann"), QStringLiteral("Notes")));
    // The second argument names a folder under the base. As "Missing" does not exist, the copy
    // lands in the base folder, where the added suffix keeps it apart from its source.
    QVERIFY(target.exportFile(source, QStringLiteral("Missing")));
    QVERIFY(target.finish(true));
    QCOMPARE(testsupport::readAll(base.filePath(QStringLiteral("voice.amr"))), QByteArray("audio"));
}

void TestPlainFileExporter::fullDiskCommitRollsBack()
{
    testsupport::SmallDisk disk(64 * 1024);
    QVERIFY(disk.isValid());
    {
        CPlainFileExporter target(QStringLiteral(".csv"), false);
        target.setCodec(QStringLiteral("UTF16"), true);
        QVERIFY(target.initExporter(QDir(disk.path()), QStringLiteral("Ann"),
                                    QStringLiteral("Notes")));
        // 96 KiB of UTF-16 text does not fit.
        const QString line = QString(1023, QLatin1Char('x')) + QLatin1Char('\n');
        // 48 lines of 1024 characters at 2 bytes make 98304 bytes, against a disk of 65536. The
        // results are ignored because the test is about what finish() reports.
        for (int i = 0; i < 48; ++i)
            target.exportData(line);
        // A failed commit has to roll back by itself: no finish(false) follows, yet the kind
        // folder must be gone.
        QVERIFY(!target.finish(true));
    }
    QVERIFY(!QFileInfo::exists(disk.path() + QStringLiteral("/Notes")));
}

QTEST_GUILESS_MAIN(TestPlainFileExporter)
#include "tst_plainfileexporter.moc"
