/*
 * Checks the CSV export of contacts byte for byte. The export tests build contacts in memory, have
 * Data2CSV write them to a file and compare the result with a byte-order mark, a header row and
 * the expected data rows, or with the cells another CSV reader finds in it. exportTo carries the
 * contacts to the writer, while Progress records the callback's calls and can ask the export to
 * stop. The expected results are 0 for a finished export, -1 for a file that can't be written and
 * -2 for a stop. The last three pairs of tests call the quoting functions of ContactCsvWriter
 * directly, without a file.
 */
#include "contacts/csv/data2csv.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The UTF-8 byte-order mark. It is expected once, in front of the header, so the expected contents
// of a file start with it.
const QByteArray kBom("\xEF\xBB\xBF");

// The header of a list in which no contact has more than one entry of any kind.
const QStringList kHeaders = {
    QStringLiteral("Prefix"), QStringLiteral("FirstName"), QStringLiteral("FirstNameYomi"),
    QStringLiteral("MiddleName"), QStringLiteral("LastName"), QStringLiteral("LastNameYomi"),
    QStringLiteral("Suffix"), QStringLiteral("NickName"), QStringLiteral("Company"),
    QStringLiteral("Department"), QStringLiteral("JobTitle"), QStringLiteral("Birthday"),
    QStringLiteral("Notes"), QStringLiteral("Phone 1 - Type"), QStringLiteral("Phone 1 - Value"),
    QStringLiteral("E-mail 1 - Type"), QStringLiteral("E-mail 1 - Value"),
    QStringLiteral("Address 1 - Type"), QStringLiteral("Address 1 - Street"),
    QStringLiteral("Address 1 - City"), QStringLiteral("Address 1 - State"),
    QStringLiteral("Address 1 - Postal Code"), QStringLiteral("Address 1 - Country"),
    QStringLiteral("Date 1 - Type"), QStringLiteral("Date 1 - Value"),
    QStringLiteral("IM 1 - Type"), QStringLiteral("IM 1 - Service"), QStringLiteral("IM 1 - Value"),
    QStringLiteral("URL 1 - Type"), QStringLiteral("URL 1 - Value"), QStringLiteral("Groups 1")};

// The same 31 names as kHeaders in the same order, each enclosed in quotes, although data cells
// are enclosed only when their text needs it. There is no line feed at the end. Change both
// constants together: rowWith takes its positions from kHeaders, while the files are compared with
// this row.
const QByteArray kHeaderRow(
    "\"Prefix\",\"FirstName\",\"FirstNameYomi\",\"MiddleName\",\"LastName\",\"LastNameYomi\","
    "\"Suffix\",\"NickName\",\"Company\",\"Department\",\"JobTitle\",\"Birthday\",\"Notes\","
    "\"Phone 1 - Type\",\"Phone 1 - Value\",\"E-mail 1 - Type\",\"E-mail 1 - Value\","
    "\"Address 1 - Type\",\"Address 1 - Street\",\"Address 1 - City\",\"Address 1 - State\","
    "\"Address 1 - Postal Code\",\"Address 1 - Country\",\"Date 1 - Type\",\"Date 1 - Value\","
    "\"IM 1 - Type\",\"IM 1 - Service\",\"IM 1 - Value\",\"URL 1 - Type\",\"URL 1 - Value\","
    "\"Groups 1\"");

// A row of the standard header with the given cells set, the others empty.
QByteArray rowWith(const QList<QPair<QString, QString>> &cells)
{
    // Every cell starts out empty, so the joined row has 31 cells and 30 separating commas however
    // few cells are given.
    QStringList row;
    for (int i = 0; i < kHeaders.size(); ++i)
        row.append(QString());
    // Cell texts are placed as they are given. A caller that expects an enclosed cell has to write
    // the outer quotes and the doubled inner ones itself.
    for (const auto &cell : cells) {
        const int column = kHeaders.indexOf(cell.first);
        // indexOf() gives -1 for a name that isn't in kHeaders, so a misspelled column stops a
        // debug build here, before -1 is used as an index.
        Q_ASSERT(column >= 0);
        row[column] = cell.second;
    }
    return row.join(QLatin1Char(',')).toUtf8();
}

using Contacts = std::vector<std::unique_ptr<IosContact>>;

// Lends the contacts out as plain pointers. The list owns nothing, so the vector has to outlive
// both the list and a writer that works from it.
QList<const IosContact *> view(const Contacts &contacts)
{
    QList<const IosContact *> list;
    for (const auto &contact : contacts)
        list.append(contact.get());
    return list;
}

// Builds an entry that consists of a label, a custom label and a value; the phones, e-mails, URLs
// and related names of these tests are made with it. It returns a new object that nothing here
// deletes, and the callers put it straight into the matching list of a contact.
IosContactSimpleProperty *simple(IosContactProperty::ContactPropertyCategory category,
                                 const QString &label, const QString &value,
                                 const QString &customLabel = QString())
{
    auto *property = new IosContactSimpleProperty(category);
    property->label = label;
    property->customLabel = customLabel;
    property->value = value;
    return property;
}

IosContactSimpleProperty *phone(const QString &label, const QString &value,
                                const QString &customLabel = QString())
{
    return simple(IosContactProperty::CategoryPhone, label, value, customLabel);
}

// Stands in for a user interface that follows an export: it keeps each (total, current) pair in
// the order received and answers true, meaning stop, at one chosen call.
struct Progress {
    QList<QPair<int, int>> calls;
    int stopAtCall = -1; // index of the call that answers true

    // Static because the writer takes a plain function with a context pointer. The context must be
    // the Progress object registered along with it, as the cast can't check that.
    static bool callback(void *context, int total, int current)
    {
        auto *self = static_cast<Progress *>(context);
        self->calls.append({total, current});
        // The call has just been appended, so its index is size() - 1. With stopAtCall 1 the
        // second call answers true; with the default -1 none does, since the index is never below
        // 0.
        return self->calls.size() - 1 == self->stopAtCall;
    }
};

// The alias also keeps the comma of QPair<int, int> out of QFETCH, which as a macro would read the
// full type as two arguments.
typedef QList<QPair<int, int>> Calls;

// Runs one export and returns its result code. The list and the group map both live until
// exportContacts() returns, so the writer can use them throughout. Without a Progress no callback
// is registered, which also exercises an export that has nobody to report to.
int exportTo(const QString &path, const Contacts &contacts, Progress *progress = nullptr,
             const QMap<QString, qint64> &groups = {})
{
    const QList<const IosContact *> list = view(contacts);
    Data2CSV writer(list, groups);
    if (progress)
        writer.setProgressCallback(&Progress::callback, progress);
    return writer.exportContacts(path);
}

} // namespace

// Needed for the "contact" column in cells_data. Test data is stored by copying, which a
// shared_ptr allows and the unique_ptr used in Contacts does not.
Q_DECLARE_METATYPE(std::shared_ptr<IosContact>)

class TestData2Csv : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and again for each of its data rows. A failure
    // here keeps that test from running without a usable folder.
    void init() { QVERIFY(m_dir.isValid()); }

    void emptyListWritesHeaderOnly();
    void cells_data();
    void cells();
    void phoneGroupsFollowLongestList();
    void groups_data();
    void groups();
    void multiLineFile();
    void progress_data();
    void progress();
    void unwritablePath_data();
    void unwritablePath();
    void writeErrorIsFailure_data();
    void writeErrorIsFailure();
    void existingFileIsReplaced();
    void pythonCsvReadsCellsBack();
    void quoteCell_data();
    void quoteCell();
    void escapeCell_data();
    void escapeCell();
    void enclosedField_data();
    void enclosedField();

private:
    QString path(const QString &name = QStringLiteral("contacts.csv")) const
    {
        return m_dir.filePath(name);
    }

    // One folder for the whole run, removed with the test object. Tests that use the default name
    // write the same contacts.csv one after the other, so each of them relies on the export
    // replacing what the previous one left.
    QTemporaryDir m_dir;
};

// An empty list is a successful export: the file holds the mark and the header, with no line feed
// after it. The two equal progress calls are the opening one and the completion one, both with a
// total of 0.
void TestData2Csv::emptyListWritesHeaderOnly()
{
    Progress progress;
    QCOMPARE(exportTo(path(), Contacts(), &progress), 0);
    QCOMPARE(testsupport::readAll(path()), kBom + kHeaderRow);
    // The extra parentheses are required: the preprocessor would otherwise split the braced list
    // at its commas and pass QCOMPARE too many arguments.
    QCOMPARE(progress.calls, (Calls{{0, 0}, {0, 0}}));
}

// Each row pairs one contact with the data row expected for it. No contact here has more than one
// entry of a kind, so the header is the standard one throughout and only the data row varies.
void TestData2Csv::cells_data()
{
    QTest::addColumn<std::shared_ptr<IosContact>>("contact");
    QTest::addColumn<QByteArray>("row");

    // Creates a contact, lets the given function fill it and returns it as a shared_ptr, so that a
    // table row can be written as one expression.
    auto make = [](auto fill) {
        auto contact = std::make_shared<IosContact>();
        fill(*contact);
        return contact;
    };
    const auto s = [](const char *text) { return QString::fromUtf8(text); };

    QTest::newRow("empty record") << make([](IosContact &) {}) << rowWith({});
    // Spelled out in full instead of using rowWith, which checks the cell positions independently
    // of kHeaders: Lee is the fifth cell, and 26 commas follow it.
    QTest::newRow("plain names bare") << make([](IosContact &c) {
        c.prefix = QStringLiteral("Dr");
        c.firstName = QStringLiteral("Ann");
        c.lastName = QStringLiteral("Lee");
    }) << QByteArray("Dr,Ann,,,Lee,,,,,,,,,,,,,,,,,,,,,,,,,,");
    // Gives each of the 13 member columns its own text, so a swap of two columns would show.
    // middleNameYomi has no column and must leave no trace. The birthday is late in the evening:
    // only its date may be written, and a conversion to UTC would move it to the next day in zones
    // behind UTC.
    QTest::newRow("every scalar member") << make([](IosContact &c) {
        c.prefix = QStringLiteral("P");
        c.firstName = QStringLiteral("F");
        c.firstNameYomi = QStringLiteral("FY");
        c.middleName = QStringLiteral("M");
        c.middleNameYomi = QStringLiteral("not written");
        c.lastName = QStringLiteral("L");
        c.lastNameYomi = QStringLiteral("LY");
        c.suffix = QStringLiteral("S");
        c.nickName = QStringLiteral("N");
        c.company = QStringLiteral("C");
        c.department = QStringLiteral("D");
        c.jobTitle = QStringLiteral("J");
        c.birthday = QDateTime(QDate(1999, 12, 31), QTime(23, 0));
        c.notes = QStringLiteral("T");
    }) << QByteArray("P,F,FY,M,L,LY,S,N,C,D,J,12/31/1999,T,,,,,,,,,,,,,,,,,,");
    QTest::newRow("comma encloses") << make([](IosContact &c) {
        c.company = QStringLiteral("Acme, Inc");
    }) << rowWith({{QStringLiteral("Company"), QStringLiteral("\"Acme, Inc\"")}});
    // The line feed is written as a real line break inside the quotes, not as an escape, so one
    // record can span several lines of the file.
    QTest::newRow("line feed encloses and stays") << make([](IosContact &c) {
        c.notes = QStringLiteral("first\nsecond");
    }) << rowWith({{QStringLiteral("Notes"), QStringLiteral("\"first\nsecond\"")}});
    // Enclosed as well: a reader keeps doubled quotes in a bare cell as they stand.
    QTest::newRow("quote alone is doubled and enclosed") << make([](IosContact &c) {
        c.nickName = QStringLiteral("the \"boss\"");
    }) << rowWith({{QStringLiteral("NickName"), QStringLiteral("\"the \"\"boss\"\"\"")}});
    // CR LF inside a cell keeps both characters. Only the breaks between records are a bare line
    // feed.
    QTest::newRow("carriage return encloses") << make([](IosContact &c) {
        c.notes = QStringLiteral("first\r\nsecond");
    }) << rowWith({{QStringLiteral("Notes"), QStringLiteral("\"first\r\nsecond\"")}});
    // Traced: the first quote encloses the cell, the next two are the doubled quote before Chief,
    // two more follow the word, and the last one closes the cell.
    QTest::newRow("quote and comma") << make([](IosContact &c) {
        c.jobTitle = QStringLiteral("\"Chief\", retired");
    }) << rowWith({{QStringLiteral("JobTitle"), QStringLiteral("\"\"\"Chief\"\", retired\"")}});
    QTest::newRow("non-ASCII") << make([&](IosContact &c) {
        c.firstName = s("Zoë");
        c.lastName = s("李小龍");
    }) << rowWith({{QStringLiteral("FirstName"), s("Zoë")},
                   {QStringLiteral("LastName"), s("李小龍")}});
    // Shows the order and the padding: month first, then day, two digits each, so 7 March becomes
    // 03/07. A swapped order would give 07/03.
    QTest::newRow("birthday 7 March") << make([](IosContact &c) {
        c.birthday = QDateTime(QDate(1984, 3, 7), QTime(0, 0));
    }) << rowWith({{QStringLiteral("Birthday"), QStringLiteral("03/07/1984")}});
    // 30 February doesn't exist, so the QDateTime is invalid. It has to give an empty cell, the
    // same row as for a contact without a birthday.
    QTest::newRow("invalid birthday") << make([](IosContact &c) {
        c.birthday = QDateTime(QDate(1984, 2, 30), QTime(0, 0));
    }) << rowWith({});
    // For a phone the custom label wins over the label: "other" with "Boat" is written as Boat.
    // The e-mail and date rows below follow the same rule.
    QTest::newRow("phone labels") << make([](IosContact &c) {
        c.phones.append(phone(QStringLiteral("other"), QStringLiteral("+1 555 0100"),
                              QStringLiteral("Boat")));
    }) << rowWith({{QStringLiteral("Phone 1 - Type"), QStringLiteral("Boat")},
                   {QStringLiteral("Phone 1 - Value"), QStringLiteral("+1 555 0100")}});
    // An IM entry works the other way round from a phone: its label wins, and the custom label
    // shows only when the label is empty, as in the next row.
    QTest::newRow("im shows label first") << make([](IosContact &c) {
        auto *im = new IosContactIM;
        im->label = QStringLiteral("other");
        im->customLabel = QStringLiteral("Boat");
        im->service = QStringLiteral("skype");
        im->userName = QStringLiteral("ann.lee");
        c.ims.append(im);
    }) << rowWith({{QStringLiteral("IM 1 - Type"), QStringLiteral("other")},
                   {QStringLiteral("IM 1 - Service"), QStringLiteral("skype")},
                   {QStringLiteral("IM 1 - Value"), QStringLiteral("ann.lee")}});
    QTest::newRow("im without label shows custom label") << make([](IosContact &c) {
        auto *im = new IosContactIM;
        im->customLabel = QStringLiteral("Chat");
        im->service = QStringLiteral("qq");
        c.ims.append(im);
    }) << rowWith({{QStringLiteral("IM 1 - Type"), QStringLiteral("Chat")},
                   {QStringLiteral("IM 1 - Service"), QStringLiteral("qq")}});
    // The e-mail type comes from the custom label, while the URL has none and falls back to its
    // label. The comma in the address of the page makes that cell enclosed, like any other text.
    QTest::newRow("e-mail and url") << make([](IosContact &c) {
        c.emails.append(simple(IosContactProperty::CategoryEmail, QStringLiteral("other"),
                               QStringLiteral("ann@example.org"), QStringLiteral("iCloud")));
        c.urls.append(simple(IosContactProperty::CategoryUrl, QStringLiteral("home page"),
                             QStringLiteral("https://example.org/a,b")));
    }) << rowWith({{QStringLiteral("E-mail 1 - Type"), QStringLiteral("iCloud")},
                   {QStringLiteral("E-mail 1 - Value"), QStringLiteral("ann@example.org")},
                   {QStringLiteral("URL 1 - Type"), QStringLiteral("home page")},
                   {QStringLiteral("URL 1 - Value"), QStringLiteral("\"https://example.org/a,b\"")}});
    // The members are set in a different order from the columns, so the row proves that the order
    // comes from the header. countryCode is set but has no column; only the country name is
    // written.
    QTest::newRow("address in sub-field order") << make([](IosContact &c) {
        auto *address = new IosContactAddress;
        address->label = QStringLiteral("work");
        address->country = QStringLiteral("France");
        address->countryCode = QStringLiteral("fr");
        address->state = QStringLiteral("IDF");
        address->city = QStringLiteral("Paris");
        address->street = QStringLiteral("1 rue de Rivoli\nBât. A");
        address->postalCode = QStringLiteral("75001");
        c.addresses.append(address);
    }) << rowWith({{QStringLiteral("Address 1 - Type"), QStringLiteral("work")},
                   {QStringLiteral("Address 1 - Street"), s("\"1 rue de Rivoli\nBât. A\"")},
                   {QStringLiteral("Address 1 - City"), QStringLiteral("Paris")},
                   {QStringLiteral("Address 1 - State"), QStringLiteral("IDF")},
                   {QStringLiteral("Address 1 - Postal Code"), QStringLiteral("75001")},
                   {QStringLiteral("Address 1 - Country"), QStringLiteral("France")}});
    QTest::newRow("date") << make([](IosContact &c) {
        auto *date = new IosContactDate;
        date->label = QStringLiteral("anniversary");
        date->date = QDateTime(QDate(2001, 9, 4), QTime(12, 0));
        c.dates.append(date);
    }) << rowWith({{QStringLiteral("Date 1 - Type"), QStringLiteral("anniversary")},
                   {QStringLiteral("Date 1 - Value"), QStringLiteral("09/04/2001")}});
    // An entry without a valid date still takes up its columns: the type is written and the value
    // stays empty.
    QTest::newRow("date without value keeps its type") << make([](IosContact &c) {
        auto *date = new IosContactDate;
        date->label = QStringLiteral("other");
        date->customLabel = QStringLiteral("Graduation");
        c.dates.append(date);
    }) << rowWith({{QStringLiteral("Date 1 - Type"), QStringLiteral("Graduation")}});
    // Related names and the photo have no columns, so a contact that has nothing else gives the
    // row of an empty record.
    QTest::newRow("related names not written") << make([](IosContact &c) {
        c.relatedNames.append(simple(IosContactProperty::CategoryRelatedName,
                                     QStringLiteral("mother"), QStringLiteral("Eve")));
        c.photo = QByteArray("\xFF\xD8\xFF", 3);
    }) << rowWith({});
}

// Works with Data2CSV directly, because exportTo takes contacts held by unique_ptr. The fetched
// shared_ptr keeps the contact alive while the list only points to it. The line feed stands
// between header and row, and none follows the last row.
void TestData2Csv::cells()
{
    QFETCH(std::shared_ptr<IosContact>, contact);
    QFETCH(QByteArray, row);

    const QList<const IosContact *> list{contact.get()};
    const QMap<QString, qint64> groups;
    Data2CSV writer(list, groups);
    QCOMPARE(writer.exportContacts(path()), 0);
    QCOMPARE(testsupport::readAll(path()), kBom + kHeaderRow + '\n' + row);
}

// The contact with the most entries of a kind decides how many column groups that kind gets, and
// shorter contacts are padded. Three phones add two groups to the standard 31 columns, which makes
// 35, so each data row has 34 commas. A kind that no contact uses still keeps one group.
void TestData2Csv::phoneGroupsFollowLongestList()
{
    Contacts contacts;
    for (int phones : {3, 0, 1}) {
        auto contact = std::make_unique<IosContact>();
        contact->firstName = QStringLiteral("C%1").arg(phones);
        for (int i = 1; i <= phones; ++i)
            contact->phones.append(phone(QStringLiteral("home"), QStringLiteral("%1").arg(i)));
        contacts.push_back(std::move(contact));
    }
    QCOMPARE(exportTo(path(), contacts), 0);

    // 13 member columns, three phone groups, then one group of every other kind.
    const QByteArray expected = kBom
        + "\"Prefix\",\"FirstName\",\"FirstNameYomi\",\"MiddleName\",\"LastName\",\"LastNameYomi\","
          "\"Suffix\",\"NickName\",\"Company\",\"Department\",\"JobTitle\",\"Birthday\",\"Notes\","
          "\"Phone 1 - Type\",\"Phone 1 - Value\",\"Phone 2 - Type\",\"Phone 2 - Value\","
          "\"Phone 3 - Type\",\"Phone 3 - Value\",\"E-mail 1 - Type\",\"E-mail 1 - Value\","
          "\"Address 1 - Type\",\"Address 1 - Street\",\"Address 1 - City\",\"Address 1 - State\","
          "\"Address 1 - Postal Code\",\"Address 1 - Country\",\"Date 1 - Type\",\"Date 1 - Value\","
          "\"IM 1 - Type\",\"IM 1 - Service\",\"IM 1 - Value\",\"URL 1 - Type\",\"URL 1 - Value\","
          "\"Groups 1\""
          "\n,C3,,,,,,,,,,,,home,1,home,2,home,3,,,,,,,,,,,,,,,,"
          "\n,C0,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
          "\n,C1,,,,,,,,,,,,home,1,,,,,,,,,,,,,,,,,,,,";
    QCOMPARE(testsupport::readAll(path()), expected);
}

// Each row gives the group ids of a single contact, the end of the header they lead to and the
// cells expected there.
void TestData2Csv::groups_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("cells");

    QTest::newRow("named group") << QList<qint64>{7} << QByteArray("\"Groups 1\"")
                                 << QByteArray("Friends");
    // Id 3 belongs to both "Aa, first" and "Zz, second" in the map used by groups(). The first
    // name in sorted order is written, and its comma makes the cell enclosed.
    QTest::newRow("two names for one id: first in name order")
        << QList<qint64>{3} << QByteArray("\"Groups 1\"") << QByteArray("\"Aa, first\"");
    QTest::newRow("unknown id gives an empty cell")
        << QList<qint64>{99} << QByteArray("\"Groups 1\"") << QByteArray("");
    // The ids go in as 99, 7, 3 and come out as 3, 7, 99. Since 99 has no name its cell is empty
    // but keeps its column, hence the comma at the end.
    QTest::newRow("ids in ascending order")
        << QList<qint64>{99, 7, 3} << QByteArray("\"Groups 1\",\"Groups 2\",\"Groups 3\"")
        << QByteArray("\"Aa, first\",Friends,");
}

void TestData2Csv::groups()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, cells);

    // A QMap is sorted by its keys, here the names, whatever the order in this list. Id 8 is given
    // to no contact, so its name must not appear in the output.
    const QMap<QString, qint64> groups{{QStringLiteral("Friends"), 7},
                                       {QStringLiteral("Zz, second"), 3},
                                       {QStringLiteral("Aa, first"), 3},
                                       {QStringLiteral("Work \"team\""), 8}};
    Contacts contacts;
    contacts.push_back(std::make_unique<IosContact>());
    for (qint64 id : ids)
        contacts.back()->groupIds.insert(id);
    QCOMPARE(exportTo(path(), contacts, nullptr, groups), 0);

    const QByteArray bytes = testsupport::readAll(path());
    // Group columns come last, so the header up to them is the same for any number of groups. The
    // part compared ends with the comma after the URL value.
    QVERIFY(bytes.startsWith(kBom + kHeaderRow.left(kHeaderRow.indexOf("\"Groups 1\""))));
    // No header name contains a line feed, so the first one in the file ends the header row. The
    // data row is everything behind it.
    const QByteArray headerRow = bytes.left(bytes.indexOf('\n'));
    QVERIFY2(headerRow.endsWith(",\"URL 1 - Value\"," + header), headerRow.constData());
    // The data row: 30 empty cells, then the group cells.
    QCOMPARE(bytes.mid(bytes.indexOf('\n') + 1), QByteArray(30, ',') + cells);
}

void TestData2Csv::multiLineFile()
{
    // Two contacts using every kind, with two entries of some kinds; expected bytes worked out
    // by hand in the fixture.
    Contacts contacts;
    auto ann = std::make_unique<IosContact>();
    ann->firstName = QStringLiteral("Ann");
    ann->lastName = QStringLiteral("O'Neil");
    ann->company = QStringLiteral("Acme, Inc");
    ann->birthday = QDateTime(QDate(1984, 3, 7), QTime(8, 30));
    ann->notes = QStringLiteral("Met at \"Expo\"\nCall back");
    ann->phones.append(phone(QStringLiteral("mobile"), QStringLiteral("555-0100")));
    // The second phone gives the file a second phone group, which stays empty in the row of the
    // other contact.
    ann->phones.append(phone(QStringLiteral("other"), QStringLiteral("555-0101"),
                             QStringLiteral("Boat")));
    ann->emails.append(simple(IosContactProperty::CategoryEmail, QStringLiteral("work"),
                              QStringLiteral("ann@acme.example")));
    auto *im = new IosContactIM;
    im->label = QStringLiteral("home");
    im->service = QStringLiteral("jabber");
    im->userName = QStringLiteral("ann@jabber.example");
    ann->ims.append(im);
    // Names follow the order of the ids, as the groups test requires: id 1 is Work and id 2 is
    // Family, although the map sorts Family first.
    ann->groupIds = {1, 2};
    // The move leaves ann null, so everything has to be added to the contact before this line.
    contacts.push_back(std::move(ann));

    auto bob = std::make_unique<IosContact>();
    bob->firstName = QString::fromUtf8("Bjørn");
    auto *address = new IosContactAddress;
    address->label = QStringLiteral("home");
    address->street = QStringLiteral("Storgata 1");
    address->city = QStringLiteral("Oslo");
    address->postalCode = QStringLiteral("0155");
    address->country = QStringLiteral("Norway");
    bob->addresses.append(address);
    auto *date = new IosContactDate;
    date->label = QStringLiteral("anniversary");
    date->date = QDateTime(QDate(2010, 6, 12), QTime(0, 0));
    bob->dates.append(date);
    bob->urls.append(simple(IosContactProperty::CategoryUrl, QStringLiteral("work"),
                            QStringLiteral("https://bjorn.example")));
    bob->groupIds = {2};
    contacts.push_back(std::move(bob));

    const QMap<QString, qint64> groups{{QStringLiteral("Family"), 2},
                                       {QStringLiteral("Work"), 1}};
    Progress progress;
    QCOMPARE(exportTo(path(), contacts, &progress, groups), 0);
    // Two contacts make four calls: one before any row, one after each row and a completion call
    // that repeats the last pair.
    QCOMPARE(progress.calls, (Calls{{2, 0}, {2, 1}, {2, 2}, {2, 2}}));
    QCOMPARE(testsupport::readAll(path()),
             testsupport::readAll(testsupport::dataPath(QStringLiteral("contacts/csv/generic.csv"))));
}

// Each row names the call that asks for a stop, the result code, the calls made up to the end and
// the number of data rows left in the file.
void TestData2Csv::progress_data()
{
    QTest::addColumn<int>("stopAtCall");
    QTest::addColumn<int>("result");
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<int>("rows");

    QTest::newRow("runs to the end") << -1 << 0 << Calls{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 3}}
                                     << 3;
    // A stop at the opening call leaves a file with only the header, and no completion call
    // follows.
    QTest::newRow("stop on first call") << 0 << -2 << Calls{{3, 0}} << 0;
    QTest::newRow("stop after first row") << 1 << -2 << Calls{{3, 0}, {3, 1}} << 1;
    // Call 3 comes after the third and last row. Nothing is left to stop, so the export still
    // gives 0 and still makes its completion call.
    QTest::newRow("stop after last row is too late") << 3 << 0
                                                     << Calls{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 3}}
                                                     << 3;
}

void TestData2Csv::progress()
{
    QFETCH(int, stopAtCall);
    QFETCH(int, result);
    QFETCH(Calls, calls);
    QFETCH(int, rows);

    Contacts contacts;
    for (const char *name : {"A", "B", "C"}) {
        contacts.push_back(std::make_unique<IosContact>());
        contacts.back()->firstName = QLatin1String(name);
    }
    Progress progress;
    progress.stopAtCall = stopAtCall;
    QCOMPARE(exportTo(path(), contacts, &progress), result);
    QCOMPARE(progress.calls, calls);

    QByteArray expected = kBom + kHeaderRow;
    // The name is the second of 31 cells: one comma stands before it and 29 behind it.
    const QByteArray emptyTail(29, ',');
    for (const char *name : {"A", "B", "C"}) {
        // Counts down the rows that were written. With rows at 1, A is added, then the check sees
        // 0 and the loop ends. A stopped export keeps the complete rows it had written, so they
        // are expected in the file.
        if (rows-- <= 0)
            break;
        expected += "\n," + QByteArray(name) + emptyTail;
    }
    QCOMPARE(testsupport::readAll(path()), expected);
}

void TestData2Csv::unwritablePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder/contacts.csv");
    // With an empty name, filePath() gives the temporary folder itself, which exists but can't be
    // opened as a file for writing.
    QTest::newRow("a folder") << QString();
}

void TestData2Csv::unwritablePath()
{
    QFETCH(QString, name);
    Contacts contacts;
    contacts.push_back(std::make_unique<IosContact>());
    Progress progress;
    QCOMPARE(exportTo(m_dir.filePath(name), contacts, &progress), -1);
    // A file that can't be opened is reported before the opening call, so the callback hears
    // nothing at all.
    QVERIFY(progress.calls.isEmpty());
}

void TestData2Csv::writeErrorIsFailure_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("header only, fails at the final flush") << 0;
    // Each of these rows takes 71 bytes: a line feed, 30 commas and 40 letters. That makes 355000
    // bytes in all, so the device refuses data well before the last row, while a header alone can
    // stay buffered until the end.
    QTest::newRow("fails while writing rows") << 5000;
}

void TestData2Csv::writeErrorIsFailure()
{
    QFETCH(int, count);
    // /dev/full can be opened like a file but refuses every write as if the disk were full.
    // Systems without it skip the test.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    Contacts contacts;
    for (int i = 0; i < count; ++i) {
        contacts.push_back(std::make_unique<IosContact>());
        contacts.back()->notes = QString(40, QLatin1Char('x'));
    }
    Progress progress;
    // A complete run would make count + 2 calls: the opening one, one for each row and the
    // completion one.
    QCOMPARE(exportTo(QStringLiteral("/dev/full"), contacts, &progress), -1);
    // The export ends at the error: the completion call is never made.
    QVERIFY(progress.calls.size() < count + 2);
}

void TestData2Csv::existingFileIsReplaced()
{
    // The old content is far longer than the header, so if the file were overwritten without being
    // cut, a tail of z would remain.
    QVERIFY(testsupport::writeAll(path(), QByteArray(10000, 'z')));
    QCOMPARE(exportTo(path(), Contacts()), 0);
    QCOMPARE(testsupport::readAll(path()), kBom + kHeaderRow);
}

// Checks the quoting with an independent reader: what Python's csv module finds in the cells has
// to be the original text, including line breaks, quotes, a blank at the end and characters
// outside ASCII.
void TestData2Csv::pythonCsvReadsCellsBack()
{
    const QStringList values = {
        QStringLiteral("Acme, Inc"),
        QStringLiteral("He said \"hi\""),
        QStringLiteral("\"quoted\", and more"),
        QStringLiteral("line one\nline two\n"),
        QStringLiteral("windows\r\nline"),
        QString::fromUtf8("Zoë Ünïcødé 李小龍 🎉"),
        QStringLiteral("trailing space "),
        QStringLiteral("\""),
    };
    Contacts contacts;
    for (const QString &value : values) {
        auto contact = std::make_unique<IosContact>();
        contact->firstName = value;
        contact->notes = value;
        // The value is given as custom label too, so it also passes through the type column, where
        // it wins over "other".
        contact->phones.append(phone(QStringLiteral("other"), value, value));
        contacts.push_back(std::move(contact));
    }
    QCOMPARE(exportTo(path(), contacts), 0);

    // utf-8-sig removes the byte-order mark, which would otherwise become part of the first header
    // name. newline='' hands line breaks over unchanged; without it CR LF would arrive as a line
    // feed. json.dumps writes other than ASCII characters as escapes, so the output doesn't depend
    // on the console's encoding.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    rows = list(csv.reader(f))\n"
        "print(json.dumps(rows))\n");
    QString errors;
    const QByteArray out = testsupport::runPython(script, {path()}, &errors);
    QVERIFY2(!out.isNull(), qPrintable(errors));
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    // One record for each value plus the header. A line break that escaped its quotes would raise
    // this number.
    QCOMPARE(rows.size(), values.size() + 1);

    const QJsonArray header = rows.at(0).toArray();
    QCOMPARE(header.size(), kHeaders.size());
    for (int column = 0; column < kHeaders.size(); ++column)
        QCOMPARE(header.at(column).toString(), kHeaders.at(column));
    const int first = kHeaders.indexOf(QStringLiteral("FirstName"));
    const int notes = kHeaders.indexOf(QStringLiteral("Notes"));
    const int type = kHeaders.indexOf(QStringLiteral("Phone 1 - Type"));
    const int number = kHeaders.indexOf(QStringLiteral("Phone 1 - Value"));
    for (int i = 0; i < values.size(); ++i) {
        const QJsonArray row = rows.at(i + 1).toArray();
        QCOMPARE(row.size(), kHeaders.size());
        QCOMPARE(row.at(first).toString(), values.at(i));
        QCOMPARE(row.at(notes).toString(), values.at(i));
        QCOMPARE(row.at(type).toString(), values.at(i));
        QCOMPARE(row.at(number).toString(), values.at(i));
        // Column 0 is the prefix, which was never set. Text found here would mean that the cells
        // have shifted.
        QCOMPARE(row.at(0).toString(), QString());
    }
}

// quoteCell leaves a text bare unless it contains a comma, a quote, a line feed or a carriage
// return; blanks at the ends are no reason to enclose it.
void TestData2Csv::quoteCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << QStringLiteral("plain") << QStringLiteral("plain");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("quote only") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
    QTest::newRow("quote and comma") << QStringLiteral("\"a\",b")
                                     << QStringLiteral("\"\"\"a\"\",b\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    // The cell ends in three quotes: two for the doubled quote of the text and one that closes the
    // cell.
    QTest::newRow("quote last") << QStringLiteral("ab\"") << QStringLiteral("\"ab\"\"\"");
    QTest::newRow("blanks and apostrophe stay bare") << QStringLiteral(" O'Neil ")
                                                     << QStringLiteral(" O'Neil ");
}

void TestData2Csv::quoteCell()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(ContactCsvWriter::quoteCell(text), cell);
}

// Compares two functions on the same text: escapeCell in the second column and escapeLineBreaks in
// the third. Neither encloses its result, and a comma passes through both unchanged.
void TestData2Csv::escapeCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("lineFeedsOnly");
    QTest::newRow("plain") << QStringLiteral("a, b") << QStringLiteral("a, b")
                           << QStringLiteral("a, b");
    // escapeCell turns one quote into four, while escapeLineBreaks leaves quotes alone.
    QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("a\"\"\"\"b")
                           << QStringLiteral("a\"b");
    QTest::newRow("quote and line feed at the edges") << QStringLiteral("\"a\n")
                                                      << QStringLiteral("\"\"\"\"a\\n")
                                                      << QStringLiteral("\"a\\n");
    // Each line feed becomes two characters, a backslash and an n, also at the end of the text.
    QTest::newRow("line feeds") << QStringLiteral("a\nb\n") << QStringLiteral("a\\nb\\n")
                                << QStringLiteral("a\\nb\\n");
    // A carriage return would still break the line in a spreadsheet: CR LF is one \n, a lone CR too.
    QTest::newRow("carriage returns") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\r\\nb\rc")
                                      << QStringLiteral("a\\nb\\nc");
}

void TestData2Csv::escapeCell()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QFETCH(QString, lineFeedsOnly);
    QCOMPARE(ContactCsvWriter::escapeCell(text), escaped);
    QCOMPARE(ContactCsvWriter::escapeLineBreaks(text), lineFeedsOnly);
}

// Unlike quoteCell, enclosedField puts quotes around every text, so an empty one gives two quotes.
// Inner quotes are doubled, and a text of two quotes becomes six: two outer and four inner.
void TestData2Csv::enclosedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("comma") << QStringLiteral("Acme, Inc") << QStringLiteral("\"Acme, Inc\"");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\"")
                            << QStringLiteral("\"say \"\"hi\"\"\"");
    QTest::newRow("line feed kept") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("quotes at both edges") << QStringLiteral("\"\"") << QStringLiteral("\"\"\"\"\"\"");
}

void TestData2Csv::enclosedField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(ContactCsvWriter::enclosedField(text), field);
}

// Runs the tests with a QCoreApplication and no GUI. The include below is needed because the
// Q_OBJECT class is declared in a source file; without the moc code the test class wouldn't link.
QTEST_GUILESS_MAIN(TestData2Csv)
#include "tst_data2csv.moc"
