/*
 * Checks the generic vCard writer byte for byte: its escaping and its TYPE words on their own,
 * then whole exported cards. A card row carries a function that fills one contact and the property
 * lines expected from it; the test exports a list holding just that contact and compares the
 * complete output, fixed head and tail included. The category tests do the same with a map from
 * group names to ids. The tests share nothing but constants, so their order does not matter.
 */
#include "contacts/vcard/export2vcard.h"
#include "contacts/vcard/vcardsyntax.h"
#include "vcardtestcontacts.h"

#include <QtTest>

using namespace vcardtest;

using Fill = void (*)(IosContact &);
// A QTest column needs a type known to Qt's meta-type system, which a plain function pointer is
// not until it is declared. The rows wrap their lambdas in Fill(...) because operator<< deduces
// its type and would otherwise store the closure type instead of the column's.
Q_DECLARE_METATYPE(Fill)

namespace {

// The head and the tail end their lines in CR LF, the property lines between them in a bare LF.
// The comparisons are on bytes, so the mix has to be kept in the expected text.
const QByteArray kBegin("BEGIN:VCARD\r\nVERSION:3.0\r\n");
const QByteArray kEnd("END:VCARD\r\n");

} // namespace

// QtTest pairs each slot with the one of the same name plus _data: the data slot runs first, then
// the test once per row. categoriesInIdOrder has no rows and runs once.
class tst_Export2VCARD : public QObject
{
    Q_OBJECT

private slots:
    void escape_data();
    void escape();
    void typeFor_data();
    void typeFor();
    void card_data();
    void card();
    void categories_data();
    void categories();
    void categoriesInIdOrder();
};

void tst_Export2VCARD::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "a b: c" << "a b: c";
    QTest::newRow("comma") << "a, b" << "a\\, b";
    QTest::newRow("backslash and semicolon") << "a\\b;c" << "a\\\\b\\;c";
    QTest::newRow("line breaks") << "a\nb\r\nc\rd" << "a\\nb\\nc\\nd";
    // The input is a backslash and the letter n, not a line feed. Doubling the backslash keeps it
    // apart from an escaped line break.
    QTest::newRow("escaped line break stays text") << "x\\n" << "x\\\\n";
    // From here on it is the position that counts. The semicolon is at index 7, the comma of the
    // next row at index 8, and in the third row CR is at 7 and LF at 8, which must still give one
    // \n and not two.
    QTest::newRow("semicolon last of eight") << "abcdefg;ijklmnop" << "abcdefg\\;ijklmnop";
    QTest::newRow("comma first after eight") << "abcdefgh,ijklmnop" << "abcdefgh\\,ijklmnop";
    QTest::newRow("CR LF across eights") << "abcdefg\r\nijklmnop" << "abcdefg\\nijklmnop";
    QTest::newRow("comma in the last few of twelve") << "abcdefghi,kl" << "abcdefghi\\,kl";
    QTest::newRow("CR LF ending twelve") << "abcdefghij\r\n" << "abcdefghij\\n";
    QTest::newRow("comma before the last eight") << "ab,defghij" << "ab\\,defghij";
    QTest::newRow("comma last of four, then three") << "abc,efg" << "abc\\,efg";
    QTest::newRow("line feed after four") << "abcd\n" << "abcd\\n";
    QTest::newRow("commas among five") << "a,b,c" << "a\\,b\\,c";
    QTest::newRow("semicolon first of six") << ";bcdef" << "\\;bcdef";
    // Seven units, twice over. LF, CR and CR LF are three breaks, since the first CR is followed
    // by another CR and stands alone; each half grows from 7 units to 12.
    QTest::newRow("a run of escapes") << "\\;,\n\r\r\n\\;,\n\r\r\n"
                                      << "\\\\\\;\\,\\n\\n\\n\\\\\\;\\,\\n\\n\\n";
}

void tst_Export2VCARD::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(vcardEscape(text), escaped);
}

void tst_Export2VCARD::typeFor_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("type");
    QTest::newRow("main phone") << "TEL" << "main" << "pref";
    QTest::newRow("mobile phone") << "TEL" << "mobile" << "cell";
    QTest::newRow("work phone") << "TEL" << "work" << "work";
    // The words depend on the property: home becomes internet for an e-mail but stays home for a
    // phone, and mobile becomes cell for a phone only. A word without an entry comes back as it
    // is, apart from escaping.
    QTest::newRow("home e-mail") << "EMAIL" << "home" << "internet";
    QTest::newRow("iCloud e-mail") << "EMAIL" << "iCloud" << "iCloud";
    QTest::newRow("mobile is a phone word only") << "EMAIL" << "mobile" << "mobile";
    QTest::newRow("case matters") << "TEL" << "Mobile" << "Mobile";
    QTest::newRow("own label escaped") << "ADR" << "a;b\\c" << "a\\;b\\\\c";
}

void tst_Export2VCARD::typeFor()
{
    QFETCH(QString, property);
    QFETCH(QString, label);
    QFETCH(QString, type);
    QCOMPARE(vcardTypeFor(property, label), type);
}

void tst_Export2VCARD::card_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QByteArray>("lines");

    // FN and N are written even when empty, N with the four separators of its five parts, so every
    // expected block starts with these two lines.
    QTest::newRow("empty contact") << Fill([](IosContact &) {}) << QByteArray("FN:\nN:;;;;\n");
    // FN holds first, middle and last name without prefix or suffix, while N runs last, first,
    // middle, prefix, suffix. Separators stay bare and only those inside a part are escaped.
    QTest::newRow("names") << Fill([](IosContact &c) {
        c.prefix = "Dr.";
        c.firstName = "John";
        c.middleName = "Q";
        c.lastName = "Smith, Sr";
        c.suffix = "Jr.";
        c.nickName = "J;S";
    }) << QByteArray("FN:John Q Smith\\, Sr\nN:Smith\\, Sr;John;Q;Dr.;Jr.\nNICKNAME:J\\;S\n");
    // An empty middle name must not leave a second space in FN. The company does not enter FN
    // while there is a name, and ORG keeps its semicolon without a department.
    QTest::newRow("no middle name: one space") << Fill([](IosContact &c) {
        c.firstName = "This Is";
        c.lastName = "DFIR Two";
        c.company = "Acme";
    }) << QByteArray("FN:This Is DFIR Two\nN:DFIR Two;This Is;;;\nORG:Acme;\n");
    QTest::newRow("non-ascii name") << Fill([](IosContact &c) {
        c.firstName = QString::fromUtf8("Zoë");
        c.lastName = QString::fromUtf8("山田");
    }) << QByteArray("FN:Zo\xc3\xab \xe5\xb1\xb1\xe7\x94\xb0\nN:\xe5\xb1\xb1\xe7\x94\xb0;Zo\xc3\xab;;;\n");
    QTest::newRow("note: line breaks, semicolon, backslash") << Fill([](IosContact &c) {
        c.notes = "one\ntwo;three\\four\r\nfive, six";
    }) << QByteArray("FN:\nN:;;;;\nNOTE:one\\ntwo\\;three\\\\four\\nfive\\, six\n");
    // With no name, FN falls back to the company while N stays empty. The birthday's time, 23:30,
    // must neither appear nor shift the day.
    QTest::newRow("title, birthday, organisation") << Fill([](IosContact &c) {
        c.jobTitle = "Boss";
        c.birthday = QDateTime(QDate(1980, 3, 7), QTime(23, 30));
        c.company = "Acme";
    }) << QByteArray("FN:Acme\nN:;;;;\nTITLE:Boss\nBDAY:1980-03-07\nORG:Acme;\n");
    QTest::newRow("line breaks in any text") << Fill([](IosContact &c) {
        c.firstName = "A\nB";
        c.company = "Multi\nLine Co.";
        addIm(c, "Chat\r\nline", "skype", "x");
    }) << QByteArray("FN:A\\nB\nN:;A\\nB;;;\nORG:Multi\\nLine Co.;\n"
                     "X-IM;TYPE=Chat\\nline:skype;x\n");
    // Years are padded to four digits, so year 12 is written as 0012.
    QTest::newRow("years of fewer digits") << Fill([](IosContact &c) {
        c.birthday = QDateTime(QDate(12, 5, 6), QTime(0, 0));
        addDate(c, "other", QDate(999, 1, 2));
    }) << QByteArray("FN:\nN:;;;;\nBDAY:0012-05-06\nX-DT;TYPE=other:0999-01-02\n");
    QTest::newRow("department only") << Fill([](IosContact &c) { c.department = "Sales"; })
                                     << QByteArray("FN:\nN:;;;;\nORG:;Sales\n");
    // A custom label replaces the standard one. A semicolon in it is escaped, but a colon puts the
    // whole label in double quotes, because a bare colon would end the parameters and start the
    // value.
    QTest::newRow("phones") << Fill([](IosContact &c) {
        addPhone(c, "main", "123");
        addPhone(c, "mobile", "+1 555 0100");
        addPhone(c, "work", "1;2,,3");
        addPhone(c, "other", "9", "My;Line");
        addPhone(c, "other", "8", "Ext: 2");
    }) << QByteArray("FN:\nN:;;;;\nTEL;TYPE=pref:123\nTEL;TYPE=cell:+1 555 0100\n"
                     "TEL;TYPE=work:1\\;2\\,\\,3\nTEL;TYPE=My\\;Line:9\n"
                     "TEL;TYPE=\"Ext: 2\":8\n");
    QTest::newRow("e-mails") << Fill([](IosContact &c) {
        addEmail(c, "home", "a@example.org");
        addEmail(c, "other", "b@example.org", "iCloud");
    }) << QByteArray("FN:\nN:;;;;\nEMAIL;TYPE=internet:a@example.org\n"
                     "EMAIL;TYPE=iCloud:b@example.org\n");
    // The two empty parts before the street are vCard's post office box and extended address. The
    // line break stays inside the street part as an escape.
    QTest::newRow("address with line break and semicolon") << Fill([](IosContact &c) {
        addAddress(c, "work", "1 Main St, Apt 2\nFloor 2", "Spring;field", "IL", "62701", "USA");
    }) << QByteArray("FN:\nN:;;;;\n"
                     "ADR;TYPE=work:;;1 Main St\\, Apt 2\\nFloor 2;Spring\\;field;IL;62701;USA\n");
    QTest::newRow("url, im, date, related name") << Fill([](IosContact &c) {
        addUrl(c, "home page", "https://example.org/a;b");
        addIm(c, "home", "skype", "bob");
        addIm(c, "other", "aim", "x;y", "a;b");
        addDate(c, "anniversary", QDate(2001, 2, 3));
        // An invalid date still gets its line, with nothing after the colon.
        addDate(c, "other", QDate());
        addRelated(c, "mother", "Ann");
    }) << QByteArray("FN:\nN:;;;;\nURL;TYPE=home page:https://example.org/a\\;b\n"
                     "X-IM;TYPE=home:skype;bob\nX-IM;TYPE=a;b:aim;x\\;y\n"
                     "X-DT;TYPE=anniversary:2001-02-03\nX-DT;TYPE=other:\n"
                     "X-RSH;TYPE=mother:Ann\n");
    // 60 bytes make 60 / 3 * 4 = 80 base64 characters, each a slash because all bits are set. That
    // is longer than the usual 75 of a folded line, so the row shows that nothing is folded.
    QTest::newRow("photo on one line") << Fill([](IosContact &c) {
        c.photo = QByteArray(60, '\xff');
    }) << QByteArray("FN:\nN:;;;;\nPHOTO;TYPE=JPEG;ENCODING=BASE64:")
               + QByteArray(80, '/') + "\n";
    QTest::newRow("every row in table order") << Fill([](IosContact &c) {
        c.firstName = "A";
        c.nickName = "N";
        c.notes = "T";
        c.jobTitle = "J";
        c.birthday = QDateTime(QDate(2000, 1, 2), QTime(0, 0));
        c.company = "C";
        addPhone(c, "home", "1");
        addEmail(c, "work", "e@x");
        addAddress(c, "home", "s", "c", "st", "p", "co");
        addUrl(c, "work", "u");
        addIm(c, "work", "icq", "i");
        addDate(c, "other", QDate(2000, 1, 3));
        addRelated(c, "friend", "F");
        c.photo = "ABC";
    }) << QByteArray("FN:A\nN:;A;;;\nNICKNAME:N\nNOTE:T\nTITLE:J\nBDAY:2000-01-02\nORG:C;\n"
                     "TEL;TYPE=home:1\nEMAIL;TYPE=work:e@x\nADR;TYPE=home:;;s;c;st;p;co\n"
                     "URL;TYPE=work:u\nX-IM;TYPE=work:icq;i\nX-DT;TYPE=other:2000-01-03\n"
                     "X-RSH;TYPE=friend:F\nPHOTO;TYPE=JPEG;ENCODING=BASE64:QUJD\n");
}

void tst_Export2VCARD::card()
{
    QFETCH(Fill, fill);
    QFETCH(QByteArray, lines);
    ContactList contacts;
    fill(contacts.add());
    // The output opens with an empty line before the card. add() returns a reference into the
    // list, so the row's function has filled the exported contact itself.
    QCOMPARE(exportBytes(contacts, FT_VCARD), "\r\n" + kBegin + lines + kEnd);
}

void tst_Export2VCARD::categories_data()
{
    QTest::addColumn<qint64>("groupId");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("known group") << qint64(2) << QByteArray("CATEGORIES:Work\\;Team\\, East\n");
    QTest::newRow("two names for one id: the first in order") << qint64(1)
                                                              << QByteArray("CATEGORIES:Family\n");
    // An id missing from the map still produces a CATEGORIES line, with an empty name.
    QTest::newRow("unknown id") << qint64(9) << QByteArray("CATEGORIES:\n");
}

void tst_Export2VCARD::categories()
{
    QFETCH(qint64, groupId);
    QFETCH(QByteArray, line);
    // QMap iterates in key order, so Family comes before Kin for id 1 although it is listed last
    // here.
    const QMap<QString, qint64> groups{{"Work;Team, East", 2}, {"Kin", 1}, {"Family", 1}};
    ContactList contacts;
    contacts.add().groupIds.insert(groupId);
    QCOMPARE(exportBytes(contacts, FT_VCARD, groups),
             "\r\n" + kBegin + "FN:\nN:;;;;\n" + line + kEnd);
}

// The set of ids has no order of its own (it changes from run to run): the lines follow the ids.
void tst_Export2VCARD::categoriesInIdOrder()
{
    QMap<QString, qint64> groups;
    ContactList contacts;
    IosContact &contact = contacts.add();
    QByteArray lines;
    for (int id = 1; id <= 20; ++id) {
        const QString name = QStringLiteral("g%1").arg(id, 2, 10, QLatin1Char('0'));
        groups.insert(name, id);
        // The ids go in from 20 down to 1, the reverse of the expected lines, so order of
        // insertion cannot pass for order of id.
        contact.groupIds.insert(21 - id);
        lines += "CATEGORIES:" + name.toLatin1() + "\n";
    }
    QCOMPARE(exportBytes(contacts, FT_VCARD, groups),
             "\r\n" + kBegin + "FN:\nN:;;;;\n" + lines + kEnd);
}

QTEST_GUILESS_MAIN(tst_Export2VCARD)
#include "tst_export2vcard.moc"
