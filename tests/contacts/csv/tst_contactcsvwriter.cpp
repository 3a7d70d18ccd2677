/*
 * Exports contacts to a file in a temporary directory and compares the bytes read back with what
 * is expected. A layout with a small column table pins down the quoting, the column order and the
 * way a header without a column finds its value. Three of the program's own writers are then each
 * run twice over a contact that changes in between. The date format is checked directly, without a
 * file.
 */
#include "contacts/csv/contactcsvwriter.h"
#include "contacts/csv/data2csv.h"
#include "contacts/csv/export2csv_aol.h"
#include "contacts/csv/export2csv_hotmail.h"
#include "text/textsink.h"
#include "support/testsupport.h"

#include <functional>
#include <memory>

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Cell = CsvCell<NoPicks>;

QString firstName(const Cell &cell)
{
    return cell.contact.firstName;
}

// A line break in the notes reaches the file as a backslash followed by n, which keeps the contact
// on a single physical line.
QString notes(const Cell &cell)
{
    return ContactCsvWriter::escapeLineBreaks(cell.contact.notes);
}

// This function and the next ignore the contact and return fixed words, so the exported cell tells
// which of the two was called.
QString workPhone(const Cell &)
{
    return QStringLiteral("work");
}

QString homePhone(const Cell &)
{
    return QStringLiteral("home");
}

// Table order is column order. A null function still gives a header and an empty quoted cell, as
// "Unwritten" shows, and the trailing space of "Note " is kept in the header. The last entry, with
// a null name, ends the table and adds no column.
const CsvColumn<NoPicks> kColumns[] = {
    {QStringLiteral("First"), firstName},
    {QStringLiteral("Work Phone"), workPhone},
    {QStringLiteral("Unwritten"), nullptr},
    {QStringLiteral("Home Phone"), homePhone},
    {QStringLiteral("Note "), notes},
    {QString(), nullptr}
};

// A fixed layout as the mail-service writers build them: a table, nothing else.
class FixedLayout : public CsvLayout<NoPicks>
{
public:
    FixedLayout(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups)
        : CsvLayout(contacts, groups, kColumns, columnRules<kColumns>())
    {
    }
    QStringList extraHeaders;

protected:
    // Extra headers follow those of the table and have no entry there, so their cells can only
    // come from a lookup by header name.
    QStringList headerList() override { return CsvLayout::headerList() + extraHeaders; }
};

} // namespace

class TestContactCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void fixedRowEnclosesEveryCellOnce();
    // Qt Test runs a slot once for each row set up by the slot of the same name ending in _data,
    // so the two names have to stay in step.
    void headerLookup_data();
    void headerLookup();
    void formatDate_data();
    void formatDate();
    void secondExportFollowsChangedContacts_data();
    void secondExportFollowsChangedContacts();
};

void TestContactCsvWriter::fixedRowEnclosesEveryCellOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IosContact plain;
    plain.firstName = QStringLiteral("Ann");
    IosContact awkward;
    awkward.firstName = QStringLiteral("Acme, \"Inc\"");
    awkward.notes = QString::fromUtf8("line \"one\"\nline two, é");
    const QList<const IosContact *> contacts{&plain, &awkward};
    const QMap<QString, qint64> groups;

    FixedLayout writer(contacts, groups);
    const QString path = dir.filePath(QStringLiteral("fixed.csv"));
    QCOMPARE(writer.exportContacts(path), 0);
    // The file starts with the UTF-8 byte order mark. Each row after the header is preceded by a
    // line feed and none follows the last one, so a final line end would fail the comparison.
    // Quotes inside a cell are doubled: Acme, "Inc" becomes "Acme, ""Inc""".
    const QByteArray expected =
        "\xEF\xBB\xBF\"First\",\"Work Phone\",\"Unwritten\",\"Home Phone\",\"Note \""
        "\n\"Ann\",\"work\",\"\",\"home\",\"\""
        "\n\"Acme, \"\"Inc\"\"\",\"work\",\"\",\"home\",\"line \"\"one\"\"\\nline two, \xC3\xA9\"";
    QCOMPARE(testsupport::readAll(path), expected);
}

void TestContactCsvWriter::headerLookup_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QByteArray>("cell");
    // "Phone" occurs in both "Work Phone" and "Home Phone". The keys are tried in ascending order,
    // so "Home Phone" wins although "Work Phone" stands first in the table.
    QTest::newRow("first word found in keys in ascending order")
        << QStringLiteral("Phone 9 - Value") << QByteArray("\"home\"");
    // "Unwr" does match "Unwritten", but that column has no function, so the cell is as empty as
    // when nothing matches.
    QTest::newRow("key without a writer") << QStringLiteral("Unwr") << QByteArray("\"\"");
    QTest::newRow("first word only") << QStringLiteral("Note 2") << QByteArray("\"n\"");
    QTest::newRow("no key holds the word") << QStringLiteral("Zip 1") << QByteArray("\"\"");
    QTest::newRow("case-sensitive") << QStringLiteral("phone 1") << QByteArray("\"\"");
    QTest::newRow("word inside a longer key") << QStringLiteral("Fir 1") << QByteArray("\"Ann\"");
}

void TestContactCsvWriter::headerLookup()
{
    QFETCH(QString, header);
    QFETCH(QByteArray, cell);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IosContact contact;
    contact.firstName = QStringLiteral("Ann");
    contact.notes = QStringLiteral("n");
    const QList<const IosContact *> contacts{&contact};
    const QMap<QString, qint64> groups;
    FixedLayout writer(contacts, groups);
    writer.extraHeaders = QStringList{header};
    const QString path = dir.filePath(QStringLiteral("fixed.csv"));
    QCOMPARE(writer.exportContacts(path), 0);
    const QByteArray bytes = testsupport::readAll(path);
    // The extra header comes last, so its cell closes the file. Including the two cells before it
    // in the comparison shows that the looked-up value landed behind the table's own columns.
    QVERIFY2(bytes.endsWith(",\"home\",\"n\"," + cell), bytes.constData());
}

void TestContactCsvWriter::formatDate_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    // One minute before midnight, so a shift of the time would show as another day.
    QTest::newRow("7 March") << QDateTime(QDate(2012, 3, 7), QTime(23, 59)) << "03/07/2012";
    QTest::newRow("end of year") << QDateTime(QDate(1969, 12, 31), QTime(0, 0)) << "12/31/1969";
    // Years are padded to four digits, so 812 reads 0812, but a longer year such as 10000 is
    // written in full.
    QTest::newRow("early year") << QDateTime(QDate(812, 1, 2), QTime(0, 0)) << "01/02/0812";
    QTest::newRow("first year") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << "01/01/0001";
    QTest::newRow("last four-digit year") << QDateTime(QDate(9999, 12, 31), QTime(0, 0))
                                          << "12/31/9999";
    QTest::newRow("five-digit year") << QDateTime(QDate(10000, 1, 2), QTime(0, 0))
                                     << "01/02/10000";
    QTest::newRow("null") << QDateTime() << QString();
    // 2001 was not a leap year, so the date is invalid and must give an empty text, just like a
    // null one.
    QTest::newRow("invalid") << QDateTime(QDate(2001, 2, 29), QTime(0, 0)) << QString();
}

void TestContactCsvWriter::formatDate()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(ContactCsvWriter::formatDate(dateTime), text);
}

typedef std::function<std::unique_ptr<ContactCsvWriter>(const QList<const IosContact *> &,
                                                        const QMap<QString, qint64> &)>
    WriterMaker;
// Lets a maker be stored as a column of test data and fetched again with QFETCH.
Q_DECLARE_METATYPE(WriterMaker)

void TestContactCsvWriter::secondExportFollowsChangedContacts_data()
{
    QTest::addColumn<WriterMaker>("make");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The same contact, changed between two exports by one writer: what a writer keeps per
    // contact must not outlive its export.
    QTest::newRow("generic groups") << WriterMaker([](auto &contacts, auto &groups) {
        return std::unique_ptr<ContactCsvWriter>(new Data2CSV(contacts, groups));
    }) << QByteArray(",Family") << QByteArray(",Work");
    // The cells form five pairs of number and type. The work number fills the last pair and the
    // home number the first, so relabelling the phone must both fill one slot and empty the other.
    QTest::newRow("aol phone slots") << WriterMaker([](auto &contacts, auto &groups) {
        return std::unique_ptr<ContactCsvWriter>(new Export2csv_Aol(contacts, groups));
    }) << QByteArray("\"\",\"Home\",\"\",\"Fax\",\"\",\"Cellular\",\"\",\"Pager\",\"555\",\"Work\"")
       << QByteArray("\"555\",\"Home\",\"\",\"Fax\",\"\",\"Cellular\",\"\",\"Pager\",\"\",\"Work\"");
    // Ten phone cells in a row: as a work number 555 stands in the second, as a home number in the
    // seventh.
    QTest::newRow("hotmail phone picks") << WriterMaker([](auto &contacts, auto &groups) {
        return std::unique_ptr<ContactCsvWriter>(new Export2CSV_HotMail(contacts, groups));
    }) << QByteArray("\"\",\"555\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"")
       << QByteArray("\"\",\"\",\"\",\"\",\"\",\"\",\"555\",\"\",\"\",\"\"");
}

void TestContactCsvWriter::secondExportFollowsChangedContacts()
{
    QFETCH(WriterMaker, make);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IosContact contact;
    contact.firstName = QStringLiteral("Ann");
    auto *phone = new IosContactSimpleProperty(IosContactProperty::CategoryPhone);
    phone->label = QStringLiteral("work");
    phone->value = QStringLiteral("555");
    contact.phones.append(phone);
    contact.groupIds.insert(1);
    // The list holds a pointer, so changes made to the contact after the writer is built are
    // visible to its next export.
    const QList<const IosContact *> contacts{&contact};
    const QMap<QString, qint64> groups{{QStringLiteral("Family"), 1}, {QStringLiteral("Work"), 2}};
    const std::unique_ptr<ContactCsvWriter> writer = make(contacts, groups);

    const QString path = dir.filePath(QStringLiteral("contacts.csv"));
    QCOMPARE(writer->exportContacts(path), 0);
    const QByteArray first = testsupport::readAll(path);
    QVERIFY2(first.contains(before), first.constData());

    // Changes the label through the pointer kept from above and replaces the group, which covers
    // what each of the three data rows looks at.
    phone->label = QStringLiteral("home");
    contact.groupIds = {2};
    QCOMPARE(writer->exportContacts(path), 0);
    const QByteArray second = testsupport::readAll(path);
    QVERIFY2(second.contains(after), second.constData());
    // Finding the new text is not enough: a leftover from the first export could stand beside it.
    QVERIFY(!second.contains(before));
}

QTEST_GUILESS_MAIN(TestContactCsvWriter)
#include "tst_contactcsvwriter.moc"
