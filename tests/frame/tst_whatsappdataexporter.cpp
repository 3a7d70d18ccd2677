/*
 * Runs WhatsAppDataExporter::export2 on note and calendar records and checks its result together
 * with what is left on disk. A finished export and a code without a writer both return 0, while a
 * missing record set, a stop and a full disk return 1. A document lands in a folder named after
 * the kind, as in Notes/Ann's Notes.csv, and a failed export must take away what it made but leave
 * what was there before. The tests that stop an export set the progress callback before calling
 * export2.
 */
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "frame/whatsappdataexporter.h"
#include "support/smalldisk.h"
#include "support/calendarreaders.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The order matches the five values that addNote() passes. The CSV rows of the tests rely on
// "Title" being first, as the file must start with its letters.
const QStringList kNoteColumns{QStringLiteral("Title"), QStringLiteral("Created"),
                               QStringLiteral("Modified"), QStringLiteral("Folder"),
                               QStringLiteral("Body")};

// Flags of 0 leave the note unmarked. Such a note is exported when the last argument of export2()
// is true and passed over when it is false.
void addNote(PRData &data, const QString &title, int flags = 0)
{
    auto *note = new PRNoteItem({title, QStringLiteral("2026-01-02"), QStringLiteral("2026-01-03"),
                                 QStringLiteral("Notes"), QStringLiteral("body")});
    note->setFlags(flags);
    data.addItem(note);
}

// Returning true asks the exporter to stop, here at the first progress call.
bool stopAtOnce(void *, int, int)
{
    return true;
}

// Lists names in order, without "." and "..", so an empty folder gives an empty list. A folder
// that does not exist gives an empty list too.
QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestWhatsAppDataExporter : public QObject
{
    Q_OBJECT

private slots:
    void unhandledCodesTouchNothing_data();
    void unhandledCodesTouchNothing();
    void noRecordSetFails();
    void documentsPerCode_data();
    void documentsPerCode();
    void nothingMarkedLeavesEmptyDocument();
    void stopOnFirstCallRollsBack();
    void stopKeepsExistingFolder();
    void fullDiskFails();
};

void TestWhatsAppDataExporter::unhandledCodesTouchNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("vCard") << int(FT_VCARD);
    QTest::newRow("Outlook CSV") << int(FT_CSV_OUTLOOK);
    QTest::newRow("0") << 0;
    QTest::newRow("11") << 11;
}

void TestWhatsAppDataExporter::unhandledCodesTouchNothing()
{
    QFETCH(int, code);
    QTemporaryDir base;
    PRData data(PRData::Notes, kNoteColumns);
    addNote(data, QStringLiteral("a"));
    WhatsAppDataExporter exporter;
    // The set holds a note and the last argument asks for all, so the empty folder is due to the
    // code alone and not to a lack of records.
    QCOMPARE(exporter.export2(&data, base.path(), DATA_FT(code), QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 1, true),
             0);
    QVERIFY(entries(base.path()).isEmpty());
}

void TestWhatsAppDataExporter::noRecordSetFails()
{
    QTemporaryDir base;
    WhatsAppDataExporter exporter;
    // A null record set is an error, unlike an unhandled code, and it is found before the folder
    // for the kind is left on disk.
    QCOMPARE(exporter.export2(nullptr, base.path(), FT_CSV, QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 1, true),
             1);
    QVERIFY(entries(base.path()).isEmpty());
}

void TestWhatsAppDataExporter::documentsPerCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QByteArray>("start");
    // The length is given because the text holds zero bytes, at the first of which QByteArray
    // would otherwise end. Six bytes are the two-byte mark plus "T" and "i" at two bytes each.
    QTest::newRow("notes CSV") << int(FT_CSV) << int(PRData::Notes) << "Ann's Notes.csv"
                               << QByteArray("\xFF\xFET\0i\0", 6);
    // The TXT document starts with an empty line: the mark, CR, LF and "T" make eight bytes.
    QTest::newRow("notes TXT") << int(FT_TXT) << int(PRData::Notes) << "Ann's Notes.txt"
                               << QByteArray("\xFF\xFE\r\0\n\0T\0", 8);
    // The literal is split after the mark because the B of BEGIN is a hex digit and would be read
    // as part of the escape \xBF. The document is still called Notes, as its name follows the
    // argument and not the data type.
    QTest::newRow("calendar") << int(FT_ICS) << int(PRData::Calendar) << "Ann's Notes.ics"
                              << QByteArray("\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n");
}

void TestWhatsAppDataExporter::documentsPerCode()
{
    QFETCH(int, code);
    QFETCH(int, dataType);
    QFETCH(QString, document);
    QFETCH(QByteArray, start);
    QTemporaryDir base;
    PRData data(dataType, kNoteColumns);
    if (dataType == PRData::Calendar)
        data.addItem(new PRCalendarItem({QStringLiteral("Meeting")}));
    else
        addNote(data, QStringLiteral("a"));
    WhatsAppDataExporter exporter;
    QCOMPARE(exporter.export2(&data, base.path(), DATA_FT(code), QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 1, true),
             0);
    // Compares the whole listing, so a stray or temporary file beside the document fails the test
    // too.
    QCOMPARE(entries(base.filePath(QStringLiteral("Notes"))), QStringList{document});
    QVERIFY(testsupport::readAll(base.filePath(QStringLiteral("Notes/") + document))
                .startsWith(start));
    if (dataType == PRData::Calendar) {
        // The record has no start, so the calendar has no event, and reads so.
        QJsonArray events;
        QString errors;
        QVERIFY2(testsupport::readWithEveryReader(base.filePath(QStringLiteral("Notes/") + document),
                                                  events, errors),
                 qPrintable(errors));
        // The readers accepted the file and found no events, so a calendar without events is still
        // a well-formed one.
        QCOMPARE(events, QJsonArray());
    }
}

void TestWhatsAppDataExporter::nothingMarkedLeavesEmptyDocument()
{
    QTemporaryDir base;
    PRData data(PRData::Notes, kNoteColumns);
    addNote(data, QStringLiteral("a"));
    WhatsAppDataExporter exporter;
    exporter.setProgressCallback(stopAtOnce, nullptr);
    // The last argument is false and the note is unmarked, so no record qualifies. The result is 0
    // although the callback would ask to stop, so no stop took effect here.
    QCOMPARE(exporter.export2(&data, base.path(), FT_TXT, QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 1, false),
             0);
    // A size of 0 means that not even a byte order mark was written.
    QCOMPARE(QFileInfo(base.filePath(QStringLiteral("Notes/Ann's Notes.txt"))).size(), qint64(0));
}

void TestWhatsAppDataExporter::stopOnFirstCallRollsBack()
{
    QTemporaryDir base;
    PRData data(PRData::Notes, kNoteColumns);
    addNote(data, QStringLiteral("a"));
    WhatsAppDataExporter exporter;
    exporter.setProgressCallback(stopAtOnce, nullptr);
    QCOMPARE(exporter.export2(&data, base.path(), FT_CSV, QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 1, true),
             1);
    // The folder for the kind is gone as well, not just the document in it.
    QVERIFY(entries(base.path()).isEmpty());
}

void TestWhatsAppDataExporter::stopKeepsExistingFolder()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("Notes")));
    // The old file has the very name the export would use, so writing straight over it would show
    // as changed content.
    QVERIFY(testsupport::writeAll(base.filePath(QStringLiteral("Notes/Ann's Notes.csv")), "old"));
    PRData data(PRData::Notes, kNoteColumns);
    addNote(data, QStringLiteral("a"));
    WhatsAppDataExporter exporter;
    exporter.setProgressCallback(stopAtOnce, nullptr);
    QCOMPARE(exporter.export2(&data, base.path(), FT_CSV, QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 1, true),
             1);
    // The folder existed before the export, so the rollback must leave it, with its one file and
    // nothing added.
    QCOMPARE(entries(base.filePath(QStringLiteral("Notes"))),
             QStringList{QStringLiteral("Ann's Notes.csv")});
    QCOMPARE(testsupport::readAll(base.filePath(QStringLiteral("Notes/Ann's Notes.csv"))),
             QByteArray("old"));
}

void TestWhatsAppDataExporter::fullDiskFails()
{
    // 64 * 1024 is 65536 bytes, while the bodies of text below need 40 * 1000 * 2 = 80000, so the
    // write must run out of room.
    testsupport::SmallDisk disk(64 * 1024);
    QVERIFY(disk.isValid());
    PRData data(PRData::Notes, kNoteColumns);
    // 40 notes of 1000 characters: about 80 KiB of UTF-16.
    for (int i = 0; i < 40; ++i)
        addNote(data, QString(1000, QLatin1Char('n')));
    WhatsAppDataExporter exporter;
    // No progress callback is set, so the 1 cannot come from a stop.
    QCOMPARE(exporter.export2(&data, disk.path(), FT_CSV, QStringLiteral("Ann"),
                              QStringLiteral("Notes"), 40, true),
             1);
    // Whatever reached the disk before it filled up has been removed, along with the folder.
    QVERIFY(entries(disk.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestWhatsAppDataExporter)
#include "tst_whatsappdataexporter.moc"
