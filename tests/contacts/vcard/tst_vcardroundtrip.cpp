/*
 * Exports contacts in each vCard form and reads them back, to show which data survives the trip.
 * Two contacts, one with every kind of value and one nearly empty, go through exportTo; the result
 * is then read by this program's importFrom or by the Python library vobject. A table says which
 * members each form carries, and each pair of form and member becomes a test row of its own.
 * Labels that change on the way are held against fixed text instead of the original contact. The
 * vobject test guards against an exporter and importer that agree with each other but not with
 * other readers.
 */
#include "vcardtestcontacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace vcardtest;

// Needed for the DATA_FT columns used with addColumn and QFETCH below.
Q_DECLARE_METATYPE(DATA_FT)

namespace {

// Group names with their ids. The same map goes to export and import, so a group must come back as
// the same id. The comma in "Work, East" would split the name in two if it were written without an
// escape.
const QMap<QString, qint64> kGroups{{"Family", 1}, {"Work, East", 2}};

// A contact with every member set, in text that needs every kind of escape.
void fillRich(IosContact &c)
{
    c.prefix = "Dr.";
    c.firstName = QString::fromUtf8("Zoë, Ann");
    c.middleName = "Q;R";
    c.lastName = "O'Brien\\Lee";
    c.suffix = "Jr.";
    c.firstNameYomi = "zoe";
    c.middleNameYomi = "q";
    c.lastNameYomi = QString::fromUtf8("おぶらいえん");
    c.nickName = "Zo;e";
    c.company = "Acme, Inc.";
    c.department = "R&D; Labs";
    c.jobTitle = "Chief, Ops\nNights";
    c.birthday = QDateTime(QDate(1980, 3, 7), QTime(0, 0));
    // Holds a comma, a semicolon, a backslash, single and double line breaks and non-ASCII text,
    // so escaping and line handling are tried together.
    c.notes = QString::fromUtf8("Line one, with comma;\nline two \\ backslash\n\n日本語 end");
    // Each byte value from 0 to 255 once, so a photo treated as text or cut at a zero byte would
    // not compare equal.
    for (int i = 0; i < 256; ++i)
        c.photo.append(char(i));
    c.groupIds = {1, 2};
    addPhone(c, "mobile", "+1 555 0100");
    addPhone(c, "main", "555,,123");
    addPhone(c, "iPhone", "555 0102");
    // The fifth argument is a label of the user's own. This one contains the characters that
    // separate parts of a vCard line.
    addPhone(c, "other", "555 0103", "Boat;Dock, Pier: 4");
    addPhone(c, "home fax", "555 0104");
    addEmail(c, "home", "zoe@example.org");
    addEmail(c, "work", "z@work.example");
    addEmail(c, "other", "zoe@icloud.example", "iCloud");
    addAddress(c, "home", "1 Main St, Apt 2\nRear door", "Spring;field", "IL", "62701", "USA");
    addAddress(c, "other", "9 Dock Rd", QString::fromUtf8("Zürich"), "", "8000",
               QString::fromUtf8("Schweiz"), "Lab");
    addUrl(c, "home page", "https://example.org/a,b;c");
    addUrl(c, "work", "https://work.example");
    addIm(c, "home", "skype", "zoe;q");
    addIm(c, "work", "googletalk", "zoe@gmail.example");
    addDate(c, "anniversary", QDate(2005, 6, 7));
    addDate(c, "other", QDate(2006, 7, 8), "Wedding");
    addRelated(c, "mother", "Mary Lee");
    addRelated(c, "other", "Bo Stone", "Coach");
}

// Puts one line per entry in list order, so a lost, added or reordered entry changes the text. P
// is deduced from both arguments when a plain function is passed; a lambda gives nothing to deduce
// from, so calls with one name P themselves.
template <class P>
QString joined(const QVector<P *> &list, QString (*one)(const P &))
{
    QStringList items;
    for (const P *p : list)
        items << one(*p);
    return items.join("\n");
}

QString valueOf(const IosContactSimpleProperty &p) { return p.value; }
// Takes the general IosContactProperty, and a pointer to it does not fit joined's parameter for a
// more specific type. The table therefore wraps it in small lambdas.
QString labelOf(const IosContactProperty &p) { return labelText(p); }
QString addressOf(const IosContactAddress &a)
{
    // Every part keeps its place even when empty, so a state that slid into the city's position
    // would be noticed.
    return QStringList{a.street, a.city, a.state, a.postalCode, a.country}.join("|");
}
QString imOf(const IosContactIM &i) { return i.service + "|" + i.userName; }
QString dateOf(const IosContactDate &d) { return d.date.toString(Qt::ISODate); }

using Member = QString (*)(const IosContact &);

// One thing to compare: a label for the test row, a function that turns the member into text, and
// the forms expected to keep it. A letter in forms is a promise that the value comes back
// unchanged; when a form starts or stops carrying a member, its letter has to follow.
struct MemberRow {
    const char *name;
    Member member;
    const char *forms; // g: generic, m: Gmail, y: Yahoo
};

// What each form carries, member by member.
const MemberRow kMembers[] = {
    {"name", [](const IosContact &c) { return describe(c).section('\n', 0, 0); }, "gmy"},
    {"phonetic names", [](const IosContact &c) {
         return QStringList{c.firstNameYomi, c.middleNameYomi, c.lastNameYomi}.join("|"); }, "m"},
    {"nickname", [](const IosContact &c) { return c.nickName; }, "gmy"},
    {"title", [](const IosContact &c) { return c.jobTitle; }, "gmy"},
    {"company", [](const IosContact &c) { return c.company; }, "gy"},
    {"department", [](const IosContact &c) { return c.department; }, "g"},
    {"birthday", [](const IosContact &c) { return c.birthday.toString(Qt::ISODate); }, "gmy"},
    {"note", [](const IosContact &c) { return c.notes; }, "gmy"},
    {"photo", [](const IosContact &c) { return QString::fromLatin1(c.photo.toHex()); }, "g"},
    {"groups", [](const IosContact &c) {
         // The set has no fixed order, so the ids are sorted to give equal sets equal text.
         QList<qint64> ids = c.groupIds.values();
         std::sort(ids.begin(), ids.end());
         QStringList text;
         for (qint64 id : ids)
             text << QString::number(id);
         return text.join(","); }, "g"},
    {"phone values", [](const IosContact &c) { return joined(c.phones, valueOf); }, "gmy"},
    {"phone labels", [](const IosContact &c) {
         return joined<IosContactSimpleProperty>(c.phones, [](const IosContactSimpleProperty &p) {
             return labelOf(p); }); }, "g"},
    {"e-mail values", [](const IosContact &c) { return joined(c.emails, valueOf); }, "gmy"},
    {"e-mail labels", [](const IosContact &c) {
         return joined<IosContactSimpleProperty>(c.emails, [](const IosContactSimpleProperty &p) {
             return labelOf(p); }); }, "g"},
    {"address values", [](const IosContact &c) { return joined(c.addresses, addressOf); }, "gmy"},
    {"address labels", [](const IosContact &c) {
         return joined<IosContactAddress>(c.addresses, [](const IosContactAddress &p) {
             return labelOf(p); }); }, "g"},
    {"url values", [](const IosContact &c) { return joined(c.urls, valueOf); }, "gmy"},
    {"url labels", [](const IosContact &c) {
         return joined<IosContactSimpleProperty>(c.urls, [](const IosContactSimpleProperty &p) {
             return labelOf(p); }); }, "g"},
    {"im values", [](const IosContact &c) { return joined(c.ims, imOf); }, "gmy"},
    {"im labels", [](const IosContact &c) {
         return joined<IosContactIM>(c.ims, [](const IosContactIM &p) { return labelOf(p); }); },
     "g"},
    {"date values", [](const IosContact &c) { return joined(c.dates, dateOf); }, "gmy"},
    {"date labels", [](const IosContact &c) {
         return joined<IosContactDate>(c.dates, [](const IosContactDate &p) {
             return labelOf(p); }); }, "gm"},
    {"related values", [](const IosContact &c) { return joined(c.relatedNames, valueOf); }, "gm"},
    {"related labels", [](const IosContact &c) {
         return joined<IosContactSimpleProperty>(c.relatedNames,
                                                 [](const IosContactSimpleProperty &p) {
             return labelOf(p); }); }, "gm"},
};

struct Form {
    const char *name;
    char key;
    DATA_FT type;
};

// Ties the letters used in kMembers to the export types. A new form needs an entry here and its
// letter in the rows it supports.
const Form kForms[] = {
    {"generic", 'g', FT_VCARD},
    {"gmail", 'm', FT_VCARD_GMAIL},
    {"yahoo", 'y', FT_VCARD_YAHOO},
};

// The nearly empty second contact shows that absent members stay absent and that nothing from the
// first card leaks into the next.
void fillContacts(ContactList &contacts)
{
    fillRich(contacts.add());
    contacts.add().firstName = "Bob";
}

// Prints one JSON array with an object per card. The utf-8-sig encoding drops the byte order mark
// when there is one, and newline='' hands the line endings over untouched, so vobject sees the
// file as it was written. A property the card lacks gives an empty list.
const char kVobjectScript[] = R"(
import json, sys, vobject
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    text = f.read()
cards = []
for card in vobject.readComponents(text):
    n = card.n.value
    get = lambda name: [line.value for line in card.contents.get(name, [])]
    cards.append({
        'name': [n.family, n.given, n.additional, n.prefix, n.suffix],
        'tel': get('tel'),
        'email': get('email'),
        'adr': [[a.street, a.city, a.region, a.code, a.country] for a in get('adr')],
        'note': get('note'),
    })
print(json.dumps(cards))
)";

// Must mirror the script's output: the same keys, and the same order within each array, such as
// last name before first name. For Bob that means a name of "", "Bob", "", "", "" and four empty
// arrays.
QJsonObject expectedCard(const IosContact &c)
{
    QJsonArray tel, email, adr, note;
    for (const auto *p : c.phones)
        tel.append(p->value);
    for (const auto *p : c.emails)
        email.append(p->value);
    for (const auto *a : c.addresses)
        adr.append(QJsonArray{a->street, a->city, a->state, a->postalCode, a->country});
    // The script lists a note only when the card has one, so an empty note must give an empty
    // array, not an array with an empty string.
    if (!c.notes.isEmpty())
        note.append(c.notes);
    return QJsonObject{
        {"name", QJsonArray{c.lastName, c.firstName, c.middleName, c.prefix, c.suffix}},
        {"tel", tel}, {"email", email}, {"adr", adr}, {"note", note}};
}

} // namespace

class tst_VCardRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void member_data();
    void member();
    void labelsOfEachForm_data();
    void labelsOfEachForm();
    void independentReader_data();
    void independentReader();
};

void tst_VCardRoundTrip::member_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::addColumn<int>("member");
    // Makes a row just where the form's key occurs in the member's letters: company, with "gy",
    // gives "generic:company" and "yahoo:company" but no Gmail row. The row holds the index into
    // kMembers, since a plain int needs no metatype of its own.
    for (const Form &form : kForms) {
        for (int i = 0; i < int(std::size(kMembers)); ++i) {
            if (strchr(kMembers[i].forms, form.key))
                QTest::addRow("%s:%s", form.name, kMembers[i].name) << form.type << i;
        }
    }
}

void tst_VCardRoundTrip::member()
{
    QFETCH(DATA_FT, type);
    QFETCH(int, member);
    ContactList contacts;
    fillContacts(contacts);
    QTemporaryDir dir;
    const QString path = dir.filePath("all.vcf");
    QCOMPARE(exportTo(contacts, kGroups, type, path), 0);
    ImportedList read;
    // The import returns the number of contacts read; checking it first keeps the loop below from
    // indexing past the list.
    QCOMPARE(importFrom(path, read, kGroups), 2);
    // Compares a single member for both contacts, so a loss shows up under that member's name and
    // does not hide the others.
    const Member value = kMembers[member].member;
    for (int i = 0; i < 2; ++i)
        QCOMPARE(value(*read.list[i]), value(*contacts.list[i]));
}

// Labels that come back in another shape, as each form writes them.
void tst_VCardRoundTrip::labelsOfEachForm_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::addColumn<QString>("phones");
    QTest::addColumn<QString>("emails");
    QTest::addColumn<QString>("urls");
    // The generic form has no row because it keeps these labels unchanged, which the label rows of
    // kMembers already check. A label of the user's own reads as "other/" and its text.
    QTest::newRow("gmail") << FT_VCARD_GMAIL
                           << "mobile\nmain\niPhone\nother/Boat;Dock, Pier: 4\nhome fax"
                           << "home\nwork\nother/iCloud"
                           << "home page\nwork";
    // The form writes main, iPhone and a label of its own as OTHER, a fax without its place.
    QTest::newRow("yahoo") << FT_VCARD_YAHOO
                           << "mobile\nother\nother\nother\nother fax"
                           << "other\nother\nother"
                           << "other\nother";
}

void tst_VCardRoundTrip::labelsOfEachForm()
{
    QFETCH(DATA_FT, type);
    QFETCH(QString, phones);
    QFETCH(QString, emails);
    QFETCH(QString, urls);
    ContactList contacts;
    fillContacts(contacts);
    QTemporaryDir dir;
    const QString path = dir.filePath("all.vcf");
    QCOMPARE(exportTo(contacts, kGroups, type, path), 0);
    ImportedList read;
    QCOMPARE(importFrom(path, read, kGroups), 2);
    // Only the first contact has labels to compare.
    const IosContact &c = *read.list[0];
    // Takes any list of property pointers and joins the labels in order, so the number of entries
    // is checked along with their text.
    auto labels = [](const auto &list) {
        QStringList text;
        for (const auto *p : list)
            text << labelText(*p);
        return text.join("\n");
    };
    QCOMPARE(labels(c.phones), phones);
    QCOMPARE(labels(c.emails), emails);
    QCOMPARE(labels(c.urls), urls);
}

void tst_VCardRoundTrip::independentReader_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::addColumn<int>("fileMode");
    // Three forms in two file modes make six rows.
    for (const Form &form : kForms) {
        QTest::addRow("%s, one file", form.name) << form.type << 2;
        QTest::addRow("%s, file per contact", form.name) << form.type << 1;
    }
}

void tst_VCardRoundTrip::independentReader()
{
    QFETCH(DATA_FT, type);
    QFETCH(int, fileMode);
    ContactList contacts;
    fillContacts(contacts);
    QTemporaryDir dir;
    const QString path = fileMode == 2 ? dir.filePath("all.vcf") : dir.path() + "/";
    QCOMPARE(exportTo(contacts, kGroups, type, path, fileMode), 0);
    QStringList files{path};
    if (fileMode == 1) {
        // In file mode 1 the path is a folder, so it is replaced by the files found in it.
        files.clear();
        for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files, QDir::Name))
            files << info.filePath();
    }
    QJsonArray read;
    for (const QString &file : qAsConst(files)) {
        QString errors;
        // Each file gets its own run of the script. A null result counts as a failed run, and the
        // collected error text becomes the test's message.
        const QByteArray json = testsupport::runPython(kVobjectScript, {file}, &errors);
        QVERIFY2(!json.isNull(), qPrintable(errors));
        for (const QJsonValue &card : QJsonDocument::fromJson(json).array())
            read.append(card);
    }
    // Per-contact files in name order: Bob's comes first.
    const QJsonArray expected = fileMode == 2
        ? QJsonArray{expectedCard(*contacts.list[0]), expectedCard(*contacts.list[1])}
        : QJsonArray{expectedCard(*contacts.list[1]), expectedCard(*contacts.list[0])};
    // The sizes must match before the loop indexes both arrays. Cards are then compared as JSON
    // text, which works because QJsonObject keeps its keys sorted, whatever order the script
    // printed them in.
    QCOMPARE(read.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(QJsonDocument(read[i].toObject()).toJson(),
                 QJsonDocument(expected[i].toObject()).toJson());
}

QTEST_GUILESS_MAIN(tst_VCardRoundTrip)
#include "tst_vcardroundtrip.moc"
