/*
 * Checks the CSV files that the AOL, Hotmail and Outlook layouts produce, from whole sample
 * contacts down to the bytes of one field. Contacts go through DataExporter into files in a
 * temporary folder, and the results are read by Python's csv module, as raw bytes, or back through
 * DataImporter. The header lists and fixed cells at the top are the shared expectation for the
 * layouts, and the data functions add the expected values. initTestCase must run first, since it
 * makes the samples and the imported contacts that later tests use, and cleanupTestCase frees
 * both. The last test covers the exporter's result codes for failed and stopped writes.
 */
#include "contactdescription.h"
#include "samplecontacts.h"
#include "support/testsupport.h"

#include "contacts/csv/importfromcsv.h"
#include "frame/dataexporter.h"
#include "frame/dataimporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace samplecontacts;

// Maps a column header to its cell. The alias also keeps the comma of the template arguments out
// of QFETCH, which would otherwise take it as a separator between macro arguments. Iteration runs
// in key order, not column order, so positions have to come from the header lists.
typedef QMap<QString, QString> Cells;
// Needed before DATA_FT can be a test data column, and it has to stand at global scope, outside
// the namespace below.
Q_DECLARE_METATYPE(DATA_FT)

namespace {

// The order and spelling must match the exported header row exactly, because the lists are
// compared whole. "BusinessCountry " ends in a blank, and expected cells have to use the same key
// with that blank, or the lookup finds nothing.
const QStringList kAolHeaders = {
    "FirstName", "LastName", "ScreenName", "NickName", "E-mail", "E-mail2", "Phone1",
    "Phone1Type", "Phone2", "Phone2Type", "Phone3", "Phone3Type", "Phone4", "Phone4Type",
    "Phone5", "Phone5Type", "Company", "JobTitle", "Department", "BusinessStreet",
    "BusinessCity", "BusinessState", "BusinessPostalCode", "BusinessCountry ", "HomeStreet",
    "HomeCity", "HomeState", "HomePostalCode", "HomeCountry", "Spouse", "FamilyNames",
    "Birthday", "Anniversary", "Notes"};

// This layout has no column for a nickname or an instant messenger, so those members of the first
// sample are expected to read back empty.
const QStringList kHotmailHeaders = {
    "First Name", "Middle Name", "Last Name", "Title", "Suffix", "Given Name Yomi",
    "Family Name Yomi", "Home Street", "Home City", "Home State", "Home Postal Code",
    "Home Country", "Company", "Department", "Job Title", "Business Street", "Business City",
    "Business State", "Business Postal Code", "Business Country", "Other Street", "Other City",
    "Other State", "Other Postal Code", "Other Country", "Business Fax", "Business Phone",
    "Business Phone 2", "Car Phone", "Company Main Phone", "Home Fax", "Home Phone",
    "Home Phone 2", "Mobile Phone", "Pager", "Anniversary", "Birthday", "E-mail Address",
    "E-mail Type", "E-mail 2 Address", "E-mail 2 Type", "E-mail 3 Address", "E-mail 3 Type",
    "Notes", "Spouse", "Web Page"};

// There is no anniversary, spouse or fax column here, so the sample's anniversary and spouse do
// not appear in the expected Outlook cells. The sample's fax number 0102 appears under "Business
// Phone" instead.
const QStringList kOutlookHeaders = {
    "First Name", "Middle Name", "Last Name", "Title", "Suffix", "Nickname", "E-mail Address",
    "E-mail 2 Address", "E-mail 3 Address", "Home Phone", "Home Phone 2", "Business Phone",
    "Business Phone 2", "Mobile Phone", "Car Phone", "Other Phone", "IMAddress", "Job Title",
    "Department", "Company", "Business Street", "Business City", "Business State",
    "Business Postal Code", "Business Country/Region", "Home Street", "Home City", "Home State",
    "Home Postal Code", "Home Country/Region", "Other Street", "Other City", "Other State",
    "Other Postal Code", "Other Country/Region", "Personal Web Page", "Birthday", "Notes"};

// The cells every row of a layout holds whatever the contact.
const Cells kAolFixed = {{"Phone1Type", "Home"}, {"Phone2Type", "Fax"},
                         {"Phone3Type", "Cellular"}, {"Phone4Type", "Pager"},
                         {"Phone5Type", "Work"}};
// The type words stand even when the address beside them is empty: a contact without e-mails still
// gets SMTP three times.
const Cells kHotmailFixed = {{"E-mail Type", "SMTP"}, {"E-mail 2 Type", "SMTP"},
                             {"E-mail 3 Type", "SMTP"}};

// Outlook is the default branch, so a code other than the two named ones also gets the Outlook
// headers. A new layout needs its own case here, in fixedOf and in layoutName.
QStringList headersOf(DATA_FT code)
{
    switch (code) {
    case FT_CSV_AOL:
        return kAolHeaders;
    case FT_CSV_HOTMAIL:
        return kHotmailHeaders;
    default:
        return kOutlookHeaders;
    }
}

// Outlook has no constant cells, so its map is empty and a blank contact gives a row of empty
// cells.
Cells fixedOf(DATA_FT code)
{
    switch (code) {
    case FT_CSV_AOL:
        return kAolFixed;
    case FT_CSV_HOTMAIL:
        return kHotmailFixed;
    default:
        return Cells();
    }
}

// Takes the first map by value, so the shared fixed cells stay unchanged. Where both maps hold a
// key, the value from the second wins.
Cells merged(Cells cells, const Cells &more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        cells.insert(it.key(), it.value());
    return cells;
}

// Opening with newline='' stops Python from translating line ends, and splitlines(True) keeps
// them, so a line feed inside a quoted field survives into the cell. The byte-order mark is
// asserted and then cut off with text[1:], as it would otherwise stick to the first header.
const char kReadCsv[] =
    "import csv, json, sys\n"
    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
    "    text = f.read()\n"
    "assert text.startswith('\\ufeff'), 'no byte-order mark'\n"
    "print(json.dumps(list(csv.reader(text[1:].splitlines(True)))))\n";

// The file as Python's csv module reads it: a list of rows of cells.
QList<QStringList> readWithPython(const QString &path, QString *error)
{
    // The path becomes sys.argv[1] of the script.
    const QByteArray out = testsupport::runPython(QString::fromLatin1(kReadCsv), {path}, error);
    QList<QStringList> rows;
    // Output that is not a JSON array, such as none at all after a failed assertion, parses to an
    // empty array. The result is then an empty list, which callers must check before they index
    // into it.
    for (const QJsonValue &row : QJsonDocument::fromJson(out).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Returns the exporter's code unchanged: 0 is success, as exportFile treats it. The group map is a
// named local declared before the exporter, so it outlives it.
int exportTo(const QString &path, DATA_FT code, const QList<const IosContact *> &contacts)
{
    const QMap<QString, qint64> groupMap = groups();
    DataExporter exporter(contacts, groupMap);
    return exporter.export2(path, code, 2);
}

QString layoutName(DATA_FT code)
{
    return code == FT_CSV_AOL ? QStringLiteral("aol")
        : code == FT_CSV_HOTMAIL ? QStringLiteral("hotmail") : QStringLiteral("outlook");
}

// Progress callback that asks for a stop on its first call by returning true. writeFailuresAndStop
// uses it to end an export after the header.
bool stopAtOnce(void *, int, int)
{
    return true;
}

} // namespace

// Qt Test runs the private slots as tests and calls each one once per row of its _data partner.
// exportFile sits in the plain private section so that it is not run as a test.
class tst_FixedLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sampleCellsReadByPython_data();
    void sampleCellsReadByPython();
    void picks_data();
    void picks();
    void fieldBytes_data();
    void fieldBytes();
    void readBackMembers_data();
    void readBackMembers();
    void writeFailuresAndStop_data();
    void writeFailuresAndStop();

private:
    // Exports to a new file and returns its path, whether or not the export succeeded.
    QString exportFile(DATA_FT code, const QList<const IosContact *> &contacts);
    // The folder and the files in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    // Owned by this object. The tests share these contacts through const pointers, so none of them
    // may rely on changing a sample.
    QList<const IosContact *> m_samples;
    // The contacts imported from each layout's file, also owned here and deleted in
    // cleanupTestCase.
    QMap<DATA_FT, QList<IosContact *>> m_readBack;
};

// Exports the samples once per layout and imports each file again, so that the many rows of
// readBackMembers share three round trips. A failure here makes Qt Test skip the test functions.
void tst_FixedLayouts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_samples = all();
    for (DATA_FT code : {FT_CSV_AOL, FT_CSV_HOTMAIL, FT_CSV_OUTLOOK}) {
        const QString path = exportFile(code, m_samples);
        QList<IosContact *> read;
        const QMap<QString, qint64> groupMap = groups();
        DataImporter importer(path, groupMap);
        // The import gets the same FT_CSV for all three files, so the call does not tell the
        // reader which layout was written. The count of 3 includes the blank third sample, whose
        // row must not be dropped.
        QCOMPARE(importer.import(read, FT_CSV, 0), 3);
        m_readBack.insert(code, read);
    }
}

void tst_FixedLayouts::cleanupTestCase()
{
    qDeleteAll(m_samples);
    // qAsConst keeps the range loop from detaching the map, which would copy it if it were shared.
    for (const QList<IosContact *> &read : qAsConst(m_readBack))
        qDeleteAll(read);
}

QString tst_FixedLayouts::exportFile(DATA_FT code, const QList<const IosContact *> &contacts)
{
    // The counter is shared by all calls, so that no export overwrites an earlier file: the three
    // from initTestCase are aol-1.csv, hotmail-2.csv and outlook-3.csv.
    static int serial = 0;
    const QString path = m_dir.filePath(QStringLiteral("%1-%2.csv").arg(layoutName(code))
                                            .arg(++serial));
    const int result = exportTo(path, code, contacts);
    // A failed export is only reported here, since QCOMPARE cannot return from a function that
    // gives back a path. The caller then fails when it checks the content.
    if (result != 0)
        qWarning("export %s gave %d", qPrintable(layoutName(code)), result);
    return path;
}

// Lists only the cells that should hold something; sampleCellsReadByPython expects columns not
// named here to be empty. The third row of each layout is a blank contact, which leaves just the
// fixed cells.
void tst_FixedLayouts::sampleCellsReadByPython_data()
{
    QTest::addColumn<DATA_FT>("code");
    QTest::addColumn<QList<Cells>>("rows");

    const QString johnNotes = QStringLiteral("Met at the conference.\nPrefers e-mail, not calls;\n"
                                             "Desk: C:\\Users\\jsmith\\desk");
    // The form for Hotmail and Outlook: each line feed becomes a backslash and an n, while the
    // backslashes already in the path stay single.
    const QString johnNotesOneLine = QStringLiteral(
        "Met at the conference.\\nPrefers e-mail, not calls;\\nDesk: C:\\Users\\jsmith\\desk");

    // Phone4 is left out because the sample has no number for it, yet its type word Pager still
    // comes from the fixed cells. The layout has two e-mail columns, so the third address of the
    // sample is not written.
    QTest::newRow("aol") << FT_CSV_AOL << QList<Cells>{
        merged(kAolFixed, {
            {"FirstName", "John"}, {"LastName", "Smith"}, {"ScreenName", "jqs1980"},
            {"NickName", "\"Jack\""}, {"E-mail", "john@example.org"},
            {"E-mail2", "john.smith@example.com"}, {"Phone1", "+1 555 0103"},
            {"Phone2", "+1 555 0102"}, {"Phone3", "+1 555 0100"},
            {"Phone5", "+1 (555) 0101, ext. 22"}, {"Company", "Smith, Jones & Partners"},
            {"JobTitle", "Chief \"Tinkerer\""}, {"Department", "R&D; Devices"},
            {"BusinessStreet", "1 Main St\nSuite 200"}, {"BusinessCity", "Springfield"},
            {"BusinessState", "IL"}, {"BusinessPostalCode", "62701"},
            {"BusinessCountry ", "USA"}, {"HomeStreet", "Lake Road 5, \"Blue House\""},
            {"HomeCity", "Duluth"}, {"HomeState", "MN"}, {"HomePostalCode", "55802"},
            {"HomeCountry", "USA"}, {"Spouse", "Mary Smith"}, {"Birthday", "03/07/1980"},
            {"Anniversary", "06/18/2005"}, {"Notes", johnNotes}}),
        merged(kAolFixed, {
            {"FirstName", "Ann"}, {"LastName", "Lee"}, {"E-mail", "ann.lee@example.net"},
            {"Phone1", "+1 555 0110"}, {"Phone5", "+15550100"}, {"Company", "Lee Design"},
            {"JobTitle", "Owner"}, {"Birthday", "11/30/1988"}}),
        kAolFixed};

    // The Lake Road address is expected in the Other columns here, while AOL and Outlook hold it
    // in the Home columns. The number ending in 0103 has no cell in this layout.
    QTest::newRow("hotmail") << FT_CSV_HOTMAIL << QList<Cells>{
        merged(kHotmailFixed, {
            {"First Name", "John"}, {"Middle Name", "Quincy"}, {"Last Name", "Smith"},
            {"Title", "Dr."}, {"Suffix", "Jr."}, {"Company", "Smith, Jones & Partners"},
            {"Department", "R&D; Devices"}, {"Job Title", "Chief \"Tinkerer\""},
            {"Business Street", "1 Main St\\nSuite 200"}, {"Business City", "Springfield"},
            {"Business State", "IL"}, {"Business Postal Code", "62701"},
            {"Business Country", "USA"}, {"Other Street", "Lake Road 5, \"Blue House\""},
            {"Other City", "Duluth"}, {"Other State", "MN"}, {"Other Postal Code", "55802"},
            {"Other Country", "USA"}, {"Business Phone", "+1 (555) 0101, ext. 22"},
            {"Home Fax", "+1 555 0102"}, {"Mobile Phone", "+1 555 0100"},
            {"Anniversary", "06/18/2005"}, {"Birthday", "03/07/1980"},
            {"E-mail Address", "john@example.org"},
            {"E-mail 2 Address", "john.smith@example.com"},
            {"E-mail 3 Address", "jsmith@icloud.example"}, {"Notes", johnNotesOneLine},
            {"Spouse", "Mary Smith"}, {"Web Page", "https://smith.example.com"}}),
        merged(kHotmailFixed, {
            {"First Name", "Ann"}, {"Last Name", "Lee"}, {"Company", "Lee Design"},
            {"Job Title", "Owner"}, {"Home Phone", "+1 555 0110"}, {"Birthday", "11/30/1988"},
            {"E-mail Address", "ann.lee@example.net"}}),
        kHotmailFixed};

    // The four phone numbers run from 0100 to 0103 across the first four phone columns, because
    // this layout fills them by position. No fixed cells are merged in.
    QTest::newRow("outlook") << FT_CSV_OUTLOOK << QList<Cells>{
        Cells{{"First Name", "John"}, {"Middle Name", "Quincy"}, {"Last Name", "Smith"},
              {"Title", "Dr."}, {"Suffix", "Jr."}, {"Nickname", "\"Jack\""},
              {"E-mail Address", "john.smith@example.com"},
              {"E-mail 2 Address", "jsmith@icloud.example"},
              {"E-mail 3 Address", "john@example.org"}, {"Home Phone", "+1 555 0100"},
              {"Home Phone 2", "+1 (555) 0101, ext. 22"}, {"Business Phone", "+1 555 0102"},
              {"Business Phone 2", "+1 555 0103"}, {"IMAddress", "john.smith.acme"},
              {"Job Title", "Chief \"Tinkerer\""}, {"Department", "R&D; Devices"},
              {"Company", "Smith, Jones & Partners"},
              {"Business Street", "1 Main St\\nSuite 200"}, {"Business City", "Springfield"},
              {"Business State", "IL"}, {"Business Postal Code", "62701"},
              {"Business Country/Region", "USA"},
              {"Home Street", "Lake Road 5, \"Blue House\""}, {"Home City", "Duluth"},
              {"Home State", "MN"}, {"Home Postal Code", "55802"},
              {"Home Country/Region", "USA"},
              {"Personal Web Page", "https://smith.example.com"}, {"Birthday", "03/07/1980"},
              {"Notes", johnNotesOneLine}},
        Cells{{"First Name", "Ann"}, {"Last Name", "Lee"},
              {"E-mail Address", "ann.lee@example.net"}, {"Home Phone", "+15550100"},
              {"Home Phone 2", "+1 555 0110"}, {"IMAddress", "ann.lee.design"},
              {"Job Title", "Owner"}, {"Company", "Lee Design"}, {"Birthday", "11/30/1988"}},
        Cells()};
}

void tst_FixedLayouts::sampleCellsReadByPython()
{
    QFETCH(DATA_FT, code);
    QFETCH(QList<Cells>, rows);
    QString error;
    const QList<QStringList> read = readWithPython(exportFile(code, m_samples), &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    const QStringList headers = headersOf(code);
    QCOMPARE(read.first(), headers);
    // One more row than expected contacts, for the header.
    QCOMPARE(read.size(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r) {
        // Checked before the inner loop, which would index past the end of a short row.
        QCOMPARE(read.at(r + 1).size(), headers.size());
        for (int c = 0; c < headers.size(); ++c) {
            const QString context = QStringLiteral("row %1 column \"%2\"").arg(r + 1)
                                        .arg(headers.at(c));
            // value() gives an empty string for a header that the expected map lacks, so a stray
            // value in an unlisted column fails as well.
            QVERIFY2(read.at(r + 1).at(c) == rows.at(r).value(headers.at(c)),
                     qPrintable(context + QStringLiteral(": ") + read.at(r + 1).at(c)));
        }
    }
}

// Which entry each column takes, for the selection cases the layouts are known for.
void tst_FixedLayouts::picks_data()
{
    // Phones, e-mails and addresses are written as "label=value" and given to the contact in list
    // order. The cells column names just the columns a case cares about; picks does not look at
    // the others.
    QTest::addColumn<DATA_FT>("code");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<Cells>("cells");

    const QStringList none;
    // work and mobile have slots of their own, Phone5 and Phone3. main and iPhone do not, so 3
    // goes to Phone1 and 4 to Phone2, although that one is typed Fax, and Phone4 stays empty.
    QTest::newRow("aol: remaining phones fill Home, then Fax")
        << FT_CSV_AOL << QStringList{"work=1", "mobile=2", "main=3", "iPhone=4"} << none << none
        << Cells{{"Phone1", "3"}, {"Phone2", "4"}, {"Phone3", "2"}, {"Phone4", ""},
                 {"Phone5", "1"}};
    QTest::newRow("aol: work fax alone is the fax")
        << FT_CSV_AOL << QStringList{"work fax=1"} << none << none
        << Cells{{"Phone1", ""}, {"Phone2", "1"}};
    // The home fax takes the Fax slot although it comes second. The work fax is then an ordinary
    // remaining number and fills Phone1.
    QTest::newRow("aol: home fax wins, work fax remains")
        << FT_CSV_AOL << QStringList{"work fax=1", "home fax=2"} << none << none
        << Cells{{"Phone1", "1"}, {"Phone2", "2"}};
    // Once a home e-mail is found, the other one is not used to fill E-mail2. The next case shows
    // that, with neither home nor work present, the first two are taken in order.
    QTest::newRow("aol: home and other e-mails")
        << FT_CSV_AOL << none << QStringList{"home=h@x", "other=o@x"} << none
        << Cells{{"E-mail", "h@x"}, {"E-mail2", ""}};
    QTest::newRow("aol: e-mails without home or work")
        << FT_CSV_AOL << none << QStringList{"other=a@x", "iCloud=b@x"} << none
        << Cells{{"E-mail", "a@x"}, {"E-mail2", "b@x"}};
    QTest::newRow("aol: only address is other")
        << FT_CSV_AOL << none << none << QStringList{"other=1 Lane"}
        << Cells{{"HomeStreet", "1 Lane"}, {"BusinessStreet", ""}};
    // None of the labels has a slot, so the result shows the filling order: Phone1, Phone5,
    // Phone3, Phone2, Phone4. The sixth number finds no phone column.
    QTest::newRow("aol: more phones than slots")
        << FT_CSV_AOL << QStringList{"iPhone=1", "iPhone=2", "iPhone=3", "iPhone=4", "iPhone=5",
                                     "iPhone=6"}
        << none << none
        << Cells{{"Phone1", "1"}, {"Phone2", "4"}, {"Phone3", "3"}, {"Phone4", "5"},
                 {"Phone5", "2"}};
    QTest::newRow("aol: no phones keeps the type words")
        << FT_CSV_AOL << none << none << none << kAolFixed;

    // The second mobile number moves on to Car Phone rather than being dropped.
    QTest::newRow("hotmail: mobile, mobile, home")
        << FT_CSV_HOTMAIL << QStringList{"mobile=1", "mobile=2", "home=3"} << none << none
        << Cells{{"Mobile Phone", "1"}, {"Car Phone", "2"}, {"Home Phone", "3"},
                 {"Home Phone 2", ""}};
    QTest::newRow("hotmail: home fax is only the fax")
        << FT_CSV_HOTMAIL << QStringList{"home fax=1", "other=2"} << none << none
        << Cells{{"Home Fax", "1"}, {"Home Phone", ""}, {"Home Phone 2", ""},
                 {"Business Fax", ""}};
    // Blanks around and between the words do not matter, so " work  fax " counts as the work fax
    // and gives 3. An extra word does matter: "work fax x" comes first but is not picked.
    QTest::newRow("hotmail: fax words between extra blanks")
        << FT_CSV_HOTMAIL << QStringList{"work fax x=1", "work=2", " work  fax =3", "home  fax=4"}
        << none << none
        << Cells{{"Business Fax", "3"}, {"Home Fax", "4"}, {"Business Phone", "2"}};
    // The third column takes the first "other" e-mail, 2, and the second takes the work one, 1.
    // The first column gets what is left, 3.
    QTest::newRow("hotmail: work, other, other e-mails")
        << FT_CSV_HOTMAIL << none << QStringList{"work=1", "other=2", "other=3"} << none
        << Cells{{"E-mail Address", "3"}, {"E-mail 2 Address", "1"},
                 {"E-mail 3 Address", "2"}};
    // With no "other" e-mail the third column falls back to the next unused one: 1 and 2 are
    // placed, so it takes 3, and the fourth e-mail is not written.
    QTest::newRow("hotmail: third slot without other e-mail")
        << FT_CSV_HOTMAIL << none << QStringList{"iCloud=1", "work=2", "iCloud=3", "work=4"}
        << none
        << Cells{{"E-mail Address", "1"}, {"E-mail 2 Address", "2"},
                 {"E-mail 3 Address", "3"}};
    QTest::newRow("hotmail: four e-mails without the slots' labels")
        << FT_CSV_HOTMAIL << none << QStringList{"iCloud=1", "iCloud=2", "iCloud=3", "iCloud=4"}
        << none
        << Cells{{"E-mail Address", "1"}, {"E-mail 2 Address", "2"},
                 {"E-mail 3 Address", "3"}};
    QTest::newRow("hotmail: no e-mails keeps SMTP")
        << FT_CSV_HOTMAIL << none << none << none << kHotmailFixed;
    QTest::newRow("hotmail: second home address is not written")
        << FT_CSV_HOTMAIL << none << none << QStringList{"home=1 Lane", "home=2 Lane"}
        << Cells{{"Home Street", "1 Lane"}, {"Other Street", ""}, {"Business Street", ""}};

    // Outlook goes by position and not by label, so a single mobile number lands in the first
    // phone column.
    QTest::newRow("outlook: one mobile phone lands in Home Phone")
        << FT_CSV_OUTLOOK << QStringList{"mobile=1"} << none << none
        << Cells{{"Home Phone", "1"}, {"Mobile Phone", ""}};
    // There are seven phone columns, so the eighth entry, the pager, has no place.
    QTest::newRow("outlook: phones by position")
        << FT_CSV_OUTLOOK
        << QStringList{"home=1", "home=2", "work=3", "work=4", "mobile=5", "mobile=6", "other=7",
                       "pager=8"}
        << none << none
        << Cells{{"Home Phone", "1"}, {"Home Phone 2", "2"}, {"Business Phone", "3"},
                 {"Business Phone 2", "4"}, {"Mobile Phone", "5"}, {"Car Phone", "6"},
                 {"Other Phone", "7"}};
    // The first address goes to the Business columns and the second to Home, even though the
    // labels here say the reverse.
    QTest::newRow("outlook: addresses by position")
        << FT_CSV_OUTLOOK << none << none << QStringList{"home=1 Lane", "work=2 Lane"}
        << Cells{{"Business Street", "1 Lane"}, {"Home Street", "2 Lane"},
                 {"Other Street", ""}};
}

void tst_FixedLayouts::picks()
{
    QFETCH(DATA_FT, code);
    QFETCH(QStringList, phones);
    QFETCH(QStringList, emails);
    QFETCH(QStringList, addresses);
    QFETCH(Cells, cells);

    IosContact contact;
    // section splits at the first equals sign: the label keeps its blanks, which the fax case
    // needs, and the value may itself contain further equals signs.
    for (const QString &entry : phones)
        contact.phones << phone(entry.section('=', 0, 0), entry.section('=', 1));
    for (const QString &entry : emails)
        contact.emails << email(entry.section('=', 0, 0), entry.section('=', 1));
    for (const QString &entry : addresses)
        contact.addresses << address(entry.section('=', 0, 0), entry.section('=', 1), {}, {}, {},
                                     {});
    QString error;
    // The contact lives on the stack, and exportFile gets its address just for the length of the
    // call.
    const QList<QStringList> read = readWithPython(exportFile(code, {&contact}), &error);
    // A header and one contact. This also guards the read.at(1) below when Python gave no output.
    QVERIFY2(read.size() == 2, qPrintable(error));
    const QStringList headers = headersOf(code);
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
        const int column = headers.indexOf(it.key());
        // Catches a misspelt header in the test data, which would otherwise give column -1.
        QVERIFY2(column >= 0, qPrintable(it.key()));
        QVERIFY2(read.at(1).at(column) == it.value(),
                 qPrintable(it.key() + QStringLiteral(": ") + read.at(1).at(column)));
    }
}

// The bytes of single fields: each cell is one field in double quotes with its inner quotes
// doubled; the one-line columns write a line feed as backslash and n.
void tst_FixedLayouts::fieldBytes_data()
{
    QTest::addColumn<DATA_FT>("code");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("aol: comma") << FT_CSV_AOL << "company" << "Acme, Inc" << "Company"
                                << QByteArray("\"Acme, Inc\"");
    QTest::newRow("aol: quotes and line feed kept")
        << FT_CSV_AOL << "notes" << "say \"hi\"\nbye" << "Notes"
        << QByteArray("\"say \"\"hi\"\"\nbye\"");
    QTest::newRow("hotmail: name with comma") << FT_CSV_HOTMAIL << "firstName" << "Lee, Ann"
                                              << "First Name" << QByteArray("\"Lee, Ann\"");
    // Names are not among the one-line columns, so the real line feed stays inside the quotes,
    // unlike in the notes case that follows.
    QTest::newRow("hotmail: name keeps its line feed")
        << FT_CSV_HOTMAIL << "lastName" << "a\nb" << "Last Name" << QByteArray("\"a\nb\"");
    QTest::newRow("hotmail: notes on one line")
        << FT_CSV_HOTMAIL << "notes" << "say \"hi\"\nbye" << "Notes"
        << QByteArray("\"say \"\"hi\"\"\\nbye\"");
    QTest::newRow("outlook: name with comma enclosed once")
        << FT_CSV_OUTLOOK << "firstName" << "Acme, Inc" << "First Name"
        << QByteArray("\"Acme, Inc\"");
    QTest::newRow("outlook: notes on one line")
        << FT_CSV_OUTLOOK << "notes" << "a \"b\"\nc" << "Notes"
        << QByteArray("\"a \"\"b\"\"\\nc\"");
    // The value is empty because fieldBytes sets a fixed date for this member.
    QTest::newRow("outlook: birthday") << FT_CSV_OUTLOOK << "birthday" << "" << "Birthday"
                                       << QByteArray("\"03/07/1980\"");
}

// Builds the whole expected file and compares it byte for byte, so a change in any other column,
// separator or line end also fails the test.
void tst_FixedLayouts::fieldBytes()
{
    QFETCH(DATA_FT, code);
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, header);
    QFETCH(QByteArray, field);

    IosContact contact;
    // One member is set and the rest of the contact stays blank. The birthday is 7 March 1980, so
    // the expected 03/07/1980 shows that the month comes first.
    if (member == QLatin1String("company"))
        contact.company = value;
    else if (member == QLatin1String("notes"))
        contact.notes = value;
    else if (member == QLatin1String("firstName"))
        contact.firstName = value;
    else if (member == QLatin1String("lastName"))
        contact.lastName = value;
    else if (member == QLatin1String("birthday"))
        contact.birthday = day(1980, 3, 7);

    const QStringList headers = headersOf(code);
    const Cells fixed = fixedOf(code);
    QByteArray headerRow;
    QByteArray row;
    for (const QString &h : headers) {
        // Header and row grow in step, so one test on the header decides the comma for both.
        if (!headerRow.isEmpty()) {
            headerRow += ',';
            row += ',';
        }
        headerRow += '"' + h.toUtf8() + '"';
        // Columns other than the tested one hold their fixed word or nothing: for Hotmail, "E-mail
        // Type" gives "SMTP" in quotes and "Pager" gives an empty pair of quotes.
        row += h == header ? field : '"' + fixed.value(h).toUtf8() + '"';
    }
    const QByteArray bytes = testsupport::readAll(exportFile(code, {&contact}));
    // The file starts with the UTF-8 byte-order mark, rows are parted by a single line feed, and
    // none follows the last row.
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + headerRow + '\n' + row);
}

// What each layout gives back through the reader, member by member, for the first sample.
void tst_FixedLayouts::readBackMembers_data()
{
    QTest::addColumn<DATA_FT>("code");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("expected");

    const QString notes = QStringLiteral("Met at the conference.\nPrefers e-mail, not calls;\n"
                                         "Desk: C:\\Users\\jsmith\\desk");
    const QString notesOneLine = QStringLiteral(
        "Met at the conference.\\nPrefers e-mail, not calls;\\nDesk: C:\\Users\\jsmith\\desk");
    const QString business = "1 Main St\nSuite 200|Springfield|IL|62701|USA";
    const QString businessOneLine = "1 Main St\\nSuite 200|Springfield|IL|62701|USA";
    const QString cottage = "Lake Road 5, \"Blue House\"|Duluth|MN|55802|USA";

    // One line per member with its expected description in each layout. An empty string means that
    // the description of that member must come back empty.
    struct Row {
        const char *member;
        QString aol, hotmail, outlook;
    };
    // Lists come back in column order, with labels that depend on the column rather than on the
    // original entry. AOL returns the birthday as a dated entry instead of the birthday member,
    // and its Fax number as "other fax". The one-line layouts return notes and streets with the
    // backslash and n still in place.
    const Row rows[] = {
        {"prefix", "", "prefix=Dr.", "prefix=Dr."},
        {"firstName", "firstName=John", "firstName=John", "firstName=John"},
        {"middleName", "", "middleName=Quincy", "middleName=Quincy"},
        {"lastName", "lastName=Smith", "lastName=Smith", "lastName=Smith"},
        {"suffix", "", "suffix=Jr.", "suffix=Jr."},
        {"nickName", "nickName=\"Jack\"", "", "nickName=\"Jack\""},
        {"company", "company=Smith, Jones & Partners", "company=Smith, Jones & Partners",
         "company=Smith, Jones & Partners"},
        {"department", "department=R&D; Devices", "department=R&D; Devices",
         "department=R&D; Devices"},
        {"jobTitle", "jobTitle=Chief \"Tinkerer\"", "jobTitle=Chief \"Tinkerer\"",
         "jobTitle=Chief \"Tinkerer\""},
        {"birthday", "", "birthday=1980-03-07", "birthday=1980-03-07"},
        {"notes", "notes=" + notes, "notes=" + notesOneLine, "notes=" + notesOneLine},
        {"phone",
         "phone=home||+1 555 0103; phone=other fax||+1 555 0102; "
         "phone=mobile||+1 555 0100; phone=work||+1 (555) 0101, ext. 22",
         "phone=work||+1 (555) 0101, ext. 22; phone=home fax||+1 555 0102; "
         "phone=mobile||+1 555 0100",
         "phone=home||+1 555 0100; phone=home||+1 (555) 0101, ext. 22; "
         "phone=work||+1 555 0102; phone=work||+1 555 0103"},
        {"email", "email=home||john@example.org; email=home||john.smith@example.com",
         "email=other||john@example.org; email=other||john.smith@example.com; "
         "email=other||jsmith@icloud.example",
         "email=other||john.smith@example.com; email=other||jsmith@icloud.example; "
         "email=other||john@example.org"},
        {"address",
         "address=work||" + business + "; address=home||" + cottage,
         "address=work||" + businessOneLine + "; address=other||" + cottage,
         "address=work||" + businessOneLine + "; address=home||" + cottage},
        {"date", "date=other|birthday|1980-03-07; date=anniversary||2005-06-18",
         "date=anniversary||2005-06-18", ""},
        {"im", "", "", "im=other||outlock|john.smith.acme"},
        {"url", "", "url=home page||https://smith.example.com", "url=home||https://smith.example.com"},
        {"related", "", "related=spouse||Mary Smith", ""},
        {"groups", "", "", ""},
    };
    // Each member becomes three test rows, tagged for instance "aol:notes", so a failure names
    // both the layout and the member.
    for (const Row &row : rows) {
        QTest::addRow("aol:%s", row.member) << FT_CSV_AOL << row.member << row.aol;
        QTest::addRow("hotmail:%s", row.member) << FT_CSV_HOTMAIL << row.member << row.hotmail;
        QTest::addRow("outlook:%s", row.member) << FT_CSV_OUTLOOK << row.member << row.outlook;
    }
}

void tst_FixedLayouts::readBackMembers()
{
    QFETCH(DATA_FT, code);
    QFETCH(QString, member);
    QFETCH(QString, expected);
    // value() returns a temporary list, which the const reference keeps alive. A layout missing
    // from the map gives an empty list, and the size check stops the test before first() is called
    // on it.
    const QList<IosContact *> &read = m_readBack.value(code);
    QCOMPARE(read.size(), 3);
    QCOMPARE(contactdescription::describe(*read.first(), member), expected);
}

void tst_FixedLayouts::writeFailuresAndStop_data()
{
    QTest::addColumn<DATA_FT>("code");
    QTest::newRow("aol") << FT_CSV_AOL;
    QTest::newRow("hotmail") << FT_CSV_HOTMAIL;
    QTest::newRow("outlook") << FT_CSV_OUTLOOK;
}

// Expects -1 when the file cannot be written and -2 when the callback stops the export. One
// exporter serves all the calls, so it must still work after a failed one.
void tst_FixedLayouts::writeFailuresAndStop()
{
    QFETCH(DATA_FT, code);
    const QMap<QString, qint64> groupMap = groups();
    DataExporter exporter(m_samples, groupMap);
    // The folder does not exist, so the file cannot be opened.
    QCOMPARE(exporter.export2(m_dir.filePath(QStringLiteral("no/such/folder.csv")), code, 2), -1);
    // On Linux this device can be opened but refuses written data as if the disk were full, which
    // covers a failure after opening. Where it does not exist, the check is left out.
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        QCOMPARE(exporter.export2(QStringLiteral("/dev/full"), code, 2), -1);

    const QString path = m_dir.filePath(QStringLiteral("stopped-%1.csv").arg(layoutName(code)));
    // Set after the failure checks, so that they run without a callback.
    exporter.setProgressCallback(stopAtOnce, nullptr);
    QCOMPARE(exporter.export2(path, code, 2), -2);
    QByteArray header;
    for (const QString &h : headersOf(code))
        header += (header.isEmpty() ? "\"" : ",\"") + h.toUtf8() + '"';
    // A stopped export leaves its file behind with the byte-order mark and the header row, and
    // without a line feed after it.
    QCOMPARE(testsupport::readAll(path), QByteArray("\xEF\xBB\xBF") + header);
}

// Makes a main without an application object. The moc output is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(tst_FixedLayouts)
#include "tst_fixedlayouts.moc"
