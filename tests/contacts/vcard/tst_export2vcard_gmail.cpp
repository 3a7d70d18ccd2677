/*
 * Checks the vCard form written for Gmail: its escaping, the reading of wrapped labels, and whole
 * cards compared byte for byte. A card row pairs a function that fills a contact with the lines
 * expected between a fixed head and tail. A label without a TYPE word of its own goes on a second
 * line, tied to the value by a shared itemN prefix. The numbers run on through all properties of a
 * card, so an added or moved row entry can renumber the lines after it.
 */
#include "contacts/vcard/export2vcard_gmail.h"
#include "vcardtestcontacts.h"

#include <QtTest>

using namespace vcardtest;

using Fill = void (*)(IosContact &);
Q_DECLARE_METATYPE(Fill)

namespace {

const QByteArray kBegin("BEGIN:VCARD\r\nVERSION:3.0\r\n");
const QByteArray kEnd("END:VCARD\r\n");
// What a contact without any name gives; rows that set other fields begin with the same two lines.
const QByteArray kNoName("FN:\nN:;;;;\n");

} // namespace

class tst_Export2VCARD_GMail : public QObject
{
    Q_OBJECT

private slots:
    void escape_data();
    void escape();
    void labelFromCustom_data();
    void labelFromCustom();
    void card_data();
    void card();
    void itemsStartAgainOnEveryCard();
};

void tst_Export2VCARD_GMail::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("line feed, semicolon, comma") << "a\nb;c,d" << "a\\nb\\;c\\,d";
    // Unlike vcardEscape, this form does not double a backslash; the note in the card rows expects
    // the same.
    QTest::newRow("backslash stays single") << "a\\b" << "a\\b";
    QTest::newRow("every line break") << "a\rb\r\nc" << "a\\nb\\nc";
    // The backslash at index 8 is kept, while the semicolon at 11 and the CR LF at 13 and 14 are
    // escaped, the pair as one break.
    QTest::newRow("past eight units") << "abcdefgh\\ij;k\r\n" << "abcdefgh\\ij\\;k\\n";
}

void tst_Export2VCARD_GMail::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(gmailEscape(text), escaped);
}

void tst_Export2VCARD_GMail::labelFromCustom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("mother") << "_$!<Mother>!$_" << "mother";
    // Taking off the wrapper is not enough: the joined, capitalised words must become the separate
    // lower-case ones used as labels elsewhere in these tests.
    QTest::newRow("home page") << "_$!<HomePage>!$_" << "home page";
    QTest::newRow("other fax") << "_$!<OtherFAX>!$_" << "other fax";
    QTest::newRow("plain text") << "Gym" << "Gym";
    // With nothing between the brackets there is no word to extract, so the text comes back whole.
    QTest::newRow("brackets only") << "_$!<>!$_" << "_$!<>!$_";
}

void tst_Export2VCARD_GMail::labelFromCustom()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(gmailLabelFromCustom(text), label);
}

void tst_Export2VCARD_GMail::card_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("empty contact") << Fill([](IosContact &) {}) << kNoName;
    QTest::newRow("names, phonetic names, note, organisation") << Fill([](IosContact &c) {
        c.firstName = "Taro";
        c.lastName = "Ya;mada";
        c.firstNameYomi = "taro";
        c.middleNameYomi = "m";
        c.lastNameYomi = "yamada";
        c.nickName = "T";
        c.notes = "one\ntwo\\three";
        c.jobTitle = "Chief";
        c.birthday = QDateTime(QDate(1980, 3, 7), QTime(0, 0));
        c.company = "Acme";
        // Company and department share one ORG part, joined by a space, where the generic form
        // separates them with a semicolon.
        c.department = "Sales";
    }) << QByteArray("FN:Taro Ya\\;mada\nN:Ya\\;mada;Taro;;;\nNICKNAME:T\n"
                     "X-PHONETIC-FIRST-NAME:taro\nX-PHONETIC-MIDDLE-NAME:m\n"
                     "X-PHONETIC-LAST-NAME:yamada\nNOTE:one\\ntwo\\three\nTITLE:Chief\n"
                     "BDAY:1980-03-07\nORG:Acme Sales\n");
    // Mobile has a TYPE word and home fax has two, so neither uses a number. The third phone is
    // therefore item1, not item3.
    QTest::newRow("phones") << Fill([](IosContact &c) {
        addPhone(c, "mobile", "1");
        addPhone(c, "home fax", "2");
        addPhone(c, "iPhone", "3");
        addPhone(c, "other", "4", "Boat");
    }) << QByteArray("FN:\nN:;;;;\nTEL;TYPE=CELL:1\nTEL;TYPE=HOME;TYPE=FAX:2\n"
                     "item1.TEL:3\nitem1.X-ABLabel:iPhone\nitem2.TEL:4\nitem2.X-ABLabel:Boat\n");
    // TYPE=INTERNET stays on the address even when the label moves to its own line.
    QTest::newRow("e-mails") << Fill([](IosContact &c) {
        addEmail(c, "home", "a@x");
        addEmail(c, "other", "b@x", "iCloud");
    }) << QByteArray("FN:\nN:;;;;\nEMAIL;TYPE=INTERNET;TYPE=HOME:a@x\n"
                     "item1.EMAIL;TYPE=INTERNET:b@x\nitem1.X-ABLabel:iCloud\n");
    QTest::newRow("addresses") << Fill([](IosContact &c) {
        addAddress(c, "work", "1 Main St\nRear", "City", "ST", "1;2", "US");
        addAddress(c, "other", "s", "c", "", "", "");
    }) << QByteArray("FN:\nN:;;;;\nADR;WORK:;;1 Main St\\nRear;City;ST;1\\;2;US\n"
                     "item1.ADR:;;s;c;;;\nitem1.X-ABLabel:other\n");
    // The numbers count pairs, not properties. The fax takes item1 and the home page item2; the
    // work URL has a TYPE and takes none, so the next URL is item3. Neither account uses a number,
    // and the myspace one leaves no line at all, so the date is item4 and the related names are 5
    // and 6.
    QTest::newRow("groups across rows") << Fill([](IosContact &c) {
        addPhone(c, "other fax", "5");
        addUrl(c, "home page", "https://example.org");
        addUrl(c, "work", "https://work.example.org");
        addUrl(c, "home", "h");
        addIm(c, "home", "googletalk", "g;t");
        addIm(c, "home", "myspace", "nobody");
        addDate(c, "anniversary", QDate(2001, 2, 3));
        addRelated(c, "mother", "Ann;Lee");
        addRelated(c, "other", "Bo\nJr", "Coach");
    }) << QByteArray("FN:\nN:;;;;\nitem1.TEL:5\nitem1.X-ABLabel:other fax\n"
                     "item2.URL:https://example.org\nitem2.X-ABLabel:_$!<HomePage>!$_\n"
                     "URL;TYPE=WORK:https://work.example.org\nitem3.URL:h\nitem3.X-ABLabel:custom\n"
                     "X-GTALK:g\\;t\nitem4.X-ABDATE:2001-02-03\n"
                     "item4.X-ABLabel:_$!<Anniversary>!$_\nitem5.X-ABRELATEDNAMES:Ann;Lee\n"
                     "item5.X-ABLabel:_$!<Mother>!$_\nitem6.X-ABRELATEDNAMES:Bo\\nJr\n"
                     "item6.X-ABLabel:Coach\n");
    // The test passes a map that knows group 1, so the missing CATEGORIES line is not due to an
    // unknown id.
    QTest::newRow("no photo, no groups") << Fill([](IosContact &c) {
        c.photo = "ABC";
        c.groupIds.insert(1);
    }) << kNoName;
}

void tst_Export2VCARD_GMail::card()
{
    QFETCH(Fill, fill);
    QFETCH(QByteArray, lines);
    ContactList contacts;
    fill(contacts.add());
    // The file starts with the UTF-8 byte order mark, ahead of the empty line before the first
    // card.
    QCOMPARE(exportBytes(contacts, FT_VCARD_GMAIL, {{"Family", 1}}),
             "\xef\xbb\xbf\r\n" + kBegin + lines + kEnd);
}

void tst_Export2VCARD_GMail::itemsStartAgainOnEveryCard()
{
    ContactList contacts;
    addPhone(contacts.add(), "iPhone", "1");
    addPhone(contacts.add(), "iPhone", "2");
    const QByteArray card1 = kBegin + kNoName + "item1.TEL:1\nitem1.X-ABLabel:iPhone\n" + kEnd;
    const QByteArray card2 = kBegin + kNoName + "item1.TEL:2\nitem1.X-ABLabel:iPhone\n" + kEnd;
    // Numbering restarts at item1 on the second card. The byte order mark appears once per file,
    // the empty line before each card.
    QCOMPARE(exportBytes(contacts, FT_VCARD_GMAIL), "\xef\xbb\xbf\r\n" + card1 + "\r\n" + card2);
}

QTEST_GUILESS_MAIN(tst_Export2VCARD_GMail)
#include "tst_export2vcard_gmail.moc"
