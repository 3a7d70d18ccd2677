#include "support/testsupport.h"

#include "frame/dataexporter.h"
#include "frame/dataimporter.h"
#include "host/ioscontact.h"
#include "host/ioscontactaddress.h"
#include "host/ioscontactsimpleproperty.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DATA_FT)

namespace {

const QMap<QString, qint64> kGroups{{"Family", 1}};

IosContactSimpleProperty *simple(IosContactProperty::ContactPropertyCategory category, const QString &label,
                                 const QString &value, const QString &customLabel = QString())
{
    auto *property = new IosContactSimpleProperty(category);
    property->label = label;
    property->customLabel = customLabel;
    property->value = value;
    return property;
}

IosContactAddress *address(const QString &label, const QString &street, const QString &city)
{
    auto *entry = new IosContactAddress();
    entry->label = label;
    entry->street = street;
    entry->city = city;
    entry->state = QStringLiteral("IL");
    entry->postalCode = QStringLiteral("62701");
    entry->country = QStringLiteral("USA");
    return entry;
}

// One contact with every standard phone label, one of its own, three e-mails, a home page and
// two addresses: each form carries a part of it.
std::unique_ptr<IosContact> sample()
{
    auto contact = std::make_unique<IosContact>();
    contact->firstName = QStringLiteral("John");
    contact->lastName = QStringLiteral("Smith");
    contact->company = QStringLiteral("Acme");
    const auto phone = IosContactProperty::CategoryPhone;
    contact->phones = {simple(phone, "mobile", "555 0100"), simple(phone, "work", "555 0101"),
                       simple(phone, "home", "555 0102"), simple(phone, "work fax", "555 0103"),
                       simple(phone, "home fax", "555 0104"), simple(phone, "pager", "555 0105"),
                       simple(phone, "main", "555 0106"), simple(phone, "iPhone", "555 0107"),
                       simple(phone, "other", "555 0108"), simple(phone, "other", "555 0109", "Boat")};
    const auto email = IosContactProperty::CategoryEmail;
    contact->emails = {simple(email, "home", "j@home.example"), simple(email, "work", "j@work.example"),
                       simple(email, "other", "j@other.example")};
    contact->urls = {simple(IosContactProperty::CategoryUrl, "home page", "https://example.org")};
    contact->addresses = {address("home", "1 Main St", "Springfield"), address("work", "2 Work Rd", "Dayton")};
    return contact;
}

QString labelled(const IosContactProperty &property, const QString &value)
{
    return (property.customLabel.isEmpty() ? property.label : property.label + '/' + property.customLabel)
        + '=' + value;
}

// The members read back, each list in a stable order: labels and values as "label=value",
// e-mails by value alone where the form does not carry their labels.
QString members(const IosContact &contact, bool emailLabels)
{
    QStringList lines{contact.firstName + ' ' + contact.lastName + ", " + contact.company};
    QStringList list;
    for (const IosContactSimpleProperty *phone : contact.phones)
        list << labelled(*phone, phone->value);
    list.sort();
    lines << "phones: " + list.join(", ");
    list.clear();
    for (const IosContactSimpleProperty *email : contact.emails)
        list << (emailLabels ? labelled(*email, email->value) : email->value);
    list.sort();
    lines << "emails: " + list.join(", ");
    list.clear();
    for (const IosContactSimpleProperty *url : contact.urls)
        list << labelled(*url, url->value);
    lines << "urls: " + list.join(", ");
    list.clear();
    for (const IosContactAddress *place : contact.addresses)
        list << labelled(*place, place->street + '|' + place->city + '|' + place->state + '|' + place->postalCode
                                     + '|' + place->country);
    list.sort();
    lines << "addresses: " + list.join(", ");
    return lines.join('\n');
}

} // namespace

class tst_OwnForms : public QObject
{
    Q_OBJECT

private slots:
    void readBackAsWritten_data();
    void readBackAsWritten();
};

void tst_OwnForms::readBackAsWritten_data()
{
    QTest::addColumn<DATA_FT>("form");
    QTest::addColumn<DATA_FT>("reader");
    QTest::addColumn<bool>("emailLabels");
    QTest::addColumn<QString>("expected");

    const QString name = QStringLiteral("John Smith, Acme\n");
    const QString everyPhone = QStringLiteral(
        "phones: home fax=555 0104, home=555 0102, iPhone=555 0107, main=555 0106, mobile=555 0100, "
        "other/Boat=555 0109, other=555 0108, pager=555 0105, work fax=555 0103, work=555 0101\n");
    const QString labelledEmails = QStringLiteral(
        "emails: home=j@home.example, other=j@other.example, work=j@work.example\n");
    const QString emails = QStringLiteral("emails: j@home.example, j@other.example, j@work.example\n");
    const QString addresses = QStringLiteral(
        "addresses: home=1 Main St|Springfield|IL|62701|USA, work=2 Work Rd|Dayton|IL|62701|USA");
    const QString everything = name + everyPhone + labelledEmails + "urls: home page=https://example.org\n"
        + addresses;

    const struct {
        const char *name;
        DATA_FT form;
        DATA_FT reader;
        bool emailLabels;
        QString expected;
    } forms[] = {
        {"csv", FT_CSV, FT_CSV, true, everything},
        {"vcard", FT_VCARD, FT_VCARD, true, everything},
        // Gmail keeps every label: standard TYPE words, the others as item labels.
        {"vcard-gmail", FT_VCARD_GMAIL, FT_VCARD, true, everything},
        // Yahoo writes a fax without its place, and main, iPhone and labels of their own as OTHER.
        {"vcard-yahoo", FT_VCARD_YAHOO, FT_VCARD, false,
         name + "phones: home=555 0102, mobile=555 0100, other fax=555 0103, other fax=555 0104, "
                "other=555 0106, other=555 0107, other=555 0108, other=555 0109, pager=555 0105, work=555 0101\n"
             + emails + "urls: other=https://example.org\n" + addresses},
        // AOL: five phone slots (the fax one takes the home fax), no web page.
        {"csv-aol", FT_CSV_AOL, FT_CSV, false,
         name + "phones: home=555 0102, mobile=555 0100, other fax=555 0104, pager=555 0105, work=555 0101\n"
             + "emails: j@home.example, j@work.example\nurls: \n" + addresses},
        // Hotmail: a column for each standard phone but iPhone and other; its type cells are none.
        {"csv-hotmail", FT_CSV_HOTMAIL, FT_CSV, false,
         name + "phones: home fax=555 0104, home=555 0102, main=555 0106, mobile=555 0100, pager=555 0105, "
                "work fax=555 0103, work=555 0101\n"
             + emails + "urls: home page=https://example.org\n" + addresses},
        // Outlook places entries by position: the columns' words are the labels read.
        {"csv-outlook", FT_CSV_OUTLOOK, FT_CSV, false,
         name + "phones: home=555 0100, home=555 0101, mobile=555 0104, other/car=555 0105, other=555 0106, "
                "work=555 0102, work=555 0103\n"
             + emails + "urls: home=https://example.org\n"
             + "addresses: home=2 Work Rd|Dayton|IL|62701|USA, work=1 Main St|Springfield|IL|62701|USA"},
    };
    for (const auto &form : forms) {
        QTest::addRow("%s", form.name) << form.form << form.reader << form.emailLabels << form.expected;
        QTest::addRow("%s, CR LF", form.name) << form.form << form.reader << form.emailLabels << form.expected;
    }
}

// Every form the library writes, read back by its importer, gives what the form carries as it
// was written: standard labels as the standard words, and the same with every line end CR LF.
void tst_OwnForms::readBackAsWritten()
{
    QFETCH(DATA_FT, form);
    QFETCH(DATA_FT, reader);
    QFETCH(bool, emailLabels);
    QFETCH(QString, expected);
    const bool returns = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("CR LF"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts"));
    const std::unique_ptr<IosContact> contact = sample();
    const QList<const IosContact *> contacts{contact.get()};
    DataExporter exporter(contacts, kGroups);
    QCOMPARE(exporter.export2(path, form, 2), 0);
    QByteArray bytes = testsupport::readAll(path);
    if (returns) {
        QVERIFY(bytes.contains('\n'));
        bytes.replace("\r\n", "\n").replace("\n", "\r\n");
        QVERIFY(testsupport::writeAll(path, bytes));
    }
    QList<IosContact *> read;
    DataImporter importer(path, kGroups);
    QCOMPARE(importer.import(read, reader, 0), 1);
    const QString got = members(*read.first(), emailLabels);
    qDeleteAll(read);
    QCOMPARE(got, expected);
}

QTEST_APPLESS_MAIN(tst_OwnForms)
#include "tst_ownforms.moc"
