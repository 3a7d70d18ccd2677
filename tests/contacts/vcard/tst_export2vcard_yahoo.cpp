/*
 * Checks byte for byte what the Yahoo flavour of the vCard export writes. One table tests how a
 * label becomes a TYPE word. The other holds small functions that fill a fresh contact, and card()
 * exports that contact and compares the result with the row's property lines, set between a fixed
 * head and tail.
 */
#include "contacts/vcard/export2vcard_yahoo.h"
#include "vcardtestcontacts.h"

#include <QtTest>

using namespace vcardtest;

using Fill = void (*)(IosContact &);
// Lets a function pointer travel through QVariant, as addColumn and QFETCH need. Rows wrap their
// lambdas in Fill(...) because a bare lambda would be passed under its own closure type; the
// conversion works only while the lambda captures nothing.
Q_DECLARE_METATYPE(Fill)

namespace {

const QByteArray kBegin("BEGIN:VCARD\r\nVERSION:3.0\r\n"
                        "SOURCE:Yahoo Contacts (https://contacts.yahoo.com)\r\n"
                        "PRODID:-//Yahoo/Contacts/YAB3/2015\r\n");
const QByteArray kEnd("END:VCARD\r\n\r\n");
// Head and tail lines end with CR LF, property lines with LF alone. FN and N are written even for
// a contact without a name.
const QByteArray kNoName("FN;CHARSET=utf-8:\nN;CHARSET=utf-8:;;;;\n");

} // namespace

class tst_Export2VCARD_Yahoo : public QObject
{
    Q_OBJECT

private slots:
    void typeFor_data();
    void typeFor();
    void card_data();
    void card();
    void cardsFollowedByEmptyLine();
};

void tst_Export2VCARD_Yahoo::typeFor_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("type");
    QTest::newRow("mobile") << "TEL" << "mobile" << "CELL";
    QTest::newRow("iPhone") << "TEL" << "iPhone" << "OTHER";
    QTest::newRow("own phone label") << "TEL" << "Boat" << "OTHER";
    // The place is lost here: a work fax becomes plain FAX.
    QTest::newRow("work fax") << "TEL" << "work fax" << "FAX";
    QTest::newRow("any e-mail") << "EMAIL" << "Private" << "INTERNET";
    QTest::newRow("address other") << "ADR" << "other" << "HOME";
    QTest::newRow("own address label") << "ADR" << "Cabin" << "HOME";
    QTest::newRow("work address") << "ADR" << "work" << "WORK";
}

void tst_Export2VCARD_Yahoo::typeFor()
{
    QFETCH(QString, property);
    QFETCH(QString, label);
    QFETCH(QString, type);
    QCOMPARE(yahooTypeFor(property, label), type);
}

void tst_Export2VCARD_Yahoo::card_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("empty contact") << Fill([](IosContact &) {}) << kNoName;
    // FN joins first, middle and last name without the suffix, while N runs
    // last;first;middle;prefix;suffix. The CR LF in the note comes out as a single \n escape, and
    // the department is left out of ORG.
    QTest::newRow("text properties") << Fill([](IosContact &c) {
        c.firstName = "Ann";
        c.middleName = "B";
        c.lastName = "C;D";
        c.suffix = "Jr";
        c.nickName = "A\\B";
        c.notes = "one\r\ntwo;three, four";
        c.jobTitle = "Chief";
        c.birthday = QDateTime(QDate(1980, 3, 7), QTime(0, 0));
        c.company = "Acme";
        c.department = "Sales";
    }) << QByteArray("FN;CHARSET=utf-8:Ann B C\\;D\nN;CHARSET=utf-8:C\\;D;Ann;B;;Jr\n"
                     "NICKNAME;CHARSET=utf-8:A\\\\B\nNOTE;CHARSET=utf-8:one\\ntwo\\;three\\, four\n"
                     "TITLE;CHARSET=utf-8:Chief\nBDAY;CHARSET=utf-8:19800307\n"
                     "ORG;CHARSET=utf-8:Acme\n");
    // A department alone still brings out the ORG line, with an empty value.
    QTest::newRow("department only") << Fill([](IosContact &c) { c.department = "Sales"; })
                                     << kNoName + "ORG;CHARSET=utf-8:\n";
    QTest::newRow("phones: the first is preferred") << Fill([](IosContact &c) {
        addPhone(c, "mobile", "1");
        addPhone(c, "work", "2");
        addPhone(c, "other", "3", "Boat");
    }) << kNoName + "TEL;CELL;PREF;CHARSET=utf-8:1\nTEL;WORK;CHARSET=utf-8:2\n"
                    "TEL;OTHER;CHARSET=utf-8:3\n";
    // PREF goes to the first address written, not the first in the list: "nobody" has no at sign,
    // so a@x gets it.
    QTest::newRow("e-mails without an at sign are skipped") << Fill([](IosContact &c) {
        addEmail(c, "home", "nobody");
        addEmail(c, "work", "a@x");
        addEmail(c, "other", "b@x", "iCloud");
    }) << kNoName + "EMAIL;INTERNET;PREF;CHARSET=utf-8:a@x\nEMAIL;INTERNET;CHARSET=utf-8:b@x\n";
    QTest::newRow("address, url") << Fill([](IosContact &c) {
        addAddress(c, "other", "1 Main\nRear", "A;B", "S", "P", "C\\D");
        addUrl(c, "home page", "https://example.org");
    }) << kNoName + "ADR;HOME;CHARSET=utf-8:;;1 Main\\nRear;A\\;B;S;P;C\\\\D\n"
                    "URL;CHARSET=utf-8:https://example.org\n";
    // The skype account makes two lines, the one with an empty label none. Both dates become
    // X-ANNIVERSARY, so the label "other" is lost.
    QTest::newRow("ims and dates") << Fill([](IosContact &c) {
        addIm(c, "home", "skype", "bob");
        addIm(c, "", "aim", "hidden");
        addDate(c, "other", QDate(2001, 2, 3));
        addDate(c, "anniversary", QDate(2002, 3, 4));
    }) << kNoName + "X-IM;skype;CHARSET=utf-8:bob\nX-skype-ID;CHARSET=utf-8:bob\n"
                    "X-ANNIVERSARY;CHARSET=utf-8:2001-02-03\n"
                    "X-ANNIVERSARY;CHARSET=utf-8:2002-03-04\n";
    QTest::newRow("no photo, groups or related names") << Fill([](IosContact &c) {
        c.photo = "ABC";
        c.groupIds.insert(1);
        addRelated(c, "mother", "Ann");
    }) << kNoName;
}

void tst_Export2VCARD_Yahoo::card()
{
    QFETCH(Fill, fill);
    QFETCH(QByteArray, lines);
    ContactList contacts;
    fill(contacts.add());
    // Group 1 is given a name here, so the last row's missing group line is not for want of one.
    QCOMPARE(exportBytes(contacts, FT_VCARD_YAHOO, {{"Family", 1}}), kBegin + lines + kEnd);
}

void tst_Export2VCARD_Yahoo::cardsFollowedByEmptyLine()
{
    ContactList contacts;
    contacts.add();
    contacts.add();
    QCOMPARE(exportBytes(contacts, FT_VCARD_YAHOO), kBegin + kNoName + kEnd + kBegin + kNoName + kEnd);
}

QTEST_GUILESS_MAIN(tst_Export2VCARD_Yahoo)
#include "tst_export2vcard_yahoo.moc"
