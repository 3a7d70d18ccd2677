/*
 * Feeds vCard text to the importer and compares the contacts it yields, each rendered as a block
 * of text lines, with the expected blocks. Most tests go through readText(), which writes the
 * bytes to a temporary file, so decoding, line splitting and property parsing are tested together;
 * the two text decoders are also called directly. The tables differ in what surrounds their rows:
 * some give bare property lines that the test wraps in a card, others whole files. The line ends
 * of that wrapping matter, since the same property can read differently in the library's own forms
 * and in other producers' files.
 */
#include "contacts/vcard/importfromvcard.h"
#include "contacts/vcard/vcardcontentline.h"
#include "vcardtestcontacts.h"

#include <QtTest>

using namespace vcardtest;

namespace {

// The third name contains both a semicolon and a comma, so it can be found only if a category is
// split first and unescaped afterwards.
const QMap<QString, qint64> kGroups{{"Family", 1}, {"Work", 2}, {"A;B, C", 3}};

// Writes text as a file and reads it; the records' descriptions, one block per record.
QStringList readText(const QByteArray &text, int *result = nullptr)
{
    // The directory and its file are removed when dir goes out of scope, so what is returned has
    // to be plain text and a count, with nothing that refers back to the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("in.vcf");
    testsupport::writeAll(path, text);
    ImportedList out;
    const int count = importFrom(path, out, kGroups);
    if (result)
        *result = count;
    QStringList records;
    for (const IosContact *c : qAsConst(out.list))
        records << describe(*c);
    return records;
}

} // namespace

// The class has no data members, so a row cannot influence the next one; a row that needs special
// surroundings, such as a time zone, sets them up inside its test function.
class tst_importFromVcard : public QObject
{
    Q_OBJECT

private slots:
    void unescape_data();
    void unescape();
    void quotedPrintable_data();
    void quotedPrintable();
    void property_data();
    void property();
    void labels_data();
    void labels();
    void emptyProperties_data();
    void emptyProperties();
    void ownForm_data();
    void ownForm();
    void encodings_data();
    void encodings();
    void failureReason_data();
    void failureReason();
    void cards_data();
    void cards();
    void dayWithoutMidnight_data();
    void dayWithoutMidnight();
    void missingFile();
    void producers_data();
    void producers();
};

void tst_importFromVcard::unescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("escapes") << "a\\;b\\,c\\\\d\\ne\\Nf" << "a;b,c\\d\ne\nf";
    // A backslash before a letter that forms no known escape is kept, so a Windows path survives.
    QTest::newRow("unknown escape stays") << "C:\\Users" << "C:\\Users";
    QTest::newRow("escaped colon, as Apple writes in links") << "http\\://x" << "http://x";
    QTest::newRow("trailing backslash") << "a\\" << "a\\";
    // The text is a, two backslashes, n. Reading from left to right turns the pair into one
    // backslash and leaves the n alone; replacing the line break escape first would wrongly yield
    // a backslash and a line break.
    QTest::newRow("escaped backslash before n") << "a\\\\n" << "a\\n";
}

void tst_importFromVcard::unescape()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(vcardUnescape(text), plain);
}

void tst_importFromVcard::quotedPrintable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("ascii") << "=41=42" << "" << "AB";
    // The two codes C3 and A9 form one character, so codes must be collected as bytes and
    // converted together, not turned into characters one at a time.
    QTest::newRow("utf-8 by default") << "caf=C3=A9" << "" << QString::fromUtf8("café");
    QTest::newRow("latin-1") << "caf=E9" << "ISO-8859-1" << QString::fromUtf8("café");
    QTest::newRow("windows-1252") << "=80 5" << "Windows-1252" << QString::fromUtf8("€ 5");
    QTest::newRow("lower-case hex") << "=c3=a9" << "utf-8" << QString::fromUtf8("é");
    // An equals sign not followed by two hex digits is ordinary text and stays, together with what
    // follows it.
    QTest::newRow("not a code") << "x=1 and =ZZ" << "" << "x=1 and =ZZ";
    // A charset name that is not known does not lose the text: these bytes are read as UTF-8.
    QTest::newRow("unknown charset") << "=C3=A9" << "x-nothing" << QString::fromUtf8("é");
}

void tst_importFromVcard::quotedPrintable()
{
    QFETCH(QString, text);
    QFETCH(QString, charset);
    QFETCH(QString, decoded);
    QCOMPARE(decodeQuotedPrintable(text, charset), decoded);
}

void tst_importFromVcard::property_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("record");

    // Labels from the TYPE word.
    QTest::newRow("cell") << QByteArray("TEL;TYPE=cell:+1 555 0100") << "phone mobile: +1 555 0100";
    // Case decides between this row and the next: PREF in capitals is another producer's mark of
    // preference and gives no label, while lower-case pref is how the generic form writes the
    // label "main".
    QTest::newRow("PREF says no kind") << QByteArray("TEL;TYPE=PREF:123") << "phone other: 123";
    QTest::newRow("the generic form's pref") << QByteArray("TEL;TYPE=pref:123") << "phone main: 123";
    QTest::newRow("upper-case word") << QByteArray("TEL;TYPE=CELL:123") << "phone mobile: 123";
    QTest::newRow("no TYPE") << QByteArray("TEL:123") << "phone other: 123";
    QTest::newRow("lower-case names") << QByteArray("tel;type=cell:1") << "phone mobile: 1";
    QTest::newRow("bare 2.1 word") << QByteArray("TEL;HOME:1") << "phone home: 1";
    QTest::newRow("TYPE after another parameter") << QByteArray("TEL;CHARSET=utf-8;TYPE=work:1")
                                                  << "phone work: 1";
    // VOICE and pref add nothing once cell has given the label.
    QTest::newRow("several TYPE: the first") << QByteArray("TEL;type=cell;type=VOICE;type=pref:1")
                                             << "phone mobile: 1";
    QTest::newRow("comma list: the first") << QByteArray("TEL;TYPE=\"cell,voice\":1")
                                           << "phone mobile: 1";
    // An escaped semicolon does not end the parameter. The unescaped word is no standard label, so
    // it is kept as a label of the contact's own, shown after "other/".
    QTest::newRow("escaped semicolon in the label") << QByteArray("TEL;TYPE=My\\;Line:9")
                                                    << "phone other/My;Line: 9";
    // A double quote inside a word opens no quoted value, and one left open ends nothing.
    QTest::newRow("quote inside the label") << QByteArray("TEL;TYPE=a\"b:9")
                                            << "phone other/a\"b: 9";
    QTest::newRow("quote left open") << QByteArray("TEL;TYPE=\"ab:9") << "phone other/\"ab: 9";
    // The bare word sets the encoding and is then passed over when a label is sought: =31 decodes
    // to 1 and WORK gives the label.
    QTest::newRow("encoding word is no type") << QByteArray("TEL;QUOTED-PRINTABLE;WORK:=31")
                                              << "phone work: 1";
    QTest::newRow("INTERNET says no kind") << QByteArray("EMAIL;TYPE=INTERNET:a@x")
                                           << "email other: a@x";
    // As with pref, the lower-case word is the generic form's way of writing a label, here "home",
    // while the capital INTERNET above says nothing about the place.
    QTest::newRow("the generic form's internet") << QByteArray("EMAIL;TYPE=internet:a@x")
                                                 << "email home: a@x";
    QTest::newRow("iCloud") << QByteArray("EMAIL;TYPE=iCloud:a@x") << "email other/iCloud: a@x";
    // The shared prefix item1 ties the label line to the address. The marks around Work are the
    // wrapping Apple puts on its built-in labels; without them the word is read as the standard
    // label "work".
    QTest::newRow("item label after") << QByteArray("item1.EMAIL;TYPE=INTERNET:a@x\n"
                                                    "item1.X-ABLabel:_$!<Work>!$_")
                                      << "email work: a@x";
    // The label may come before the property it belongs to, so a label cannot simply be applied to
    // an entry already read.
    QTest::newRow("item label before") << QByteArray("item2.X-ABLabel:Gym\nitem2.TEL:5")
                                       << "phone other/Gym: 5";
    QTest::newRow("item labels do not cross groups")
        << QByteArray("item1.TEL:1\nitem2.X-ABLabel:iPhone\nitem2.TEL:2")
        << "phone other: 1\nphone iPhone: 2";

    // Values.
    QTest::newRow("name") << QByteArray("N:Smith\\, Sr;John;Q;Dr.;Jr.")
                          << "name: Smith, Sr|John|Q|Dr.|Jr.";
    QTest::newRow("short name") << QByteArray("N:Smith;John") << "name: Smith|John|||";
    // Without an N line the formatted name is taken apart: the last word becomes the family name,
    // the rest the given name.
    QTest::newRow("formatted name alone is the name") << QByteArray("FN:John Smith")
                                                      << "name: Smith|John|||";
    QTest::newRow("formatted name beside N is not kept")
        << QByteArray("FN:Johnny\nN:Smith;John;;;") << "name: Smith|John|||";
    // A value without a semicolon is the company as a whole; no department is guessed from the
    // blank.
    QTest::newRow("one-piece ORG") << QByteArray("ORG:Acme Sales") << "company: Acme Sales";
    QTest::newRow("ORG with empty department") << QByteArray("ORG:Acme;") << "company: Acme";
    QTest::newRow("ORG") << QByteArray("ORG:Acme\\;Co;Sales") << "company: Acme;Co\ndepartment: Sales";
    // A note is a single value, so the bare semicolon before "six" is text and stays; it would
    // split the value in N, ADR or ORG.
    QTest::newRow("note escapes") << QByteArray("NOTE:one\\ntwo\\, three\\;four\\\\five;six")
                                  << "note: one\ntwo, three;four\\five;six";
    // No encoding is declared, so =41 is left as it stands even though it would decode to A.
    QTest::newRow("note that looks encoded") << QByteArray("NOTE:x=10 =41") << "note: x=10 =41";
    QTest::newRow("declared quoted-printable") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:=41=42")
                                               << "note: AB";
    // An equals sign at the end of a line joins it to the next one. The blank before "three" is
    // part of the text and is kept, unlike the blank that starts a folded line in the next row;
    // =0A is the real line break.
    QTest::newRow("quoted-printable soft breaks")
        << QByteArray("NOTE;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:caf=E9 one=0A=\r\ntwo=\r\n three")
        << QString::fromUtf8("note: café one\ntwo three");
    // Unfolding removes the line break and exactly one blank or tab. Of the two blanks before
    // "world" one remains, while the single tab before "again" goes, which gives "worldagain".
    QTest::newRow("folded line") << QByteArray("NOTE:hello\r\n  world\r\n\tagain")
                                 << "note: hello worldagain";
    QTest::newRow("title, nickname") << QByteArray("TITLE:Chief\\, Ops\nNICKNAME:Jo")
                                     << "nickname: Jo\ntitle: Chief, Ops";
    QTest::newRow("phonetic names") << QByteArray("X-PHONETIC-FIRST-NAME:taro\n"
                                                  "X-PHONETIC-LAST-NAME:yamada")
                                    << "phonetic: taro||yamada";
    QTest::newRow("birthday with hyphens") << QByteArray("BDAY:1980-03-07")
                                           << "birthday: 1980-03-07 00:00";
    // Slashes mean day first: 07/03/1980 is 7 March, not 3 July.
    QTest::newRow("birthday with slashes") << QByteArray("BDAY:07/03/1980")
                                           << "birthday: 1980-03-07 00:00";
    QTest::newRow("birthday digits") << QByteArray("BDAY;CHARSET=utf-8:19800307")
                                     << "birthday: 1980-03-07 00:00";
    // The date is taken as written and set to midnight; a shift from UTC into local time could
    // move the birthday to the day before.
    QTest::newRow("birthday date-time") << QByteArray("BDAY:1980-03-07T00:00:00Z")
                                        << "birthday: 1980-03-07 00:00";
    // A date that cannot be read leaves the field unset, and the card is still imported.
    QTest::newRow("birthday unreadable") << QByteArray("BDAY:soon") << "";
    QTest::newRow("address") << QByteArray("ADR;TYPE=work:;;1 Main St;Springfield;IL;627;USA")
                             << "address work: 1 Main St|Springfield|IL|627|USA";
    QTest::newRow("address without TYPE") << QByteArray("ADR:;;1 Main St;Springfield;IL;627;USA")
                                          << "address other: 1 Main St|Springfield|IL|627|USA";
    // The parts are split at bare semicolons before they are unescaped; the other way round, A\;B
    // would fall into two parts and push the rest along.
    QTest::newRow("address escapes") << QByteArray("ADR;HOME:;;1 Main\\, Apt 2\\nRear;A\\;B;;;")
                                     << "address home: 1 Main, Apt 2\nRear|A;B|||";
    QTest::newRow("url") << QByteArray("URL;TYPE=home page:https://x/a\\;b")
                         << "url home page: https://x/a;b";
    // In the generic form the value carries both service and account, separated by a semicolon; in
    // the Yahoo form of the next row the service is a bare parameter word and the value is the
    // account alone.
    QTest::newRow("generic im") << QByteArray("X-IM;TYPE=home:skype;bob") << "im home: skype|bob";
    // The Yahoo form writes each account twice, once as X-IM and once under a name made from the
    // service; the two lines have to become one entry.
    QTest::newRow("yahoo im") << QByteArray("X-IM;skype;CHARSET=utf-8:bob\n"
                                            "X-skype-ID;CHARSET=utf-8:bob")
                              << "im other: skype|bob";
    // The property name gives the service, with GTALK translated to googletalk. Unknown X- names,
    // and a name with nothing after the hyphen, are passed over without hurting their neighbours.
    QTest::newRow("service properties") << QByteArray("X-GTALK:g\\;t\nX-AIM;type=HOME:a\nX-FOO:f\nX-:x")
                                        << "im other: googletalk|g;t\nim home: aim|a";
    QTest::newRow("date") << QByteArray("X-DT;TYPE=anniversary:2001-02-03")
                          << "date anniversary: 2001-02-03 00:00";
    QTest::newRow("unreadable date dropped") << QByteArray("X-DT;TYPE=other:") << "";
    QTest::newRow("yahoo date") << QByteArray("X-ANNIVERSARY;CHARSET=utf-8:2001-02-03")
                                << "date anniversary: 2001-02-03 00:00";
    QTest::newRow("grouped date") << QByteArray("item1.X-ABDATE:2001-02-03\n"
                                                "item1.X-ABLabel:_$!<Anniversary>!$_")
                                  << "date anniversary: 2001-02-03 00:00";
    QTest::newRow("related") << QByteArray("X-RSH;TYPE=mother:Ann") << "related mother: Ann";
    // The semicolon in the value is kept: a related name is one text, not a list of parts.
    QTest::newRow("grouped related") << QByteArray("item3.X-ABRELATEDNAMES:Ann;Lee\n"
                                                   "item3.X-ABLabel:_$!<Mother>!$_")
                                     << "related mother: Ann;Lee";
    // The picture is kept as base64 text and not decoded, so the expected value equals what the
    // file holds.
    QTest::newRow("photo") << QByteArray("PHOTO;TYPE=JPEG;ENCODING=BASE64:QUJD") << "photo: QUJD";
    QTest::newRow("photo, b encoding") << QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:QUJD")
                                       << "photo: QUJD";
    // Everything up to the comma describes the data and is dropped; what is left is the same
    // base64 text as in an ordinary PHOTO line.
    QTest::newRow("photo data address") << QByteArray("PHOTO:data:image/jpeg;base64,QUJD")
                                        << "photo: QUJD";
    // A link is neither followed nor stored as if it were picture data, whether or not VALUE
    // announces it.
    QTest::newRow("photo link") << QByteArray("PHOTO;VALUE=uri:https://x/p.jpg") << "";
    QTest::newRow("photo link without VALUE") << QByteArray("PHOTO:https://x/p.jpg") << "";
    // Categories are matched by name against kGroups; a name that is not there is dropped and no
    // group is made for it.
    QTest::newRow("categories") << QByteArray("CATEGORIES:Work\nCATEGORIES:Unknown")
                                << "group: 2";
    // Bare commas separate names and escaped ones belong to them, so the third name is "A;B, C"
    // and finds id 3.
    QTest::newRow("category list") << QByteArray("CATEGORIES:Family,Work,A\\;B\\, C")
                                   << "group: 1\ngroup: 2\ngroup: 3";
    QTest::newRow("line without colon") << QByteArray("TEL") << "";
    // The value has exactly sixteen ASCII bytes, a to p, before its first wide character. A reader
    // that checks sixteen bytes at a time must not take the whole value for ASCII after the first
    // block.
    QTest::newRow("wide character after sixteen bytes")
        << QByteArray("NOTE:abcdefghijklmnop\xc3\xa9")
        << QString::fromUtf8("note: abcdefghijklmnopé");
    // Blanks, tabs and a stray CR at the end of a value are trimmed. This row has plain ASCII and
    // the next one an accented letter, so both kinds of text are covered.
    QTest::newRow("white space after a long line")
        << QByteArray("TITLE:Chief Operating Officer \t\r") << "title: Chief Operating Officer";
    QTest::newRow("white space after a wide line")
        << QByteArray("NOTE:caf\xc3\xa9 au lait, long enough\t \r")
        << QString::fromUtf8("note: café au lait, long enough");
}

void tst_importFromVcard::property()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, record);
    // The lines around the row end with CR LF, and so does the row's last property. Rows that join
    // several properties with a bare LF therefore mix both line ends.
    const QStringList records = readText("BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines
                                         + "\r\nEND:VCARD\r\n");
    // QCOMPARE leaves the function when it fails, so first() is not reached on an empty list.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first(), record);
}

// Other producers' TYPE words, taken together and whatever their case.
void tst_importFromVcard::labels_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("record");
    // Place and kind are two separate words here and are combined into one label. Taking the first
    // word alone would turn a fax number into a home phone.
    QTest::newRow("comma list home + fax") << QByteArray("TEL;TYPE=HOME,FAX:1") << "phone home fax: 1";
    QTest::newRow("two parameters work + fax") << QByteArray("TEL;type=WORK;type=FAX:1")
                                               << "phone work fax: 1";
    QTest::newRow("2.1 bare words home + fax") << QByteArray("TEL;HOME;FAX:1") << "phone home fax: 1";
    // A fax without a place still keeps its kind.
    QTest::newRow("fax alone") << QByteArray("TEL;FAX:1") << "phone other fax: 1";
    // The word voice says nothing about the place, so it must not win over home merely by coming
    // first.
    QTest::newRow("quoted list") << QByteArray("TEL;TYPE=\"voice,home\":1") << "phone home: 1";
    QTest::newRow("voice before work") << QByteArray("TEL;TYPE=VOICE;TYPE=WORK:1") << "phone work: 1";
    QTest::newRow("pager") << QByteArray("TEL;TYPE=PAGER:1") << "phone pager: 1";
    QTest::newRow("main") << QByteArray("TEL;TYPE=MAIN:1") << "phone main: 1";
    // The more particular word wins: IPHONE gives the label although CELL would have given
    // "mobile".
    QTest::newRow("iPhone beside cell") << QByteArray("TEL;type=IPHONE;type=CELL;type=VOICE:1")
                                        << "phone iPhone: 1";
    QTest::newRow("Google's homeFax") << QByteArray("TEL;TYPE=homeFax:1") << "phone home fax: 1";
    QTest::newRow("a word of no meaning") << QByteArray("TEL;TYPE=Boat:1") << "phone other/Boat: 1";
    // CAR matches no standard label but is not a filler word like VOICE either, so it is kept as
    // the contact's own label in the case it was written.
    QTest::newRow("car beside voice") << QByteArray("TEL;CAR;VOICE:1") << "phone other/CAR: 1";
    // PREF=1 is a parameter with a value, not a type word, so it must not be taken for a label of
    // its own.
    QTest::newRow("vCard 4.0 PREF parameter") << QByteArray("TEL;PREF=1;TYPE=work:1")
                                              << "phone work: 1";
    // With VALUE=uri the tel: in front marks a link and is removed; the last row of ownForm_data()
    // shows the same prefix being kept when no such parameter is given.
    QTest::newRow("vCard 4.0 tel link") << QByteArray("TEL;VALUE=uri;TYPE=cell:tel:+1-555-0100")
                                        << "phone mobile: +1-555-0100";
    QTest::newRow("internet before home") << QByteArray("EMAIL;TYPE=INTERNET;TYPE=HOME:a@x")
                                          << "email home: a@x";
    QTest::newRow("2.1 internet + work") << QByteArray("EMAIL;INTERNET;WORK:a@x") << "email work: a@x";
    QTest::newRow("x400 alone") << QByteArray("EMAIL;TYPE=X400:a@x") << "email other: a@x";
    // The words dom, postal and parcel describe delivery, so home is found among them wherever it
    // stands.
    QTest::newRow("address words") << QByteArray("ADR;TYPE=dom,home,postal,parcel:;;1 Rd;C;;;")
                                   << "address home: 1 Rd|C|||";
    QTest::newRow("url home") << QByteArray("URL;TYPE=HOME:https://x") << "url home: https://x";
    // In other producers' files item labels are matched whatever their case, so Mobile is the
    // standard "mobile". Unlike the item rows of property_data(), these lines are joined with CR
    // LF; with bare LF throughout, the label would be read as in ownForm_data().
    QTest::newRow("item label in another case") << QByteArray("item1.TEL:1\r\nitem1.X-ABLabel:Mobile")
                                                << "phone mobile: 1";
    QTest::newRow("item label workFax") << QByteArray("item1.TEL:1\r\nitem1.X-ABLabel:workFax")
                                        << "phone work fax: 1";
    QTest::newRow("item label of its own") << QByteArray("item1.TEL:1\r\nitem1.X-ABLabel:Gym")
                                           << "phone other/Gym: 1";
    QTest::newRow("anniversary, vCard 4.0") << QByteArray("ANNIVERSARY:20100612")
                                            << "date anniversary: 2010-06-12 00:00";
    // A date without a year gets 1604, which is a leap year, so that 29 February can be stored as
    // well.
    QTest::newRow("birthday without a year") << QByteArray("BDAY:--0307")
                                             << "birthday: 1604-03-07 00:00";
    QTest::newRow("birthday without a year, hyphens") << QByteArray("BDAY:--03-07")
                                                      << "birthday: 1604-03-07 00:00";
    // A second NOTE is added on a new line and does not replace the first.
    QTest::newRow("notes joined") << QByteArray("NOTE:one\r\nNOTE:two") << "note: one\ntwo";
    // A single word is taken as the given name, the opposite of what its place at the end of a
    // longer name would suggest.
    QTest::newRow("FN alone, one word") << QByteArray("FN:Cher") << "name: |Cher|||";
    // A comma turns the order round: what stands before it is the family name.
    QTest::newRow("FN alone, family first") << QByteArray("FN:Smith\\, John")
                                            << "name: Smith|John|||";
    // When FN merely repeats the company it is not a person's name, so no name is filled in.
    QTest::newRow("FN of a company card") << QByteArray("FN:Acme\r\nORG:Acme") << "company: Acme";
    // The match with the company need not be exact: here FN is only the beginning of the ORG
    // value.
    QTest::newRow("FN of a company card, department after it")
        << QByteArray("FN:Acme Co\r\nORG:Acme Co Sales") << "company: Acme Co Sales";
    // Folding, blanks and the stray equals sign are removed from the picture text, leaving
    // QUJDREVG: eight characters, two full groups of four, so no padding is missing.
    QTest::newRow("photo with blanks, a stray = and no padding")
        << QByteArray("PHOTO;ENCODING=b:QU\r\n JD=REV\r\n\tG") << "photo: QUJDREVG";
}

void tst_importFromVcard::labels()
{
    // Both tables name their columns lines and record, and QFETCH reads from the row being run, so
    // the body of property() serves here unchanged. Renaming a column in one table breaks this.
    property();
}

// The library's own forms end BEGIN and VERSION with CR LF and each property with LF: their
// words read back exactly as they were written.
// A property with nothing in it adds no entry, in other producers' files and in the own forms.
void tst_importFromVcard::emptyProperties_data()
{
    QTest::addColumn<QByteArray>("lines");
    // Blanks and tabs count as nothing: the second phone has a blank and a tab for its value.
    QTest::newRow("phone") << QByteArray("TEL;TYPE=cell:\nTEL;HOME: \t\nTEL;CELL;VOICE:");
    // A label does not make up for a missing value: item1 has one, yet no address is added.
    QTest::newRow("e-mail") << QByteArray("EMAIL;TYPE=INTERNET:\nitem1.EMAIL:\nitem1.X-ABLabel:Work");
    // The parts are looked at one by one, so neither bare separators nor a lone blank in the
    // street makes an address.
    QTest::newRow("address") << QByteArray("ADR;HOME:;;;;;;\nADR;TYPE=work:;; ;;;;\nADR:");
    // =3B is an encoded semicolon. The value is not empty as written; it turns into seven empty
    // parts only after decoding, so the check has to come after that step.
    QTest::newRow("quoted-printable address") << QByteArray("ADR;ENCODING=QUOTED-PRINTABLE:=3B=3B=3B=3B=3B=3B");
    QTest::newRow("url") << QByteArray("URL;TYPE=home page:\nURL:");
    // In X-IM the service name alone is not enough; an entry needs an account after the semicolon.
    QTest::newRow("account") << QByteArray("X-IM;TYPE=home:skype;\nX-AIM:\nX-SKYPE: ");
    QTest::newRow("date") << QByteArray("BDAY:\nX-DT;TYPE=anniversary:\nANNIVERSARY:\nX-ABDATE:");
    QTest::newRow("related name") << QByteArray("X-RSH;TYPE=mother:\nX-ABRELATEDNAMES:");
}

void tst_importFromVcard::emptyProperties()
{
    QFETCH(QByteArray, lines);
    // Each row is read under both versions, so the rule cannot hang on the declared version.
    for (const QByteArray &version : {QByteArray("2.1"), QByteArray("3.0")}) {
        const QStringList records = readText("BEGIN:VCARD\r\nVERSION:" + version + "\r\nN:Lee;Ann;;;\n"
                                             + lines + "\nEND:VCARD\r\n");
        // The whole list is compared, so any additional entry would show as an additional line.
        // The name proves that the card itself was read.
        QCOMPARE(records, QStringList{"name: Lee|Ann|||"});
    }
}

void tst_importFromVcard::ownForm_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("record");
    // This row and the next two are words the generic form writes in lower case; they are turned
    // back into the labels they came from.
    QTest::newRow("pref is main") << QByteArray("TEL;TYPE=pref:1") << "phone main: 1";
    QTest::newRow("cell is mobile") << QByteArray("TEL;TYPE=cell:1") << "phone mobile: 1";
    QTest::newRow("internet is home") << QByteArray("EMAIL;TYPE=internet:a@x") << "email home: a@x";
    // The Gmail and Yahoo forms share the line ends; their capital words are read for what
    // they mean, so a label of its own in capitals that spells a standard word is that word.
    QTest::newRow("the Gmail form's word") << QByteArray("TEL;TYPE=CELL:1") << "phone mobile: 1";
    // Capitals alone do not make a standard word: BOAT means nothing to the reader and stays a
    // label of the contact's own.
    QTest::newRow("an own label in capitals, no word") << QByteArray("TEL;TYPE=BOAT:1")
                                                       << "phone other/BOAT: 1";
    // Home is neither the generic form's "home" nor the capital HOME of the other forms. It is
    // therefore a label someone typed, and it must not be merged with the standard one.
    QTest::newRow("an own label in capitals") << QByteArray("TEL;TYPE=Home:1")
                                              << "phone other/Home: 1";
    QTest::newRow("the Gmail form's two words") << QByteArray("TEL;TYPE=HOME;TYPE=FAX:1") << "phone home fax: 1";
    QTest::newRow("the Yahoo form's bare words") << QByteArray("TEL;CELL;PREF;CHARSET=utf-8:1") << "phone mobile: 1";
    QTest::newRow("a standard word") << QByteArray("TEL;TYPE=home fax:1") << "phone home fax: 1";
    // The Yahoo export writes X-ANNIVERSARY for a date labelled "other" too, as its own test
    // shows. Read back from that form, the word becomes an own label and not the standard
    // anniversary that the same line gives in property_data().
    QTest::newRow("the Yahoo date") << QByteArray("X-ANNIVERSARY;CHARSET=utf-8:2001-02-03")
                                    << "date other/anniversary: 2001-02-03 00:00";
    // The same two properties give "mobile" in labels_data(), where CR LF separates them. Here the
    // capital M makes the label differ from the standard word, and it is kept.
    QTest::newRow("an item label as written") << QByteArray("item1.TEL:1\nitem1.X-ABLabel:Mobile")
                                              << "phone other/Mobile: 1";
    // No VALUE=uri is given, so tel: is part of what was stored and stays in the number.
    QTest::newRow("a value that looks like a link") << QByteArray("TEL;TYPE=work:tel:1")
                                                    << "phone work: tel:1";
}

void tst_importFromVcard::ownForm()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, record);
    // The CR LF after BEGIN and VERSION and the LF after the properties must stay exactly like
    // this, or the text would no longer look like the library's own. The FN line holds only
    // blanks, and it adds no name to the expected record.
    QCOMPARE(readText("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:  \n" + lines + "\nEND:VCARD\r\n"),
             QStringList{record});
}

void tst_importFromVcard::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("record");
    const QString card = QString::fromUtf8("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lée;Zoë;;;\r\nEND:VCARD\r\n");
    const QString name = QString::fromUtf8("name: Lée|Zoë|||");
    // Spells the same card as UTF-16 by hand, in either byte order. B, for example, is 0x0042 and
    // becomes 42 00 in little-endian order and 00 42 in big-endian; the mark is FF FE or FE FF.
    const auto utf16 = [&card](bool littleEndian, bool mark) {
        QByteArray bytes;
        if (mark)
            bytes += littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const QChar c : card) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            // The one-character array is built with a count, so a zero byte is stored as well; as
            // a C string it would end the text at once.
            bytes += littleEndian ? QByteArray(1, low) + high : QByteArray(1, high) + low;
        }
        return bytes;
    };
    QTest::newRow("UTF-8") << card.toUtf8() << name;
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + card.toUtf8() << name;
    QTest::newRow("UTF-16 LE with a mark") << utf16(true, true) << name;
    QTest::newRow("UTF-16 BE with a mark") << utf16(false, true) << name;
    // With no mark the order has to be found from the bytes themselves. The text starts with B, so
    // the file starts with 42 00 here and with 00 42 in the next row.
    QTest::newRow("UTF-16 LE without a mark") << utf16(true, false) << name;
    QTest::newRow("UTF-16 BE without a mark") << utf16(false, false) << name;
    // The given name starts with the bytes 83 5C, and 5C on its own is a backslash. The value must
    // therefore be converted from Shift_JIS before escapes are looked for, or the character would
    // be torn apart.
    QTest::newRow("CHARSET=SHIFT_JIS")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x8E\x52\x93\x63;\x83\x5C\x83\x74\x83\x42\x83\x41\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: 山田|ソフィア|||");
    QTest::newRow("CHARSET=Windows-1252, raw bytes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=Windows-1252:M\xFCller;J\xFCrgen\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: Müller|Jürgen|||");
    // Two steps in a fixed order: the codes become bytes, and the bytes are then read in the
    // declared charset.
    QTest::newRow("quoted-printable in Shift_JIS")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63;\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: 山田||||");
    // The bytes C3 A9 are sound UTF-8, which outweighs the declaration; as ISO-8859-1 they would
    // give two characters. The literal is split before the e because e is a hex digit and would be
    // drawn into the escape.
    QTest::newRow("UTF-8 beside a CHARSET that says otherwise")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:L\xC3\xA9" "e;\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: Lée||||");
    // Bytes that are not UTF-8 under no CHARSET are Windows-1252, value by value: 0x80 is the
    // euro sign there, 0xE4 "ä"; a value beside them that is UTF-8 stays UTF-8.
    QTest::newRow("undeclared 8-bit, raw")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:B\xE4r;Zo\xEB\r\n"
                      "ADR;HOME:;;L\xE4mmerweg 3;K\xF6ln;;50667;\r\nTITLE:Preis \x80 5\r\n"
                      "NOTE:Gr\xC3\xBC\xC3\x9F""e\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: Bär|Zoë|||\ntitle: Preis € 5\nnote: Grüße\n"
                             "address home: Lämmerweg 3|Köln||50667|");
    // The same choice is made for encoded values after their codes have become bytes: =E4 alone is
    // not UTF-8, while =C3=9F is and gives a single letter.
    QTest::newRow("undeclared 8-bit, quoted-printable")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:B=E4r;Zo=EB\r\n"
                      "NOTE;QUOTED-PRINTABLE:=80 5, Gr=FC=DFe\r\n"
                      "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Stra=C3=9Fe 1;M=C3=BCnchen;;;\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: Bär|Zoë|||\nnote: € 5, Grüße\n"
                             "address home: Straße 1|München|||");
    // Here the declaration matters: B6 and B3 are Polish letters in ISO-8859-2 but signs in
    // Windows-1252, the charset used when none is declared.
    QTest::newRow("CHARSET=ISO-8859-2, raw and quoted-printable")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-2:Wi\xB6niewska;Ma\xB3gorzata\r\n"
                      "NOTE;CHARSET=ISO-8859-2;ENCODING=QUOTED-PRINTABLE:Pozna=F1\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: Wiśniewska|Małgorzata|||\nnote: Poznań");
    // FF cannot occur in UTF-8. Because UTF-8 was declared, it becomes the replacement character
    // U+FFFD; undeclared, the same byte is read as Windows-1252, as the last row of cards_data()
    // shows.
    QTest::newRow("CHARSET=UTF-8 is honoured, a faulty byte marked")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:A\xFF;\r\nEND:VCARD\r\n")
        << QString::fromUtf8("name: A\xef\xbf\xbd||||");
    // Japanese phones' addresses: every part encoded, the semicolons between them too, and a
    // soft line break with a blank after it; or only the bytes outside ASCII encoded, so that
    // the second byte of a character may be a backslash (0x5C of "表") before a semicolon.
    QTest::newRow("quoted-printable Shift_JIS address")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x8E\x52\x93\x63;\r\n"
                      "ADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=3B=3B=8E=C5=8C=F6=89=80=\r\n"
                      "4-2-8=3B=8D=60=8B=E6=3B=93=8C=8B=9E=93=73= \r\n=3B105-0011=3B=93=FA=96=7B\r\n"
                      "ADR;WORK;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;1-2=95\\;=8Fa=92J=8B=E6;;150-0001;\r\n"
                      "END:VCARD\r\n")
        << QString::fromUtf8("name: 山田||||\naddress home: 芝公園4-2-8|港区|東京都|105-0011|日本\n"
                             "address work: 1-2表|渋谷区||150-0001|");
    // CR CR LF has to count as one line end. Read as two, it would put an empty line between QU
    // and its continuation and cut the picture short.
    QTest::newRow("CR CR LF") << QByteArray("BEGIN:VCARD\r\r\nN:A;B;;;\r\r\nPHOTO;ENCODING=b:QU\r\r\n JD\r\r\nEND:VCARD\r\r\n")
                              << "name: A|B|||\nphoto: QUJD";
    // A lone CR ends a line too; otherwise the whole file would be a single line.
    QTest::newRow("lone CR") << QByteArray("BEGIN:VCARD\rN:A;B;;;\rNOTE:x\rEND:VCARD\r")
                             << "name: A|B|||\nnote: x";
}

void tst_importFromVcard::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, record);
    // The bytes are whole files here and go in unwrapped, since any text added around them would
    // have to share their encoding.
    QCOMPARE(readText(bytes), QStringList{record});
}

void tst_importFromVcard::failureReason_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    // The message quotes the first bytes of the file and writes unprintable ones as hex codes, so
    // a user can recognise a file of another kind.
    QTest::newRow("zip archive") << QByteArray("PK\x03\x04\x14\x00\x08\x00")
                                 << "no vCard found (the file starts with \"PK\\x03\\x04\")";
    // For readable text the quotation stops at the end of the first line.
    QTest::newRow("CSV text") << QByteArray("First Name,Last Name\r\nAnn,Lee\r\n")
                              << "no vCard found (the file starts with \"First Name,Last Name\")";
    // A card that was begun but not ended gets a message of its own, distinct from a file with no
    // card at all.
    QTest::newRow("card without end") << QByteArray("BEGIN:VCARD\nN:A;;;;\n")
                                      << "no complete vCard (BEGIN:VCARD without END:VCARD)";
    // One complete card is enough for an empty reason, even if it has no properties.
    QTest::newRow("a card read") << QByteArray("BEGIN:VCARD\nEND:VCARD\n") << "";
}

void tst_importFromVcard::failureReason()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.vcf");
    // Checked first, because a failed write would otherwise show up as a wrong reason from the
    // importer.
    QVERIFY(testsupport::writeAll(path, bytes));
    ImportedList out;
    DataImporter importer(path, kGroups);
    // The reason belongs to the import just made, so import() has to run before failureReason() is
    // asked.
    importer.import(out.list, FT_VCARD, 0);
    QCOMPARE(importer.failureReason(), reason);
}

void tst_importFromVcard::dayWithoutMidnight_data()
{
    QTest::addColumn<QByteArray>("line");
    // All four rows name 4 November 2018, the day the test's time zone skips midnight, in the
    // different spellings and properties that carry a date.
    QTest::newRow("birthday") << QByteArray("BDAY:2018-11-04");
    QTest::newRow("birthday digits") << QByteArray("BDAY;CHARSET=utf-8:20181104");
    QTest::newRow("date") << QByteArray("X-DT;TYPE=anniversary:2018-11-04");
    QTest::newRow("yahoo date") << QByteArray("X-ANNIVERSARY;CHARSET=utf-8:2018-11-04");
}

// Where summer time starts at midnight, that day has no midnight; its dates must still be read.
void tst_importFromVcard::dayWithoutMidnight()
{
    QFETCH(QByteArray, line);
    // The rule reads: three hours behind UTC, two in summer, which starts on the first Sunday of
    // November at 0:00 and ends on the third Sunday of February. 4 November 2018 was that first
    // Sunday, so the clock went from 0:00 straight to 1:00. The object must stay a named variable,
    // to last until the dates have been read.
    const testsupport::ScopedTimeZone zone("<-03>3<-02>,M11.1.0/0,M2.3.0/0");
    QTemporaryDir dir;
    const QString path = dir.filePath("gap.vcf");
    QVERIFY(testsupport::writeAll(path, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + line
                                            + "\r\nEND:VCARD\r\n"));
    ImportedList out;
    // Also guards the first() below, since a failed comparison leaves the function.
    QCOMPARE(importFrom(path, out), 1);
    const IosContact *contact = out.list.first();
    // If no date was read, an invalid QDateTime takes its place, so the comparison fails in the
    // ordinary way and first() is not called on an empty list.
    const QDateTime value = line.startsWith("BDAY")
        ? contact->birthday
        : (contact->dates.isEmpty() ? QDateTime() : contact->dates.first()->date);
    // Only the day is compared: midnight does not exist on it, so the time of day cannot be the
    // usual 0:00.
    QCOMPARE(value.date(), QDate(2018, 11, 4));
}

void tst_importFromVcard::cards_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("records");

    // An empty file is read without error and yields 0 cards, as opposed to -1 for a file that
    // cannot be opened.
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList();
    QTest::newRow("two cards in file order")
        << QByteArray("BEGIN:VCARD\nN:A;;;;\nEND:VCARD\nBEGIN:VCARD\nN:B;;;;\nEND:VCARD\n") << 2
        << QStringList{"name: A||||", "name: B||||"};
    // The literal is split after the mark because B is a hex digit and would otherwise be read as
    // part of the last escape.
    QTest::newRow("byte-order mark")
        << QByteArray("\xef\xbb\xbf" "BEGIN:VCARD\r\nN:A;;;;\r\nEND:VCARD\r\n") << 1
        << QStringList{"name: A||||"};
    QTest::newRow("lower-case begin and end") << QByteArray("begin:vcard\nn:A;;;;\nend:vcard\n")
                                              << 1 << QStringList{"name: A||||"};
    // The name before the first BEGIN belongs to no card and the second END closes none; both are
    // skipped. The card between them is empty but still counts, so the list holds one empty
    // string.
    QTest::newRow("lines before the first card")
        << QByteArray("N:X;;;;\nBEGIN:VCARD\nEND:VCARD\nEND:VCARD\n") << 1 << QStringList{""};
    // Properties are handed over only when END is reached, so a file cut off here yields nothing.
    QTest::newRow("card without end") << QByteArray("BEGIN:VCARD\nN:A;;;;\n") << 0 << QStringList();
    // A second BEGIN throws away what was gathered since the first; the name A must not leak into
    // B's card.
    QTest::newRow("a card begun again is dropped")
        << QByteArray("BEGIN:VCARD\nN:A;;;;\nBEGIN:VCARD\nN:B;;;;\nEND:VCARD\n") << 1
        << QStringList{"name: B||||"};
    // Both cards use item1. The label in the second must not reach back to the phone in the first,
    // and with no property of its own it adds nothing.
    QTest::newRow("item groups belong to their card")
        << QByteArray("BEGIN:VCARD\nitem1.TEL:1\nEND:VCARD\n"
                      "BEGIN:VCARD\nitem1.X-ABLabel:Gym\nEND:VCARD\n")
        << 2 << QStringList{"phone other: 1", ""};
    // The byte FF is not UTF-8 and no charset is declared, so it is read as U+00FF, whose UTF-8
    // bytes are C3 BF.
    QTest::newRow("invalid utf-8 survives as Windows-1252")
        << QByteArray("BEGIN:VCARD\nN:\xff;;;;\nEND:VCARD\n") << 1
        << QStringList{QString::fromUtf8("name: \xc3\xbf||||")};
}

void tst_importFromVcard::cards()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    QFETCH(QStringList, records);
    // A number that no row expects, so a count that was left unset cannot pass for a result.
    int count = -9;
    QCOMPARE(readText(text, &count), records);
    QCOMPARE(count, result);
}

void tst_importFromVcard::missingFile()
{
    ImportedList out;
    // Failure to open is told apart from an empty file by -1, and the list must be left untouched.
    QCOMPARE(importFrom("/nonexistent/contacts.vcf", out), -1);
    QVERIFY(out.list.isEmpty());
    DataImporter importer("/nonexistent/contacts.vcf", kGroups);
    QCOMPARE(importer.import(out.list, FT_VCARD, 0), -1);
    // When the file cannot be opened, the reason is the system's own wording and not one of the
    // importer's messages about content.
    QCOMPARE(importer.failureReason(), QStringLiteral("No such file or directory"));
}

void tst_importFromVcard::producers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("records");

    // Nineteen times four characters make 76. The samples are expected to give this text in one
    // piece, with no line breaks or blanks left in it.
    const QString photo = QString("/9j/").repeated(19);
    // Neighbouring literals without a comma are joined into one string before any + is applied, so
    // this whole block is a single record. A comma added between them would silently start another
    // one.
    QTest::newRow("Apple") << "Ann_Lee_APPLE.vcf" << QStringList{
        QString::fromUtf8("name: Lée|Ann|B.||\n"
                          "phonetic: an||rii\n"
                          "title: Chief, Ops\n"
                          "company: Acme, Inc.\n"
                          "department: R&D\n"
                          "birthday: 1980-03-07 00:00\n"
                          "note: Met at the fair.\nLikes tea; no sugar.\n"
                          "photo: ") + photo + "\n"
        "group: 1\n"
        "phone mobile: (555) 010-0100\n"
        "phone iPhone: 555 0101\n"
        "phone home: 555 0102\n"
        "email home: ann@example.org\n"
        "email other/iCloud: ann@icloud.example\n"
        "address home: 1 Main St\nApt 2|Springfield|IL|62701|USA\n"
        "url home page: https://example.org/ann\n"
        "im home: aim|ann.lee\n"
        "date anniversary: 2005-06-07 00:00\n"
        "related mother: Mary Lee"};
    // The comma after the blog address starts the second record, for the file holds two cards.
    // Labels such as Boat, Club and Blog match no standard word and are expected after "other/".
    QTest::newRow("Google") << "Bob_Stone_GOOGLE.vcf" << QStringList{
        "name: Stone|Bob|||\n"
        "company: Stone & Sons\n"
        "department: Sales\n"
        "birthday: 1975-11-30 00:00\n"
        "note: Call after 6, not before.\n"
        "group: 1\n"
        "phone mobile: +1 555 0200\n"
        "phone other/Boat: +1 555 0201\n"
        "email other: bob@example.com\n"
        "email other/Club: bob@club.example\n"
        "address work: 9 Dock Rd|Portland|OR|97201|US\n"
        "url other/Blog: http://bob.example/blog",
        "name: Ng|Carla|||\nphone mobile: 555 0300"};
    // The line break inside this note is CR LF and is kept as such, whereas the Apple note has LF
    // alone; the importer does not even them out.
    QTest::newRow("Outlook") << "Dana_Roe_OUTLOOK.vcf" << QStringList{
        QString::fromUtf8("name: Roe|Dana||Ms.|\n"
                          "title: Buyer\n"
                          "company: Müller GmbH\n"
                          "department: Einkauf\n"
                          "birthday: 1969-12-24 00:00\n"
                          "note: Prefers e-mail.\r\nOffice closed in August.\n"
                          "photo: ") + photo + "\n"
        "phone work: +49 30 1234\n"
        "phone mobile: +49 170 5555\n"
        "email other: dana@mueller.example\n"
        + QString::fromUtf8("address work: Hauptstraße 5|Berlin||10115|Deutschland\n")
        + "url work: http://mueller.example"};
    // The non-ASCII pieces go through fromUtf8 and are joined with +, so that the Korean text does
    // not depend on how plain literals are converted.
    QTest::newRow("Android") << "Eve_Park_ANDROID.vcf" << QStringList{
        QString::fromUtf8("name: 朴|恩英|||\n"
                          "note: 첫 줄\n둘째 줄\n"
                          "photo: ") + photo + "\n"
        "phone mobile: 010-1234-5678\n"
        "phone home: 02-555-0100\n"
        "email home: eve@example.kr\n"
        + QString::fromUtf8("address home: 세종대로 110|서울||04524|대한민국\n")
        + "im other: jabber|eve@jabber.example",
        "name: Kim|Jun|||\nbirthday: 1990-01-02 00:00\nphone work: 031-555-0101"};
}

void tst_importFromVcard::producers()
{
    QFETCH(QString, file);
    QFETCH(QStringList, records);
    int count = -9;
    // The sample is read and then written out again by readText(), so it takes the same path as
    // the inline texts of the other tests.
    const QStringList read =
        readText(testsupport::readAll(testsupport::dataPath("contacts/vcard/" + file)), &count);
    // Checked before the records, so that surplus cards fail as well; the loop below looks only at
    // as many as are expected.
    QCOMPARE(count, records.size());
    // Comparing one record at a time keeps a failure message to the card that differs. value()
    // gives an empty string past the end, where at() would not be allowed.
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(read.value(i), records.at(i));
}

// Runs without a GUI application, so no display is needed. The moc file is included at the end
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_importFromVcard)
#include "tst_importfromvcard.moc"
