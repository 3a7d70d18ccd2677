/*
 * Feeds CSV bytes to the contact importer and compares the contacts it builds with expected
 * one-line descriptions. Most tests are table driven: a slot ending in _data fills rows of input
 * bytes and expected texts, and its partner writes the bytes to a file in a shared temporary
 * directory, imports it and passes the result to describe. Several partners only call dialects(),
 * which reads whichever table is current. The remaining tests go through DataImporter, or build
 * long inputs in code to check read boundaries, dates under daylight saving rules, and running
 * time. Imported contacts are raw pointers that each test frees itself.
 */
#include "contactdescription.h"
#include "support/testsupport.h"

#include "contacts/csv/importfromcsv.h"
#include "frame/dataimporter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using contactdescription::describe;

namespace {

// The UTF-8 byte order mark. Tests put it in front of a header to show that it does not become
// part of the first column's name.
const QByteArray kBom("\xEF\xBB\xBF");
// The library's own layout, cut down to a few columns.
const QByteArray kOwnHeader(
    "\"FirstName\",\"LastName\",\"Notes\",\"Phone 1 - Type\",\"Phone 1 - Value\",\"Groups 1\"");

// Group names with the ids the importer should store: a Family cell appears as groups=1 in the
// expected texts and a Work cell as groups=2. A name outside this map gives a contact without a
// group. The map is built on the first call and shared by all readers.
const QMap<QString, qint64> &groupMap()
{
    static const QMap<QString, qint64> groups{{QStringLiteral("Family"), 1},
                                              {QStringLiteral("Work"), 2}};
    return groups;
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them as tests. A slot whose name
// ends in _data is not a test itself: it fills the table for the slot without the suffix, which
// then runs once per row. The two names must therefore be changed together.
class tst_ImportFromCsv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void ownLayout_data();
    void ownLayout();
    void dialects_data();
    void dialects();
    void layoutFromTheWholeHeader_data();
    void layoutFromTheWholeHeader();
    void emptyEntries_data();
    void emptyEntries();
    void localizedLayouts_data();
    void localizedLayouts();
    void encodings_data();
    void encodings();
    void failureReason_data();
    void failureReason();
    void dayWithoutMidnight_data();
    void dayWithoutMidnight();
    void fixtures_data();
    void fixtures();

    void longFiles_data();
    void longFiles();
    void openQuoteTakesTheRestOfALongFile();
    void longFileDates();
    void missingFileGivesMinusOne();
    void importerDispatchesCsvOnly();
    void millionRowsInLinearTime_data();
    void millionRowsInLinearTime();

private:
    // The caller owns the returned contacts and must free them, which the tests do with qDeleteAll
    // after the last comparison.
    QList<IosContact *> importBytes(const QByteArray &bytes, int *result = nullptr);
    // Holds every input file the tests write, and is removed with its content when the test object
    // is destroyed.
    QTemporaryDir m_dir;
};

void tst_ImportFromCsv::initTestCase()
{
    // A failure here makes QtTest skip all the tests, so no test has to check the directory again
    // before it builds a path in it.
    QVERIFY(m_dir.isValid());
}

// Writes the bytes to in.csv and runs the reader on that file directly, without DataImporter. If
// the file can't be written, the list comes back empty and *result keeps the caller's value, so a
// caller that expects no contacts must preset result to a number the reader would not return.
QList<IosContact *> tst_ImportFromCsv::importBytes(const QByteArray &bytes, int *result)
{
    const QString path = m_dir.filePath(QStringLiteral("in.csv"));
    if (!testsupport::writeAll(path, bytes))
        return {};
    QList<IosContact *> contacts;
    importFromCsv reader(path, groupMap());
    const int count = reader.importContacts(contacts, FT_CSV, 0);
    // result is optional: dialects() and the date tests look at the contacts only and pass
    // nothing.
    if (result)
        *result = count;
    return contacts;
}

// Rows for the library's own layout. In the expected texts a typed entry reads type|label|value,
// so phone=mobile||555 has a known type and no label, while phone=other|Mobile|222 keeps an
// unknown type word as its label. Members without content are left out of the text.
void tst_ImportFromCsv::ownLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");

    // Mark, header and line feed together, so a table row below only has to add its data lines.
    // The header has six columns, hence five commas in a complete row.
    const QByteArray h = kBom + kOwnHeader + '\n';
    // An empty file is not an error for the reader: the expected count is 0, whereas a file that
    // does not exist gives -1.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("header only") << h << QStringList();
    QTest::newRow("empty line between rows")
        << h + "Ann,Lee,,mobile,555,\n\nBob,Ray,,,,\n"
        << QStringList{"firstName=Ann; lastName=Lee; phone=mobile||555",
                       "firstName=Bob; lastName=Ray"};
    // Inside quotes a comma and a line feed are plain text. Splitting the text into lines before
    // parsing the quotes would break this row in two.
    QTest::newRow("quoted comma and line feed")
        << h + "Ann,\"Lee, Jr.\",\"line 1\nline 2\",,,Family\n"
        << QStringList{"firstName=Ann; lastName=Lee, Jr.; notes=line 1\nline 2; groups=1"};
    // The data may end without a line feed; the cell still open at that point has to be stored, or
    // the group would be lost.
    QTest::newRow("last cell without line end")
        << h + "Ann,Lee,,,,Family"
        << QStringList{"firstName=Ann; lastName=Lee; groups=1"};
    // The comma at the very end opens a sixth, empty cell, so the row is as wide as the header
    // although no character follows.
    QTest::newRow("trailing comma at the end of the data")
        << h + "Ann,Lee,,mobile,555,"
        << QStringList{"firstName=Ann; lastName=Lee; phone=mobile||555"};
    // A group name that groupMap() does not hold is dropped, but the contact stays.
    QTest::newRow("unknown group") << h + "Ann,,,,,Nobody\n" << QStringList{"firstName=Ann"};
    // Two cells against six columns: the row gives no contact, and reading goes on with the next
    // one. Bob's row has its five commas and is kept although nearly all its cells are empty.
    QTest::newRow("row with too few cells") << h + "Ann,Lee\nBob,,,,,\n"
                                            << QStringList{"firstName=Bob"};
    // The CR must not stay on the last cell: "Family\r" would not be found in the group map. The
    // second row checks the same for a quoted last cell, where the CR follows the closing quote.
    QTest::newRow("CR LF line ends")
        << kBom + kOwnHeader + "\r\nAnn,Lee,,mobile,555,Family\r\nBob,,,,,\"Work\"\r\n"
        << QStringList{"firstName=Ann; lastName=Lee; phone=mobile||555; groups=1",
                       "firstName=Bob; groups=2"};
    // Each pair of quotes becomes one quote, in a single pass. The four quotes between a and b
    // therefore leave two, not one. The middle cell shows that pairs are also halved in a cell
    // that does not start with a quote.
    QTest::newRow("quotes doubled once")
        << h + "\"say \"\"hi\"\"\",5\"\" disk,\"a\"\"\"\"b\",,,\n"
        << QStringList{"firstName=say \"hi\"; lastName=5\" disk; notes=a\"\"b"};

    const QByteArray labels = "\"Phone 1 - Type\",\"Phone 1 - Value\",\"Phone 2 - Type\","
                              "\"Phone 2 - Value\",\"E-mail 1 - Type\",\"E-mail 1 - Value\"\n";
    // In this layout type words are matched with their case: mobile is a known type, but Mobile
    // becomes type other with the label Mobile. An unknown word such as iCloud is kept as a label
    // in the same way.
    QTest::newRow("type words")
        << labels + "mobile,111,Mobile,222,iCloud,a@example.org\n"
        << QStringList{"phone=mobile||111; phone=other|Mobile|222; "
                       "email=other|iCloud|a@example.org"};
    // An empty type cell beside a filled value gives type other with an empty label; the entry
    // itself must not be lost. Compare emptyEntries_data, where the value is empty and the type is
    // filled.
    QTest::newRow("group with an empty type cell")
        << labels + ",111,work,222,,b@example.org\n"
        << QStringList{"phone=other||111; phone=work||222; email=other||b@example.org"};

    // Dates with slashes are month first, so 03/07/1980 is 7 March. Row B shows that the birthday
    // column also takes the ISO form, while its ISO value under Date 1 adds no date entry. In row
    // C the spelt-out month is not read, and the contact is kept without a birthday.
    QTest::newRow("birthday and dates")
        << QByteArray("\"FirstName\",\"Birthday\",\"Date 1 - Type\",\"Date 1 - Value\"\n"
                      "A,03/07/1980,anniversary,02/03/2001\n"
                      "B,1980-03-07,other,2001-02-03\n"
                      "C,7 March 1980,,\n")
        << QStringList{"firstName=A; birthday=1980-03-07; date=anniversary||2001-02-03",
                       "firstName=B; birthday=1980-03-07", "firstName=C"};
    // An address reads type|label|street|city|state|postal code|country in the expected text, and
    // the messaging entry has its service before its value. The quoted street keeps its line feed.
    QTest::newRow("address, account and web address")
        << QByteArray("\"Address 1 - Type\",\"Address 1 - Street\",\"Address 1 - City\","
                      "\"Address 1 - State\",\"Address 1 - Postal Code\",\"Address 1 - Country\","
                      "\"IM 1 - Type\",\"IM 1 - Service\",\"IM 1 - Value\","
                      "\"URL 1 - Type\",\"URL 1 - Value\"\n"
                      "home,\"1 Main St\nFlat 2\",Springfield,IL,62701,USA,"
                      "other,skype,bob,home page,https://example.org\n")
        << QStringList{"address=home||1 Main St\nFlat 2|Springfield|IL|62701|USA; "
                       "im=other||skype|bob; url=home page||https://example.org"};
}

// Checks the contacts first and then the returned count, so a reader that builds the right list
// but reports a wrong number fails too.
void tst_ImportFromCsv::ownLayout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, contacts);
    // Neither a count nor the reader's -1. If importBytes could not write its file, result would
    // stay -2 and the rows that expect no contacts would fail instead of passing by accident.
    int result = -2;
    const QList<IosContact *> read = importBytes(bytes, &result);
    QCOMPARE(describe(read), contacts);
    QCOMPARE(result, contacts.size());
    qDeleteAll(read);
}

// Rows for layouts of other programs, each chosen to show where its rules differ from the own
// layout's: which columns belong together, which type an entry gets, and whether a birthday fills
// the birthday member or becomes a dated entry.
void tst_ImportFromCsv::dialects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");

    // The type stands in its own column after the number, and Home gives the known type home here,
    // unlike in the own layout. Phone2 has the type Fax but no number, so it adds nothing. Phone9
    // has a number but no type column, and no entry is expected for it either.
    QTest::newRow("AOL: phones with their type columns")
        << QByteArray("FirstName,Phone1,Phone1Type,Phone2,Phone2Type,Phone9\n"
                      "Ann,555 1,Home,,Fax,555 9\n")
        << QStringList{"firstName=Ann; phone=home||555 1"};
    // Five columns with the same prefix make one address. The last business column is named with a
    // space before the closing quote, and must be recognised with it for USA to reach the work
    // address.
    QTest::newRow("AOL: addresses from their five columns")
        << QByteArray("FirstName,BusinessStreet,BusinessCity,BusinessState,BusinessPostalCode,"
                      "\"BusinessCountry \",HomeStreet,HomeCity,HomeState,HomePostalCode,"
                      "HomeCountry,Notes\n"
                      "Ann,1 Work Rd,Dayton,OH,45402,USA,2 Home Ln,Xenia,OH,45385,USA,hi\n")
        << QStringList{"firstName=Ann; notes=hi; address=work||1 Work Rd|Dayton|OH|"
                       "45402|USA; address=home||2 Home Ln|Xenia|OH|45385|USA"};
    // The parts are found by column name, not by their distance from the street, and one filled
    // part is enough: the address is expected although its street is empty.
    QTest::newRow("AOL: address columns in any order, street empty")
        << QByteArray("FirstName,HomeCity,HomeStreet,Notes,HomeCountry,HomePostalCode,HomeState\n"
                      "Ann,Xenia,,hi,USA,45385,OH\n")
        << QStringList{"firstName=Ann; notes=hi; address=home|||Xenia|OH|45385|USA"};
    // The street is the last cell of the row, so looking for the other four parts must not run
    // past the end. They stay empty, and without a Home or Business prefix the type is other.
    QTest::newRow("AOL: street column alone at the end of the row")
        << QByteArray("FirstName,Street\nAnn,1 Main St\n")
        << QStringList{"firstName=Ann; address=other||1 Main St||||"};
    // This layout leaves the birthday member unset: the date becomes an entry of type other
    // labelled birthday. Both e-mails get the type home, and the web address gets the label
    // Business.
    QTest::newRow("AOL: dates, web address and e-mails")
        << QByteArray("FirstName,Birthday,Anniversary,URL,E-mail,E-mail2\n"
                      "Ann,03/07/1980,02/03/2001,https://example.org,a@x.org,b@x.org\n")
        << QStringList{"firstName=Ann; email=home||a@x.org; email=home||b@x.org; "
                       "date=other|birthday|1980-03-07; date=anniversary||2001-02-03; "
                       "url=other|Business|https://example.org"};

    // The first Birthday column fills the birthday member and the second becomes a dated entry
    // labelled birthday; the two cells hold different dates so that a swap would show. The cell
    // SMTP under E-mail Type is not used as a type, so the e-mail is other without a label.
    QTest::newRow("Outlook: names, phones, address, birthdays")
        << QByteArray("Title,First Name,Middle Name,Last Name,Job Title,Company Yomi,Home Phone,"
                      "Company Main Phone,Business Street,Business City,Business State,"
                      "Business Postal Code,Business Country/Region,Birthday,Birthday,"
                      "Anniversary,E-mail Address,E-mail Type,Personal Web Page,IMAddress\n"
                      "Dr.,Ann,B,Lee,Chief,Yomi,555 1,555 2,1 Work Rd,Dayton,OH,45402,USA,"
                      "03/07/1980,04/08/1981,02/03/2001,a@x.org,SMTP,https://x.org,ann.im\n")
        << QStringList{"prefix=Dr.; firstName=Ann; middleName=B; lastName=Lee; jobTitle=Chief; "
                       "birthday=1980-03-07; phone=home||555 1; phone=main||555 2; "
                       "email=other||a@x.org; "
                       "address=work||1 Work Rd|Dayton|OH|45402|USA; "
                       "date=other|birthday|1981-04-08; date=anniversary||2001-02-03; "
                       "im=other||outlock|ann.im; url=home||https://x.org"};
    // Street and city both have text here, yet no address is expected because too few columns
    // follow the street. This differs from the AOL row above, where a lone street column is
    // enough.
    QTest::newRow("Outlook: street too near the end")
        << QByteArray("First Name,Home Street,Home City\nAnn,1 Main St,Xenia\n")
        << QStringList{"firstName=Ann"};

    // The whole name goes into firstName undivided, unlike in the tab-separated row of
    // layoutFromTheWholeHeader_data. The groups are numbered 2 with no group 1 before them and
    // must still be read. The PO box cell does not appear in the expected address.
    QTest::newRow("Name first: whole name, prefix, numbered groups")
        << QByteArray("Name,Name Prefix,Nickname,Birthday,"
                      "Address 2 - Type,Address 2 - Street,Address 2 - City,Address 2 - PO Box,"
                      "Address 2 - Region,Address 2 - Postal Code,Address 2 - Country,"
                      "Address 2 - Extended Address,E-mail 2 - Type,E-mail 2 - Value,Notes\n"
                      "Ann Lee,Dr.,Annie,03/07/1980,home,1 Main St,Xenia,Box 4,OH,45385,USA,,"
                      "work,a@x.org,hi\n")
        << QStringList{"prefix=Dr.; firstName=Ann Lee; nickName=Annie; notes=hi; "
                       "email=work||a@x.org; address=home||1 Main St|Xenia|OH|45385|USA; "
                       "date=other|birthday|1980-03-07"};

    // The types are fixed by the layout: both phones are expected as home, the e-mail as home, and
    // the address as other with the label Home.
    QTest::newRow("First first: phones, e-mail, address, website")
        << QByteArray("First,Middle,Last,Nickname,Email,Home Phone,Mobile Phone,Home Address,"
                      "Home City,Home State,Home ZIP,Home Country,Birthday,Personal Website,"
                      "Company\n"
                      "Ann,B,Lee,Annie,a@x.org,555 1,555 2,1 Main St,Xenia,OH,45385,USA,"
                      "03/07/1980,https://x.org,Acme\n")
        << QStringList{"firstName=Ann; middleName=B; lastName=Lee; nickName=Annie; "
                       "company=Acme; phone=home||555 1; phone=home||555 2; "
                       "email=home||a@x.org; address=other|Home|1 Main St|Xenia|OH|45385|USA; "
                       "date=other|birthday|1980-03-07; url=home page||https://x.org"};

    // The first column matches no layout that is told by its first name, so the columns are looked
    // up one by one and may stand in any order.
    QTest::newRow("unknown first header: read by the column names")
        << QByteArray("Email,First Name\na@x.org,Ann\n")
        << QStringList{"firstName=Ann; email=other||a@x.org"};
    // With no known column, no contact is made, not even an empty one for the data row. The
    // message for the same input is checked in failureReason_data.
    QTest::newRow("no column known") << QByteArray("Colour,Size\nred,9\n") << QStringList();
}

void tst_ImportFromCsv::dialects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, contacts);
    const QList<IosContact *> read = importBytes(bytes);
    QCOMPARE(describe(read), contacts);
    qDeleteAll(read);
}

// Which layout a header is read as, told from all its columns.
void tst_ImportFromCsv::layoutFromTheWholeHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");
    // The label Home shows which layout was chosen: this one matches type words with their case,
    // while the Google rows below turn the same word into the type home.
    QTest::newRow("own layout") << QByteArray("FirstName,Phone 1 - Type,Phone 1 - Value\nAnn,Home,1\n")
                                << QStringList{"firstName=Ann; phone=other|Home|1"};
    // The star before a type word is dropped, and " ::: " separates several values in one cell. So
    // "* Home" with "1 ::: 2" gives two phones, both of type home.
    QTest::newRow("Google: numbered groups under other names")
        << QByteArray("Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,E-mail 1 - Type,"
                      "E-mail 1 - Value\nAnn,Lee,* Home,1 ::: 2,Work,a@x\n")
        << QStringList{"firstName=Ann; lastName=Lee; phone=home||1; phone=home||2; email=work||a@x"};
    // The type column ends in Label instead of Type, and the first column is named as in other
    // programs' files, so only the numbered phone columns tell the layout.
    QTest::newRow("Google, newer layout")
        << QByteArray("First Name,Phone 1 - Label,Phone 1 - Value\nAnn,Work Fax,1\n")
        << QStringList{"firstName=Ann; phone=work fax||1"};
    // The second street column is joined to the first with a line feed. The date 3/7/1980 is month
    // first without leading zeros, and the cells for the e-mail's type and display name add
    // nothing to the entry.
    QTest::newRow("Outlook desktop: a column only it writes")
        << QByteArray("First Name,Home Street,Home Street 2,Home City,Home Fax,E-mail Address,"
                      "E-mail Type,E-mail Display Name,Birthday\n"
                      "Ann,1 Rd,Flat 2,Leeds,1,a@x,SMTP,Ann (a@x),3/7/1980\n")
        << QStringList{"firstName=Ann; birthday=1980-03-07; phone=home fax||1; email=other||a@x; "
                       "address=home||1 Rd\nFlat 2|Leeds|||"};
    QTest::newRow("Thunderbird") << QByteArray("First Name,Primary Email,Secondary Email\nAnn,a@x,b@x\n")
                                 << QStringList{"firstName=Ann; email=other||a@x; email=other||b@x"};
    // Nothing in these two names is special to the newer layout, so the older rules apply and the
    // phone is other with the label Home. With Title as the first column, as in dialects_data, the
    // same column gives the type home.
    QTest::newRow("older Outlook layout without its own columns")
        << QByteArray("First Name,Home Phone\nAnn,1\n")
        << QStringList{"firstName=Ann; phone=other|Home|1"};
    // The separator is taken from the file. Read with commas, the header would be a single unknown
    // column.
    QTest::newRow("semicolons") << QByteArray("Vorname;Nachname;E-Mail-Adresse\nAnn;Lee;a@x\n")
                                << QStringList{"firstName=Ann; lastName=Lee; email=other||a@x"};
    // A header holding columns of several layouts goes to the one that knows most of them.
    QTest::newRow("German: more columns of Windows Live Mail")
        << QByteArray("Vorname;Nachname;Straße (privat);Ort (privat);Telefon geschäftlich\n"
                      "Ann;Lee;1 Rd;Köln;1\n")
        << QStringList{QString::fromUtf8("firstName=Ann; lastName=Lee; address=home||1 Rd|Köln|||")};
    // The counterpart of the row before. The name columns fit both layouts, so the rest decides:
    // there two private columns stand against one business column, here one against two. Columns
    // the chosen layout does not know are ignored, which is why the phone is missing there and the
    // private street is missing here.
    QTest::newRow("German: more columns of Outlook")
        << QByteArray("Vorname;Nachname;Straße (privat);Telefon geschäftlich;Ort geschäftlich\n"
                      "Ann;Lee;1 Rd;1;Köln\n")
        << QStringList{QString::fromUtf8("firstName=Ann; lastName=Lee; phone=work||1; address=work|||Köln|||")};
    // Tabs work as separators too, and "Ann Lee" is divided at the space into first and last name.
    QTest::newRow("tabs") << QByteArray("Name\tPhone\nAnn Lee\t1\n")
                          << QStringList{"firstName=Ann; lastName=Lee; phone=other||1"};
    // The comma at the end opens a third, empty cell, which belongs to no column and must not make
    // the row invalid.
    QTest::newRow("a cell more than the header")
        << QByteArray("First Name,Primary Email\nAnn,a@x,\n")
        << QStringList{"firstName=Ann; email=other||a@x"};
    // A missing cell counts as empty and the row is kept, unlike the short row in ownLayout_data.
    QTest::newRow("a cell fewer than the header")
        << QByteArray("First Name,Last Name,Primary Email\nAnn,Lee\n")
        << QStringList{"firstName=Ann; lastName=Lee"};
    // The surplus cell has text this time. It is ignored, and the two cells with a column are read
    // as usual.
    QTest::newRow("an older layout's row with a cell more")
        << QByteArray("FirstName,LastName\nAnn,Lee,x\n")
        << QStringList{"firstName=Ann; lastName=Lee"};
    // When there are no separate name columns, the display name is divided. With a comma the last
    // name comes first, so "Lee, Ann" is Ann Lee.
    QTest::newRow("a display name alone") << QByteArray("Display Name,Email\n\"Lee, Ann\",a@x\n")
                                          << QStringList{"firstName=Ann; lastName=Lee; email=other||a@x"};
}

void tst_ImportFromCsv::layoutFromTheWholeHeader()
{
    // QFETCH looks values up by column name in the table of the test that is running, so
    // dialects() works on this test's rows. That holds only while the table has columns named
    // bytes and contacts with the same types.
    dialects();
}

// Cells with nothing in them add no entry, whatever type words stand beside them.
void tst_ImportFromCsv::emptyEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");
    // A cell with a single space, such as the e-mail and the city here, counts as empty just like
    // a cell with no characters. Each group has its type filled, so a reader that tests the type
    // instead of the value would add entries.
    QTest::newRow("own layout")
        << QByteArray("FirstName,Phone 1 - Type,Phone 1 - Value,E-mail 1 - Type,E-mail 1 - Value,"
                      "Address 1 - Type,Address 1 - Street,Address 1 - City,Address 1 - State,"
                      "Address 1 - Postal Code,Address 1 - Country,URL 1 - Type,URL 1 - Value,"
                      "Date 1 - Type,Date 1 - Value,IM 1 - Type,IM 1 - Service,IM 1 - Value,"
                      "Related 1 - Type,Related 1 - Value\n"
                      "Ann,mobile,,home, ,work,, ,,,,home page,,anniversary,,other,skype,,spouse,\n")
        << QStringList{"firstName=Ann"};
    // The phone cell holds only the separator for several values. Dividing it gives two blank
    // parts, and neither may become a phone.
    QTest::newRow("Google")
        << QByteArray("Given Name,Phone 1 - Type,Phone 1 - Value,E-mail 1 - Type,E-mail 1 - Value,"
                      "Address 1 - Type,Address 1 - Street,Address 1 - City,Website 1 - Type,"
                      "Website 1 - Value,Event 1 - Type,Event 1 - Value\n"
                      "Ann,Mobile, ::: ,* Home,,Home,,,Blog, ,Anniversary,\n")
        << QStringList{"firstName=Ann"};
    // 0/0/00 stands for no date, both in the birthday and in the anniversary. The display name
    // "Ann ()" alone must not make an e-mail entry.
    QTest::newRow("Outlook desktop")
        << QByteArray("First Name,Business Phone,E-mail Address,E-mail Display Name,"
                      "Business Street,Business City,Web Page,Birthday,Anniversary,Spouse\n"
                      "Ann, , ,Ann (),,,,0/0/00,0/0/00, \n")
        << QStringList{"firstName=Ann"};
    // Here the address parts are separate columns with one space among them, which must not be
    // enough for a home address.
    QTest::newRow("AOL")
        << QByteArray("FirstName,Phone1,Phone1Type,E-mail,HomeStreet,HomeCity,HomeState,"
                      "HomePostalCode,HomeCountry,URL\nAnn,,Home, ,, ,,,,\n")
        << QStringList{"firstName=Ann"};
}

void tst_ImportFromCsv::emptyEntries()
{
    dialects();
}

// Outlook and Thunderbird name their columns in the user's language; each language's file fills
// the same members as the English one.
void tst_ImportFromCsv::localizedLayouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");

    // Outlook: first and last name, company, work and mobile phone, the work address, e-mail
    // with its display name, a birthday written day first, notes.
    const QStringList outlook{QString::fromUtf8(
        "firstName=Ann; lastName=Lee; company=Acme; birthday=1980-03-07; notes=hi; "
        "phone=work||1; phone=mobile||2; email=other||a@x; address=work||1 Rd|Town||123|Land")};
    // Every language gets the same data row, so the header passed in must name its 13 columns in
    // exactly this order: names, company, work and mobile phone, street, city, postal code,
    // country, e-mail, display name, birthday, notes. Only the date is passed separately, because
    // its separators and zeros differ. There is no state column, hence the empty part between Town
    // and 123.
    const auto outlookRow = [&outlook](const char *language, const char *header, const char *date) {
        QTest::newRow(language) << QByteArray(header) + "\r\nAnn,Lee,Acme,1,2,1 Rd,Town,123,Land,a@x,"
                                       "Ann (a@x)," + date + ",hi\r\n"
                                << outlook;
    };
    // The dates in these rows are day first: 7.3.1980 must give 1980-03-07. The English layout
    // reads 3/7/1980 as the same day, so the order has to follow from the language of the header.
    outlookRow("Outlook, German",
               "Vorname,Nachname,Firma,Telefon geschäftlich,Mobiltelefon,Straße geschäftlich,"
               "Ort geschäftlich,Postleitzahl geschäftlich,Land/Region geschäftlich,E-Mail-Adresse,"
               "E-Mail: Angezeigter Name,Geburtstag,Notizen", "7.3.1980");
    outlookRow("Outlook, French",
               "Prénom,Nom,Société ,Téléphone (bureau),Tél. mobile,Rue (bureau),Ville (bureau),"
               "Code postal (bureau),Pays/Région (bureau),Adresse de messagerie,"
               "Nom complet de l'adresse de messagerie,Anniversaire,Notes", "07/03/1980");
    // Some names are English in an otherwise Spanish header, even Birthday. The date is still day
    // first, so the language can't be judged from the birthday column alone.
    outlookRow("Outlook, Spanish",
               "Nombre,Apellidos,Organización,Teléfono del trabajo,Mobile Phone,Calle del trabajo,"
               "Ciudad de trabajo,Código postal del trabajo,País o región del trabajo,E-mail Address,"
               "Nombre de pantalla de correo electrónico,Birthday,Notes", "07/03/1980");
    outlookRow("Outlook, Italian",
               "Nome,Cognome,Società,Ufficio,Cellulare,Via (uff.),Città (uff.),CAP (uff.),Paese (uff.),"
               "Indirizzo posta elettronica,Nome visualizzato posta elettronica,Compleanno,Notes",
               "07/03/1980");
    // The names of the address columns contain commas, so the header needs its quotes, and it has
    // to be parsed by the same quote rules as the data.
    outlookRow("Outlook, Dutch",
               "\"Voornaam\",\"Achternaam\",\"Bedrijf\",\"Telefoon op werk\",\"Mobiele telefoon\","
               "\"Werkadres, straat\",\"Werkadres, plaats\",\"Werkadres, postcode\",\"Land/regio (werk)\","
               "\"E-mailadres\",\"Weergavenaam voor e-mail\",\"Verjaardag\",\"Notities\"", "7-3-1980");
    // The street, city and postal code columns are English here while the country column is not;
    // all four must still end up in one work address.
    outlookRow("Outlook, Brazilian Portuguese",
               "Primeiro nome,Sobrenome,Empresa,Telefone comercial,Telefone celular,Business Street,"
               "Business City,Business Postal Code,País/Região da Empresa,E-mail Address,"
               "Nome para exibição do email,Birthday,Anotações", "07/03/1980");
    // Apelido is the last name in this header, as in European Portuguese Thunderbird, but the
    // nickname in the Brazilian Thunderbird header below. The name can't be mapped without knowing
    // the layout.
    outlookRow("Outlook, European Portuguese",
               "Primeiro nome,Apelido,Empresa,Telefone da empresa,Telemóvel,Rua da empresa,"
               "Localidade da empresa,Código postal da empresa,País/Região da Empresa,"
               "Endereço de correio electrónico,Nome a apresentar para o correio electrónico,"
               "Data de nascimento,Notas", "07/03/1980");
    // French Outlook names the prefix and the job title alike: the first is the prefix.
    QTest::newRow("Outlook, French, two columns named alike")
        << QByteArray("Titre,Prénom,Nom,Titre,Anniversaire de mariage ou fête,Anniversaire\r\n"
                      "Dr,Ann,Lee,Chef,2/1/2001,0/0/00\r\n")
        << QStringList{"prefix=Dr; firstName=Ann; lastName=Lee; jobTitle=Chef; "
                       "date=anniversary||2001-01-02"};

    // Thunderbird writes all its columns in one order; a row fills the names, display name,
    // first e-mail, work and mobile phone, home street and city, work city, organisation, first
    // web page, the birthday in three columns and the notes.
    const QStringList thunderbird{
        "firstName=Ann; lastName=Lee; company=Acme; birthday=1980-03-07; notes=hi; "
        "phone=work||1; phone=mobile||2; email=other||a@x; address=home||2 Ln|Town|||; "
        "address=work|||Works|||; url=work||https://w"};
    // All headers share one data row, so each must list 37 columns in the same order. The cells
    // are placed by counting: for instance Town is column 15, Works is 21, and the birthday is
    // spread over 30 to 32 as year, month and day. The display name "Ann Lee" adds nothing because
    // the first and last name are filled.
    const auto thunderbirdRow = [&thunderbird](const char *language, const char *header) {
        QTest::newRow(language) << QByteArray(header) + "\nAnn,Lee,Ann Lee,,a@x,,,1,,,,2,2 Ln,,Town,,,,,,"
                                       "Works,,,,,,Acme,https://w,,1980,3,7,,,,,hi\n"
                                << thunderbird;
    };
    // Geburtstag holds only the day of the month here, next to columns for year and month, whereas
    // in German Outlook the same name holds the whole date.
    thunderbirdRow("Thunderbird, German",
                   "Vorname,Nachname,Anzeigename,Spitzname,Primäre E-Mail-Adresse,"
                   "Sekundäre E-Mail-Adresse,Messenger-Name,Tel. dienstlich,Tel. privat,Fax-Nummer,"
                   "Pager-Nummer,Mobil-Tel.-Nr.,Privat: Adresse,Privat: Adresse 2,Privat: Ort,"
                   "Privat: Bundesland,Privat: PLZ,Privat: Land,Dienstlich: Adresse,"
                   "Dienstlich: Adresse 2,Dienstlich: Ort,Dienstlich: Bundesland,Dienstlich: PLZ,"
                   "Dienstlich: Land,Arbeitstitel,Abteilung,Organisation,Webseite 1,Webseite 2,"
                   "Geburtsjahr,Geburtsmonat,Geburtstag,Benutzerdef. 1,Benutzerdef. 2,Benutzerdef. 3,"
                   "Benutzerdef. 4,Notizen");
    // French Thunderbird names the home and work city alike: the first is the home city.
    thunderbirdRow("Thunderbird, French",
                   "Prénom,Nom de famille,Nom à afficher,Surnom,Adresse électronique principale,"
                   "Adresse électronique secondaire,Nom de l’écran,Tél. professionnel ,Tél. personnel,"
                   "Fax,Pager,Portable,Adresse privée,Adresse privée 2,Ville,Pays/État,Code postal,"
                   "Pays/Région (domicile),Adresse professionnelle,Adresse professionnelle 2,Ville,"
                   "Pays/État,Code postal,Pays/Région (bureau),Profession,Service,Société,Site web 1,"
                   "Site web 2,Année de naissance,Mois,Jour,Divers 1,Divers 2,Divers 3,Divers 4,Notes");
    // The first two names are the same as in Spanish Outlook, so the choice between the two
    // programs has to come from the later columns.
    thunderbirdRow("Thunderbird, Spanish",
                   "Nombre,Apellidos,Nombre mostrado,Apodo,Dirección de correo electrónico principal,"
                   "Dirección de correo electrónico secundaria,Nombre en pantalla,Teléfono (Trabajo),"
                   "Teléfono particular,Fax,Buscapersonas,Teléfono móvil,Dirección personal,"
                   "Dirección personal 2,Ciudad donde vive,Provincia,Código postal,País de residencia,"
                   "Dirección de trabajo,Dirección de trabajo 2,Ciudad (Trabajo),Provincia (Trabajo),"
                   "Código postal (Trabajo),País (Trabajo),Puesto,Departamento,Organización,"
                   "Página web 1,Página web 2,Año de nacimiento,Mes de nacimiento,Día de nacimiento,"
                   "Personalizado 1,Personalizado 2,Personalizado 3,Personalizado 4,Notas");
    thunderbirdRow("Thunderbird, Italian",
                   "Nome,Cognome,Nome visualizzato,Soprannome,Email primaria,Email secondaria,"
                   "Nome Instant Messenger,Telefono lavoro,Telefono casa,Numero fax,"
                   "Numero cercapersone,Numero cellulare,Indirizzo di casa,Indirizzo di casa 2,"
                   "Città di residenza,Provincia di residenza,CAP di residenza,Nazione di residenza,"
                   "Indirizzo di lavoro,Indirizzo di lavoro 2,Città di lavoro,Provincia di lavoro,"
                   "CAP di lavoro,Nazione di lavoro,Qualifica,Reparto,Organizzazione,Pagina web 1,"
                   "Pagina web 2,Anno di nascita,Mese di nascita,Giorno di nascita,Personalizzato 1,"
                   "Personalizzato 2,Personalizzato 3,Personalizzato 4,Note");
    // The names without a prefix, such as Adres, Postcode and Land, belong to the home address;
    // the work address has its own names that start with Werk.
    thunderbirdRow("Thunderbird, Dutch",
                   "Voornaam,Achternaam,Weergavenaam,Bijnaam,Primair e-mailadres,Secundair e-mailadres,"
                   "Schermnaam,Telefoon werk,Telefoon thuis,Faxnummer,Piepernummer,Mobiel nummer,Adres,"
                   "Adres 2,Woonplaats,Provincie,Postcode,Land,Werkadres,Werkadres 2,Werklocatie,"
                   "Werkprovincie,Werkpostcode,Werkland,Werkfunctie,Afdeling,Organisatie,Webpagina 1,"
                   "Webpagina 2,Geboortejaar,Geboortemaand,Geboortedag,Overig 1,Overig 2,Overig 3,"
                   "Overig 4,Aantekeningen");
    // Apelido is the fourth column here and means the nickname. Reading it as the last name, as
    // the European Portuguese headers require, would compete with Sobrenome.
    thunderbirdRow("Thunderbird, Brazilian Portuguese",
                   "Primeiro nome,Sobrenome,Nome de exibição,Apelido,Email principal,Email secundário,"
                   "Nome de tela,Telefone comercial,Telefone residencial,Número do fax,"
                   "Número do pager,Número do celular,Endereço,Endereço 2,Cidade,Estado,CEP,País,"
                   "Endereço comercial,Endereço comercial 2,Cidade de trabalho,Estado de trabalho,"
                   "CEP comercial,País de trabalho,Cargo,Setor,Organização,Página web 1,Página web 2,"
                   "Ano de nascimento,Mês de nascimento,Nascimento,Personalizado 1,Personalizado 2,"
                   "Personalizado 3,Personalizado 4,Notas");
    // Nome alone is the first name and Apelido the last name. The home city stands under
    // Naturalidade, and Town in the expected text depends on that mapping.
    thunderbirdRow("Thunderbird, European Portuguese",
                   "Nome,Apelido,Nome exibido,Nickname,Email primário,E-mail secundário,Nome a mostrar,"
                   "Telefone profissional,Telefone de casa,Número de fax,Número de pager,"
                   "Número de telemóvel,Endereço pessoal,Endereço pessoal 2,Naturalidade,Distrito,"
                   "Código postal,Nacionalidade,Endereço profissional,Endereço profissional 2,"
                   "Local de trabalho,Distrito do local de trabalho,Código postal do local de trabalho,"
                   "País do local de trabalho,Profissão,Departamento,Organização,Página web 1,"
                   "Página web 2,Ano de nascimento,Mês de nascimento,Dia de nascimento,"
                   "Personalizado 1,Personalizado 2,Personalizado 3,Personalizado 4,Notas");
}

void tst_ImportFromCsv::localizedLayouts()
{
    dialects();
}

void tst_ImportFromCsv::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");
    // One text for all encodings. The ë is the character that tells them apart: C3 AB in UTF-8,
    // the single byte EB in Windows-1252, and 00EB as a UTF-16 unit.
    const QString text = QString::fromUtf8("First Name,Primary Email\r\nZoë,z@x\r\n");
    const QStringList zoe{QString::fromUtf8("firstName=Zoë; email=other||z@x")};
    // Builds the UTF-16 bytes by hand, so the result does not depend on the byte order of the
    // machine. For ë the low byte is EB and the high byte 00: little endian writes EB 00 and big
    // endian 00 EB. The optional mark comes first, as FF FE or FE FF.
    const auto utf16 = [&text](bool littleEndian, bool mark) {
        QByteArray bytes;
        if (mark)
            bytes += littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            bytes += littleEndian ? QByteArray(1, low) + high : QByteArray(1, high) + low;
        }
        return bytes;
    };
    QTest::newRow("UTF-8") << text.toUtf8() << zoe;
    QTest::newRow("UTF-8 with a mark") << kBom + text.toUtf8() << zoe;
    QTest::newRow("UTF-16 LE with a mark") << utf16(true, true) << zoe;
    QTest::newRow("UTF-16 BE with a mark") << utf16(false, true) << zoe;
    // Without a mark only the bytes themselves show the encoding and the order: the leading F is
    // 46 00 here and 00 46 in the next row.
    QTest::newRow("UTF-16 LE without a mark") << utf16(true, false) << zoe;
    QTest::newRow("UTF-16 BE without a mark") << utf16(false, false) << zoe;
    // EB followed by a comma is not valid UTF-8, because a lead byte needs continuation bytes
    // after it. That rules out UTF-8 for this file, and the byte has to be read as one character.
    QTest::newRow("Windows-1252") << QByteArray("First Name,Primary Email\r\nZo\xEB,z@x\r\n") << zoe;
}

void tst_ImportFromCsv::encodings()
{
    dialects();
}

void tst_ImportFromCsv::failureReason_data()
{
    // Input with the exact message expected from DataImporter, so changing the wording there means
    // changing it here. Each case stands for a different cause of having no contacts; the last row
    // checks that the message is empty when a contact was read.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("header only") << QByteArray("First Name,Primary Email\n") << "no rows after the header";
    QTest::newRow("vCard") << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n") << "the file holds vCards, not CSV";
    // The vCard start must be found after an empty line too, and the mixed line ends in the text
    // must not matter.
    QTest::newRow("vCard after a blank line") << QByteArray("\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\nEND:VCARD\r\n")
                                              << "the file holds vCards, not CSV";
    // The message quotes the start of the file, with printable bytes as they are and the others as
    // hex escapes. The doubled backslashes in the expected text stand for single ones in the
    // message.
    QTest::newRow("zip archive") << QByteArray("PK\x03\x04\x14\x00\x08\x00")
                                 << "no CSV text found (the file starts with \"PK\\x03\\x04\")";
    // Separator and names were read properly here, so the message quotes the header itself to let
    // the user see which columns were found.
    QTest::newRow("no known column") << QByteArray("Colour,Size\nred,9\n")
                                     << "no column of the header is known (it starts with \"Colour,Size\")";
    QTest::newRow("a contact read") << QByteArray("First Name\nAnn\n") << "";
}

// Uses DataImporter instead of importBytes, because the reason is asked from the importer after
// its import call. The return value is not checked here; other tests cover the counts.
void tst_ImportFromCsv::failureReason()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("reason.csv"));
    QVERIFY(testsupport::writeAll(path, bytes));
    QList<IosContact *> contacts;
    DataImporter importer(path, groupMap());
    importer.import(contacts, FT_CSV, 0);
    QCOMPARE(importer.failureReason(), reason);
    qDeleteAll(contacts);
}

// The same day goes through several layouts, as a birthday member and as a dated entry. 4 November
// 2018 is the first Sunday of its month, which is the day the zone set in the test moves its
// clocks at midnight.
void tst_ImportFromCsv::dayWithoutMidnight_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts");
    QTest::newRow("own layout")
        << QByteArray("\"FirstName\",\"Birthday\",\"Date 1 - Type\",\"Date 1 - Value\"\n"
                      "A,11/04/2018,anniversary,11/04/2018\nB,2018-11-04,,\n")
        << QStringList{"firstName=A; birthday=2018-11-04; date=anniversary||2018-11-04",
                       "firstName=B; birthday=2018-11-04"};
    // In this layout the birthday is stored as a dated entry, so the check is on another member
    // than in the rows around it.
    QTest::newRow("AOL") << QByteArray("FirstName,Birthday\nA,11/04/2018\n")
                         << QStringList{"firstName=A; date=other|birthday|2018-11-04"};
    QTest::newRow("Outlook") << QByteArray("First Name,Birthday\nA,11/04/2018\n")
                             << QStringList{"firstName=A; birthday=2018-11-04"};
}

// Where summer time starts at midnight, that day has no midnight; its dates must still be read.
void tst_ImportFromCsv::dayWithoutMidnight()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, contacts);
    // A POSIX rule: UTC-3, with summer time UTC-2 from the first Sunday of November at 0:00 to the
    // third Sunday of February at 0:00. On 4 November 2018 the clocks jump from 0:00 to 1:00, so a
    // date built with the time 0:00 names a moment that does not exist. The zone must be set
    // before the import, which works out the local times.
    const testsupport::ScopedTimeZone zone("<-03>3<-02>,M11.1.0/0,M2.3.0/0");
    const QList<IosContact *> read = importBytes(bytes);
    QCOMPARE(describe(read), contacts);
    qDeleteAll(read);
}

// Names of files in the test data directory and the contacts expected from them. Line ends inside
// a quoted cell are kept as the file has them: the first export's notes contain CR LF, the
// spreadsheet's notes a plain line feed, although both files end their rows with CR LF.
void tst_ImportFromCsv::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("contacts");

    // An address book program's own export: Title first, CR LF line ends, quoted last cells.
    QTest::newRow("outlook-export.csv")
        << QStringLiteral("outlook-export.csv")
        << QStringList{
               "firstName=John; middleName=Q; lastName=Public; company=Acme, Inc.; "
               "department=Sales; jobTitle=Manager; birthday=1980-03-07; "
               "notes=Met at the fair\r\nCall in spring; phone=work||+1 555 0100; "
               "phone=mobile||+1 555 0101; email=other||john@example.org; "
               "address=work||1 Main St|Springfield|IL|62701|USA",
               "firstName=Mary; lastName=Major; notes=Quoted \"word\""};
    // A web address book's export: numbered groups like the own layout's, under its own names.
    QTest::newRow("google-export.csv")
        << QStringLiteral("google-export.csv")
        << QStringList{"firstName=Jo; lastName=Doe; nickName=Jo; birthday=1980-03-07; "
                       "notes=Likes tea, not coffee; phone=mobile||+1 555 0100; "
                       "email=home||jo@example.org; "
                       "address=home||1 Main St|Springfield|IL|62701|USA"};
    // The library's generic file after a spreadsheet saved it: bare cells, CR LF line ends.
    QTest::newRow("spreadsheet-resave.csv")
        << QStringLiteral("spreadsheet-resave.csv")
        << QStringList{"firstName=Ann; lastName=Lee; company=Acme, Inc.; birthday=1980-03-07; "
                       "notes=first line\nsecond line; phone=mobile||+1 555 0100; "
                       "email=work||ann@example.org; groups=1",
                       "firstName=Bob; lastName=Ray; phone=home||+1 555 0199"};
}

// Reads the stored files in place through DataImporter, so the dispatch by file type is covered
// along with the reader. The count is compared first, and a failure there ends the row before the
// descriptions are built.
void tst_ImportFromCsv::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, contacts);
    QList<IosContact *> read;
    DataImporter importer(testsupport::dataPath(QStringLiteral("contacts/csv/") + file),
                          groupMap());
    QCOMPARE(importer.import(read, FT_CSV, 0), contacts.size());
    QCOMPARE(describe(read), contacts);
    qDeleteAll(read);
}

// One data row, the contact it must give, and how often to repeat it. The row has no line end,
// because longFiles() puts a line feed in front of each one. Every row needs the six cells of
// kOwnHeader.
void tst_ImportFromCsv::longFiles_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<int>("rows");

    // Files far longer than one read, so that rows of every kind meet the end of a read.
    QTest::newRow("quoted line feeds and commas")
        << QByteArray("Ann,Lee,\"one, two\nthree\r\nfour\",mobile,555,Family")
        << QStringLiteral("firstName=Ann; lastName=Lee; notes=one, two\nthree\r\nfour; "
                          "phone=mobile||555; groups=1")
        << 20000;
    // Only the mark at the start of the file is dropped; the same three bytes at the start of a
    // later row are the character U+FEFF and stay in the first name. The literals are split before
    // Ann because the A would otherwise be taken as another digit of the hex escape.
    QTest::newRow("mark character at the start of every row")
        << QByteArray("\xEF\xBB\xBF" "Ann,,,,,") << QStringLiteral("firstName=\xFEFF" "Ann") << 20000;
    // A read that ends inside a character must not turn its halves into replacement characters.
    // The ë takes two bytes and the last name's character four, so in a row of 13 bytes plus line
    // feed many positions fall inside one of them.
    QTest::newRow("two- and four-byte characters")
        << QByteArray("Zo\xC3\xAB,\xF0\x9F\x98\x80,,,,")
        << QStringLiteral("firstName=Zo\u00EB; lastName=\U0001F600") << 20000;
}

void tst_ImportFromCsv::longFiles()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, contact);
    QFETCH(int, rows);
    // The header has no line feed of its own; each row brings one in front. The last row thus ends
    // at the end of the file without a line end.
    QByteArray bytes = kBom + kOwnHeader;
    for (int i = 0; i < rows; ++i)
        bytes += '\n' + row;
    int result = 0;
    const QList<IosContact *> read = importBytes(bytes, &result);
    QCOMPARE(result, rows);
    // All rows are the same, so the expected list is one text repeated. A row lost or cut where
    // two reads meet shows up as the one that differs.
    QCOMPARE(describe(read), QStringList(QVector<QString>(rows, contact).toList()));
    qDeleteAll(read);
}

// Only two contacts are expected. The open cell swallows the 50000 rows after it, about 550000
// bytes, and must be carried across many reads without being taken for rows. As a group name that
// long text is unknown, so Bob is kept without a group.
void tst_ImportFromCsv::openQuoteTakesTheRestOfALongFile()
{
    // The group cell opened on the second row is never closed: it runs to the end of the file.
    QByteArray bytes = kOwnHeader + "\nAnn,,,,,\nBob,Ray,,,,\"";
    QByteArray rest;
    for (int i = 0; i < 50000; ++i)
        rest += "Cy,Day,,,,\n";
    bytes += rest;
    int result = 0;
    const QList<IosContact *> read = importBytes(bytes, &result);
    QCOMPARE(result, 2);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma between the two texts would otherwise split the macro's arguments.
    QCOMPARE(describe(read), (QStringList{"firstName=Ann", "firstName=Bob; lastName=Ray"}));
    qDeleteAll(read);
}

// In a long file the starts of the days are worked out ahead of the rows that need them; each
// must still be the day's first moment in local time, also on a day that has no midnight.
void tst_ImportFromCsv::longFileDates()
{
    // The same rule as in dayWithoutMidnight(), set before the input is built and kept until the
    // expected values have been worked out, since both sides depend on the local zone.
    const testsupport::ScopedTimeZone zone("<-03>3<-02>,M11.1.0/0,M2.3.0/0");
    // Days chosen for their edges: the day without midnight and the one before it, a day before
    // 1970, the day summer time ends, a first Sunday of November after 2038, where signed 32-bit
    // seconds run out, and the first day of year 1.
    const QList<QDate> days{QDate(2018, 11, 4), QDate(2018, 11, 3), QDate(1955, 6, 1),
                            QDate(2019, 2, 17), QDate(2040, 11, 4), QDate(1, 1, 1)};
    QByteArray bytes = "\"FirstName\",\"Birthday\",\"Date 1 - Type\",\"Date 1 - Value\"";
    const int rows = 30000;
    for (int i = 0; i < rows; ++i) {
        const QDate day = days.at(i % days.size());
        // Moves on by one day per row, from 1 January 1940 to 18 February 2022. This gives 30000
        // different days, while the birthdays repeat the same six, so both repeated and fresh
        // dates are covered.
        const QDate other = QDate(1940, 1, 1).addDays(i);
        bytes += "\nAnn," + day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + ",other,"
            + other.toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
    }
    const QList<IosContact *> read = importBytes(bytes);
    // Has to come before the loop: a failed comparison returns from the test, so read.at(i) is
    // never called past the end of a short list.
    QCOMPARE(read.size(), rows);
    for (int i = 0; i < rows; ++i) {
        // The expected moment is worked out by Qt for each day, independently of how the reader
        // prepares its dates.
        const QDateTime expected = days.at(i % days.size()).startOfDay();
        const QDateTime birthday = read.at(i)->birthday;
        QCOMPARE(birthday, expected);
        // Two QDateTime values are equal when they name the same moment, even if one is in UTC.
        // The time specification, the clock time and the offset are therefore compared separately.
        QCOMPARE(birthday.timeSpec(), Qt::LocalTime);
        QCOMPARE(birthday.time(), expected.time());
        QCOMPARE(birthday.offsetFromUtc(), expected.offsetFromUtc());
        // Guards the call of first() on the next line, which must not be made on an empty list.
        QCOMPARE(read.at(i)->dates.size(), 1);
        QCOMPARE(read.at(i)->dates.first()->date, QDate(1940, 1, 1).addDays(i).startOfDay());
    }
    // Row 0 is 4 November 2018 and must start at 1:00. If the zone had not taken effect, the loop
    // would compare midnight with midnight and pass; this line would then fail.
    QCOMPARE(read.at(0)->birthday.time(), QTime(1, 0));
    qDeleteAll(read);
}

// A file that can't be opened gives -1 and leaves the list empty. This separates it from an empty
// file, which gives 0 in ownLayout_data.
void tst_ImportFromCsv::missingFileGivesMinusOne()
{
    QList<IosContact *> contacts;
    importFromCsv reader(m_dir.filePath(QStringLiteral("missing.csv")), groupMap());
    QCOMPARE(reader.importContacts(contacts, FT_CSV, 0), -1);
    QVERIFY(contacts.isEmpty());
}

void tst_ImportFromCsv::importerDispatchesCsvOnly()
{
    const QString path = m_dir.filePath(QStringLiteral("one.csv"));
    QVERIFY(testsupport::writeAll(path, "FirstName\nAnn\n"));
    DataImporter importer(path, groupMap());
    QList<IosContact *> contacts;
    // The file could be read as CSV, but this type is not handed to the reader: the result is 0
    // and the list stays empty. The second call, on the same importer, shows that the type alone
    // made the difference.
    QCOMPARE(importer.import(contacts, FT_CSV_AOL, 0), 0);
    QVERIFY(contacts.isEmpty());
    QCOMPARE(importer.import(contacts, FT_CSV, 0), 1);
    QCOMPARE(describe(contacts), QStringList{"firstName=Ann"});
    qDeleteAll(contacts);
}

// Header and one row for a timing run; the test repeats the row a million times. One row has no
// comma or quote at all, the other has quoted cells with a comma and a line feed.
void tst_ImportFromCsv::millionRowsInLinearTime_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("row");

    // Rows without any comma once made every cell scan the rest of the text.
    QTest::newRow("rows without commas") << QByteArray("FirstName") << QByteArray("Person");
    QTest::newRow("rows of the own layout")
        << kOwnHeader << QByteArray("Ann,\"Lee, Jr.\",\"a\nb\",mobile,555 0100,Family");
}

void tst_ImportFromCsv::millionRowsInLinearTime()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, row);
    const int rows = 1000000;
    QByteArray bytes = header;
    // One byte is added per row for its line feed. The longer row has 43 bytes, so the text takes
    // about 44 million bytes, which still fits the int arithmetic. Reserving it at once avoids
    // repeated copying while the text grows.
    bytes.reserve(header.size() + rows * (row.size() + 1));
    for (int i = 0; i < rows; ++i)
        bytes += '\n' + row;
    // Started after the text is built, so that work is not counted. Writing the file inside
    // importBytes is part of the measured time.
    QElapsedTimer timer;
    timer.start();
    int result = 0;
    QList<IosContact *> read = importBytes(bytes, &result);
    // Taken before the contacts are freed, so deleting a million objects does not count as import
    // time.
    const qint64 elapsed = timer.elapsed();
    qDeleteAll(read);
    qInfo("%d rows (%lld bytes) imported in %lld ms", rows, qint64(bytes.size()), elapsed);
    // Without this check a reader that gave up early would look fast. The contacts are already
    // freed here, so a failure leaves nothing behind.
    QCOMPARE(result, rows);
    // A scan per cell over the rest of the text would take hours here, not seconds.
    QVERIFY2(elapsed < 120000, qPrintable(QString::number(elapsed)));
}

// This main function creates no application object, so nothing in these tests may depend on one.
// The moc file is included because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_APPLESS_MAIN(tst_ImportFromCsv)
#include "tst_importfromcsv.moc"
