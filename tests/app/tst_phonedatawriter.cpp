/*
 * Checks the phone data writer byte for byte against two references: text worked out by hand, and
 * a document built with Qt's own JSON classes. The helpers fill contacts with awkward values, lend
 * them out as plain pointers and build the reference; the tests then hand the same groups and
 * contacts to the writer. Both forms of writing are covered, the one that returns a byte array and
 * the one that streams to a device, along with a device that fails and the conversion of a single
 * record.
 */
#include "job/phonedatawriter.h"

#include "support/testsupport.h"

#include "host/prcalendaritem.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

namespace {

using Contacts = std::vector<std::unique_ptr<IosContact>>;

// The list only borrows: its pointers hold while the Contacts vector keeps the contacts, so that
// vector has to outlive each use of the list.
QList<IosContact *> pointers(const Contacts &contacts)
{
    QList<IosContact *> list;
    for (const auto &contact : contacts)
        list.append(contact.get());
    return list;
}

// The document the writer once built whole: contactToJson per contact beside the groups.
QByteArray documentBytes(const QMap<QString, qint64> &groups, const QList<IosContact *> &contacts)
{
    QJsonObject root;
    QJsonObject groupObject;
    // A double holds whole numbers exactly only up to 2^53, so a larger group id is rounded here:
    // 9223372036854775807 becomes 9223372036854775808. The writer has to show the same rounding to
    // match.
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        groupObject.insert(it.key(), double(it.value()));
    root.insert(QStringLiteral("groups"), groupObject);
    QJsonArray array;
    for (const IosContact *contact : contacts) {
        // A null entry leaves no trace in the array, not even a JSON null, so the writer must skip
        // it without a stray comma.
        if (contact)
            array.append(PhoneDataWriter::contactToJson(*contact));
    }
    // Insertion order does not matter: QJsonObject keeps its keys sorted, so "contacts" is printed
    // before "groups".
    root.insert(QStringLiteral("contacts"), array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Gives back a bare new object that nothing here deletes; the callers put it straight into one of
// a contact's lists.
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

// Every member filled, with texts Qt escapes: the controls, quotes, a backslash, DEL, lone
// surrogates in both orders, a pair, and characters either side of the surrogates.
void fillEverything(IosContact &contact, const QString &text, qint64 id)
{
    contact.id = id;
    for (QString *field : {&contact.prefix, &contact.firstName, &contact.firstNameYomi,
                           &contact.middleName, &contact.middleNameYomi, &contact.lastName,
                           &contact.lastNameYomi, &contact.suffix, &contact.nickName,
                           &contact.company, &contact.department, &contact.jobTitle,
                           &contact.notes})
        *field = text;
    contact.birthday = QDateTime(QDate(1980, 3, 7), QTime(6, 5, 4));
    // The length is passed because the first byte is zero: without it the array would end there
    // and be empty. The nine bytes are the three escapes, a space and "photo".
    contact.photo = QByteArray("\x00\xff\x10 photo", 9);
    // The contact's id doubles as a group id, so the extreme ids of the data rows also go through
    // an array of numbers.
    contact.groupIds = {3, -1, id};
    // The second phone has no text set, which puts an entry without values right behind a full
    // one. The second address below does the same.
    contact.phones = {simple(IosContactProperty::CategoryPhone, QStringLiteral("mobile"), text),
                      new IosContactSimpleProperty(IosContactProperty::CategoryPhone)};
    contact.emails = {simple(IosContactProperty::CategoryEmail, QStringLiteral("other"),
                             QStringLiteral("a@b.c"), text)};
    contact.urls = {simple(IosContactProperty::CategoryUrl, text, text)};
    contact.relatedNames = {simple(IosContactProperty::CategoryRelatedName,
                                   QStringLiteral("mother"), text)};
    auto *address = new IosContactAddress;
    address->label = QStringLiteral("home");
    address->customLabel = text;
    address->street = text;
    address->city = QStringLiteral("Springfield");
    address->state = text;
    address->postalCode = QStringLiteral("62701");
    address->country = text;
    address->countryCode = QStringLiteral("us");
    contact.addresses = {address, new IosContactAddress};
    auto *date = new IosContactDate;
    date->label = QStringLiteral("anniversary");
    date->customLabel = text;
    date->date = QDateTime(QDate(2001, 2, 3), QTime(0, 0));
    contact.dates = {date};
    auto *im = new IosContactIM;
    im->label = text;
    im->customLabel = text;
    im->service = QStringLiteral("skype");
    im->userName = text;
    contact.ims = {im};
}

QString awkwardText()
{
    QString text;
    // Counting from zero puts U+0000 first, so code that stops at a terminator would take the
    // whole text for empty.
    for (char16_t unit = 0; unit < 0x20; ++unit)
        text += QChar(unit);
    text += QStringLiteral("\"\\/\x7f");
    text += QChar(0xe9);
    // U+07FF is the last character that takes two bytes in UTF-8 and U+0800 the first that takes
    // three.
    text += QChar(0x7ff);
    text += QChar(0x800);
    text += QChar(0xd7ff);
    // This high surrogate is followed by "x" and the low one after it has no high one before it,
    // so neither forms a pair.
    text += QChar(0xd800);
    text += QLatin1Char('x');
    text += QChar(0xdc00);
    // The next unit is the high half of U+1F600 (D83D DE00), so this one stays alone while the
    // pair behind it must still be read whole.
    text += QChar(0xd800);
    text += QString::fromUcs4(U"\U0001F600\uE000\uFF61\uFFFF");
    // A high surrogate as the very last unit: looking for its partner must not read past the end
    // of the text.
    text += QChar(0xdbff);
    return text;
}

} // namespace

class TestPhoneDataWriter : public QObject
{
    Q_OBJECT

private slots:
    void handWorked_data();
    void handWorked();
    void sameBytesAsTheDocument_data();
    void sameBytesAsTheDocument();
    void deviceThatRefuses();
    void sortValuesPastTheCells();
};

void TestPhoneDataWriter::handWorked_data()
{
    QTest::addColumn<bool>("withContact");
    QTest::addColumn<QByteArray>("expected");

    // Empty containers still open and close on separate lines, with no blank line between.
    QTest::newRow("nothing") << false
                             << QByteArray("{\n    \"contacts\": [\n    ],\n    \"groups\": {\n    }\n}\n");
    // Keys are in alphabetical order at each level, and members left unset, such as lastName or
    // customLabel, do not appear at all.
    QTest::newRow("one contact, one group")
        << true
        << QByteArray("{\n"
                      "    \"contacts\": [\n"
                      "        {\n"
                      "            \"firstName\": \"Ann\",\n"
                      "            \"id\": 7,\n"
                      "            \"phones\": [\n"
                      "                {\n"
                      "                    \"label\": \"mobile\",\n"
                      "                    \"value\": \"+1 555\"\n"
                      "                }\n"
                      "            ]\n"
                      "        }\n"
                      "    ],\n"
                      "    \"groups\": {\n"
                      "        \"Family\": 1\n"
                      "    }\n"
                      "}\n");
}

void TestPhoneDataWriter::handWorked()
{
    QFETCH(bool, withContact);
    QFETCH(QByteArray, expected);
    Contacts contacts;
    QMap<QString, qint64> groups;
    if (withContact) {
        contacts.push_back(std::make_unique<IosContact>());
        contacts.back()->id = 7;
        contacts.back()->firstName = QStringLiteral("Ann");
        contacts.back()->phones = {simple(IosContactProperty::CategoryPhone,
                                          QStringLiteral("mobile"), QStringLiteral("+1 555"))};
        groups.insert(QStringLiteral("Family"), 1);
    }
    // The expected text does not come from contactToJson, so a change there that altered both
    // sides of the other comparison would still show up here.
    QCOMPARE(PhoneDataWriter::write(groups, pointers(contacts)), expected);
}

void TestPhoneDataWriter::sameBytesAsTheDocument_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("groupNames");

    // QString orders by UTF-16 unit, so U+1F600, which starts with D83D, sorts before U+FF61
    // although its code point is higher. The empty name and the one with a quote test keys as the
    // texts test values.
    const QStringList unicodeGroups = {QStringLiteral("Z"), QString(QChar(0xe9)),
                                       QString::fromUcs4(U"\U0001F600"), QString(QChar(0xff61)),
                                       QString(), QStringLiteral("a\"b")};
    QTest::newRow("plain") << qint64(1) << QStringLiteral("Ann") << QStringList{"Work", "Family"};
    QTest::newRow("escapes") << qint64(-5) << awkwardText() << unicodeGroups;
    // 9007199254740995 lies halfway between two doubles and would become 9007199254740996 if it
    // went through one.
    QTest::newRow("id beyond 2^53") << qint64(9007199254740995) << QStringLiteral("x")
                                    << QStringList();
    QTest::newRow("largest id") << std::numeric_limits<qint64>::max() << QStringLiteral("y")
                                << QStringList{"g"};
    QTest::newRow("smallest id") << std::numeric_limits<qint64>::min() << QString()
                                 << QStringList{"g"};
}

void TestPhoneDataWriter::sameBytesAsTheDocument()
{
    QFETCH(qint64, id);
    QFETCH(QString, text);
    QFETCH(QStringList, groupNames);
    Contacts contacts;
    contacts.push_back(std::make_unique<IosContact>());
    fillEverything(*contacts.back(), text, id);
    contacts.push_back(std::make_unique<IosContact>());
    contacts.push_back(std::make_unique<IosContact>());
    contacts.back()->lastName = text;
    QList<IosContact *> list = pointers(contacts);
    // The list becomes full contact, null, empty contact, contact with only a last name, so the
    // null sits between two entries that need a comma.
    list.insert(1, nullptr);
    QMap<QString, qint64> groups;
    // Ids run down from the row's id, and up from it where that would pass the smallest.
    const qint64 step = id < 0 ? 1 : -1;
    qint64 groupId = id;
    // The step is also added after the last name. Starting at the smallest id and going down would
    // therefore overflow even with a single group; the row with -5 runs from -5 up to 0 over its
    // six names.
    for (const QString &name : groupNames) {
        groups.insert(name, groupId);
        groupId += step;
    }

    const QByteArray expected = documentBytes(groups, list);
    QCOMPARE(PhoneDataWriter::write(groups, list), expected);
    QByteArray streamed;
    QBuffer buffer(&streamed);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(PhoneDataWriter::write(buffer, groups, list));
    QCOMPARE(streamed, expected);
}

void TestPhoneDataWriter::deviceThatRefuses()
{
    // On Linux this device opens normally but fails each write as if the disk were full.
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered matters: with QFile's own buffer the bytes could be accepted first and the
    // failure only surface at a later flush.
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full here");
    Contacts contacts;
    contacts.push_back(std::make_unique<IosContact>());
    contacts.back()->firstName = QStringLiteral("Ann");
    QVERIFY(!PhoneDataWriter::write(full, {}, pointers(contacts)));
}

void TestPhoneDataWriter::sortValuesPastTheCells()
{
    // A calendar series keeps its removed starts as sort value 11, after its eleven cells.
    PRCalendarItem event(QStringList{QStringLiteral("Team call")}, 0);
    event.setSortValue(1, QDateTime(QDate(2026, 1, 6), QTime(9, 30)));
    event.setSortValue(11, QStringLiteral("2026-01-13T09:30:00,2026-01-20T09:30:00"));
    // Sort values are keyed by their number as text, and 11 is kept although the record has just
    // one value. The date is written in ISO form, the text as it stands.
    QCOMPARE(QJsonDocument(PhoneDataWriter::recordToJson(event)).toJson(QJsonDocument::Compact),
             QByteArray("{\"allDay\":0,\"kind\":\"calendar\",\"sortValues\":{\"1\":\"2026-01-06T09:30:00\","
                        "\"11\":\"2026-01-13T09:30:00,2026-01-20T09:30:00\"},\"values\":[\"Team call\"]}"));
}

// Q_OBJECT stands in a .cpp here, so the .moc has to be included below the class for the test to
// link.
QTEST_MAIN(TestPhoneDataWriter)
#include "tst_phonedatawriter.moc"
