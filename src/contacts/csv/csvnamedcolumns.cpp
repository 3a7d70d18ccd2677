#include "csvnamedcolumns.h"

#include "importfromcsv.h"

#include "contacts/contactdates.h"
#include "contacts/contactlabelwords.h"
#include "contacts/contactnames.h"

#include <QRegularExpression>

#include <memory>

enum class CsvNamedColumns::Target {
    Ignore,
    Field,     // the import table's reader of that name, with the cell
    WholeName, // a display name, split when the row has no given or family name
    Birthday,
    BirthPart, // Thunderbird's year, month and day columns (part 0, 1, 2)
    Anniversary,
    Phone,
    Email,
    Url,
    Related,
    Im,      // an account of the service named by word
    Address, // one part of the address of the place named by word
    Groups,
    Numbered, // a column of a Google group such as "Phone 1 - Value"
};

using Target = CsvNamedColumns::Target;

namespace {

enum AddressPart {
    Street, Street2, Street3, City, State, PostalCode, Country, Formatted, PartCount
};

// One known column: its header, what it holds, the label or place or reader name, the part.
// A marker is a header only that producer writes, which the layout needs to be chosen.
struct NamedColumn {
    const char *header;
    Target target;
    const char *word;
    int part;
    bool marker;
};

} // namespace

struct CsvNamedLayout {
    const NamedColumn *columns;
    CsvNamedColumns::DayOrder dayOrder;
};

namespace {

// Outlook desktop, Outlook.com, Google's "Outlook CSV" and Windows Live Mail in English.
const NamedColumn kOutlookColumns[] = {
    {"Title", Target::Field, "Prefix", 0, false},
    {"First Name", Target::Field, "First", 0, false},
    {"Middle Name", Target::Field, "Middle", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Suffix", Target::Field, "Suffix", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Name", Target::WholeName, "", 0, false},
    {"Given Yomi", Target::Field, "FirstNameYomi", 0, true},
    {"Surname Yomi", Target::Field, "LastNameYomi", 0, true},
    {"Given Name Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Family Name Yomi", Target::Field, "LastNameYomi", 0, false},
    {"Company", Target::Field, "Company", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Job Title", Target::Field, "Job", 0, false},
    {"Business Street", Target::Address, "work", Street, false},
    {"Business Street 2", Target::Address, "work", Street2, true},
    {"Business Street 3", Target::Address, "work", Street3, true},
    {"Business City", Target::Address, "work", City, false},
    {"Business State", Target::Address, "work", State, false},
    {"Business Postal Code", Target::Address, "work", PostalCode, false},
    {"Business Country/Region", Target::Address, "work", Country, true},
    {"Business Country", Target::Address, "work", Country, false},
    {"Business Address", Target::Address, "work", Formatted, false},
    {"Home Street", Target::Address, "home", Street, false},
    {"Home Street 2", Target::Address, "home", Street2, true},
    {"Home Street 3", Target::Address, "home", Street3, true},
    {"Home City", Target::Address, "home", City, false},
    {"Home State", Target::Address, "home", State, false},
    {"Home Postal Code", Target::Address, "home", PostalCode, false},
    {"Home Country/Region", Target::Address, "home", Country, true},
    {"Home Country", Target::Address, "home", Country, false},
    {"Home Address", Target::Address, "home", Formatted, false},
    {"Other Street", Target::Address, "other", Street, false},
    {"Other Street 2", Target::Address, "other", Street2, true},
    {"Other Street 3", Target::Address, "other", Street3, true},
    {"Other City", Target::Address, "other", City, false},
    {"Other State", Target::Address, "other", State, false},
    {"Other Postal Code", Target::Address, "other", PostalCode, false},
    {"Other Country/Region", Target::Address, "other", Country, true},
    {"Other Country", Target::Address, "other", Country, false},
    {"Other Address", Target::Address, "other", Formatted, false},
    {"Assistant's Phone", Target::Phone, "assistant", 0, true},
    {"Business Fax", Target::Phone, "work fax", 0, false},
    {"Business Phone", Target::Phone, "work", 0, false},
    {"Business Phone 2", Target::Phone, "work", 0, false},
    {"Callback", Target::Phone, "callback", 0, true},
    {"Car Phone", Target::Phone, "car", 0, false},
    {"Company Main Phone", Target::Phone, "main", 0, false},
    {"Home Fax", Target::Phone, "home fax", 0, false},
    {"Home Phone", Target::Phone, "home", 0, false},
    {"Home Phone 2", Target::Phone, "home", 0, false},
    {"ISDN", Target::Phone, "ISDN", 0, true},
    {"ISDN Phone", Target::Phone, "ISDN", 0, true},
    {"Mobile Phone", Target::Phone, "mobile", 0, false},
    {"Other Fax", Target::Phone, "other fax", 0, true},
    {"Other Phone", Target::Phone, "other", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Primary Phone", Target::Phone, "main", 0, true},
    {"Radio Phone", Target::Phone, "radio", 0, true},
    {"TTY/TDD Phone", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, true},
    {"E-mail Address", Target::Email, "", 0, false},
    {"E-mail 2 Address", Target::Email, "", 0, false},
    {"E-mail 3 Address", Target::Email, "", 0, false},
    {"E-mail Type", Target::Ignore, "", 0, true},
    {"E-mail 2 Type", Target::Ignore, "", 0, true},
    {"E-mail 3 Type", Target::Ignore, "", 0, true},
    {"E-mail Display Name", Target::Ignore, "", 0, true},
    {"E-mail 2 Display Name", Target::Ignore, "", 0, true},
    {"E-mail 3 Display Name", Target::Ignore, "", 0, true},
    {"Web Page", Target::Url, "home page", 0, false},
    {"Personal Web Page", Target::Url, "home", 0, false},
    {"Business Web Page", Target::Url, "work", 0, true},
    {"IMAddress", Target::Field, "IMAddress", 0, false},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Anniversary", Target::Anniversary, "", 0, false},
    {"Spouse", Target::Related, "spouse", 0, false},
    {"Children", Target::Related, "child", 0, false},
    {"Manager's Name", Target::Related, "manager", 0, false},
    {"Assistant's Name", Target::Related, "assistant", 0, false},
    {"Categories", Target::Groups, "", 0, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird's address book.
const NamedColumn kThunderbirdColumns[] = {
    {"First Name", Target::Field, "First", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Display Name", Target::WholeName, "", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Primary Email", Target::Email, "", 0, true},
    {"Secondary Email", Target::Email, "", 0, true},
    {"Screen Name", Target::Im, "aim", 0, false},
    {"Work Phone", Target::Phone, "work", 0, false},
    {"Home Phone", Target::Phone, "home", 0, false},
    {"Fax Number", Target::Phone, "other fax", 0, true},
    {"Pager Number", Target::Phone, "pager", 0, true},
    {"Mobile Number", Target::Phone, "mobile", 0, true},
    {"Home Address", Target::Address, "home", Street, false},
    {"Home Address 2", Target::Address, "home", Street2, false},
    {"Home City", Target::Address, "home", City, false},
    {"Home State", Target::Address, "home", State, false},
    {"Home ZipCode", Target::Address, "home", PostalCode, false},
    {"Home Country", Target::Address, "home", Country, false},
    {"Work Address", Target::Address, "work", Street, false},
    {"Work Address 2", Target::Address, "work", Street2, false},
    {"Work City", Target::Address, "work", City, false},
    {"Work State", Target::Address, "work", State, false},
    {"Work ZipCode", Target::Address, "work", PostalCode, false},
    {"Work Country", Target::Address, "work", Country, false},
    {"Job Title", Target::Field, "Job", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Organization", Target::Field, "Company", 0, false},
    {"Web Page 1", Target::Url, "work", 0, false},
    {"Web Page 2", Target::Url, "home", 0, false},
    {"Birth Year", Target::BirthPart, "", 0, false},
    {"Birth Month", Target::BirthPart, "", 1, false},
    {"Birth Day", Target::BirthPart, "", 2, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Windows Live Mail with German headers.
const NamedColumn kLiveMailGermanColumns[] = {
    {"Vorname", Target::Field, "First", 0, true},
    {"Nachname", Target::Field, "Last", 0, true},
    {"Weitere Vornamen", Target::Field, "Middle", 0, false},
    {"Name", Target::WholeName, "", 0, false},
    {"Spitzname", Target::Field, "Nickname", 0, false},
    {"E-Mail-Adresse", Target::Email, "", 0, true},
    {"Straße (privat)", Target::Address, "home", Street, false},
    {"Ort (privat)", Target::Address, "home", City, false},
    {"Postleitzahl (privat)", Target::Address, "home", PostalCode, false},
    {"Bundesland (privat)", Target::Address, "home", State, false},
    {"Land/Region (privat)", Target::Address, "home", Country, false},
    {"Telefon (privat)", Target::Phone, "home", 0, false},
    {"Fax (privat)", Target::Phone, "home fax", 0, false},
    {"Mobiltelefon", Target::Phone, "mobile", 0, false},
    {"Persönliche Webseite", Target::Url, "home", 0, false},
    {"Straße (geschäftlich)", Target::Address, "work", Street, false},
    {"Ort (geschäftlich)", Target::Address, "work", City, false},
    {"Postleitzahl (geschäftlich)", Target::Address, "work", PostalCode, false},
    {"Bundesland (geschäftlich)", Target::Address, "work", State, false},
    {"Land/Region (geschäftlich)", Target::Address, "work", Country, false},
    {"Webseite (geschäftlich)", Target::Url, "work", 0, false},
    {"Telefon (geschäftlich)", Target::Phone, "work", 0, false},
    {"Fax (geschäftlich)", Target::Phone, "work fax", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Firma", Target::Field, "Company", 0, false},
    {"Position", Target::Field, "Job", 0, false},
    {"Abteilung", Target::Field, "Department", 0, false},
    {"Geburtstag", Target::Birthday, "", 0, false},
    {"Notizen", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Windows Live Mail with French headers.
const NamedColumn kLiveMailFrenchColumns[] = {
    {"Prénom", Target::Field, "First", 0, true},
    {"Nom", Target::Field, "Last", 0, false},
    {"Deuxième prénom", Target::Field, "Middle", 0, false},
    {"Nom complet", Target::WholeName, "", 0, false},
    {"Surnom", Target::Field, "Nickname", 0, false},
    {"Adresse de messagerie", Target::Email, "", 0, true},
    {"Rue (domicile)", Target::Address, "home", Street, false},
    {"Ville (domicile)", Target::Address, "home", City, false},
    {"Code postal (domicile)", Target::Address, "home", PostalCode, false},
    {"Département/Région (domicile)", Target::Address, "home", State, false},
    {"Pays/Région (domicile)", Target::Address, "home", Country, false},
    {"Téléphone (domicile)", Target::Phone, "home", 0, false},
    {"Télécopie (domicile)", Target::Phone, "home fax", 0, false},
    {"Téléphone mobile", Target::Phone, "mobile", 0, false},
    {"Page Web personnelle", Target::Url, "home", 0, false},
    {"Rue (bureau)", Target::Address, "work", Street, false},
    {"Ville (bureau)", Target::Address, "work", City, false},
    {"Code postal (bureau)", Target::Address, "work", PostalCode, false},
    {"Département/Région (bureau)", Target::Address, "work", State, false},
    {"Pays/Région (bureau)", Target::Address, "work", Country, false},
    {"Page Web professionnelle", Target::Url, "work", 0, false},
    {"Téléphone (bureau)", Target::Phone, "work", 0, false},
    {"Télécopie (bureau)", Target::Phone, "work fax", 0, false},
    {"Radiomessagerie", Target::Phone, "pager", 0, false},
    {"Société", Target::Field, "Company", 0, false},
    {"Fonction", Target::Field, "Job", 0, false},
    {"Service", Target::Field, "Department", 0, false},
    {"Anniversaire", Target::Birthday, "", 0, false},
    {"Remarques", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Google Contacts, both layouts; the numbered groups ("E-mail 1 - Value") are read by pattern.
const NamedColumn kGoogleColumns[] = {
    {"Name", Target::WholeName, "", 0, false},
    {"Given Name", Target::Field, "First", 0, true},
    {"Additional Name", Target::Field, "Middle", 0, true},
    {"Family Name", Target::Field, "Last", 0, true},
    {"Given Name Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Family Name Yomi", Target::Field, "LastNameYomi", 0, false},
    {"First Name", Target::Field, "First", 0, false},
    {"Middle Name", Target::Field, "Middle", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Phonetic First Name", Target::Field, "FirstNameYomi", 0, true},
    {"Phonetic Last Name", Target::Field, "LastNameYomi", 0, true},
    {"Name Prefix", Target::Field, "Prefix", 0, false},
    {"Name Suffix", Target::Field, "Suffix", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Organization Name", Target::Field, "Company", 0, true},
    {"Organization Title", Target::Field, "Job", 0, false},
    {"Organization Department", Target::Field, "Department", 0, false},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {"Group Membership", Target::Groups, "", 0, true},
    {"Labels", Target::Groups, "", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Any other header: column names that say plainly what they hold.
const NamedColumn kPlainColumns[] = {
    {"Name", Target::WholeName, "", 0, false},
    {"Full Name", Target::WholeName, "", 0, false},
    {"Display Name", Target::WholeName, "", 0, false},
    {"Contact Name", Target::WholeName, "", 0, false},
    {"First Name", Target::Field, "First", 0, false},
    {"Firstname", Target::Field, "First", 0, false},
    {"Given Name", Target::Field, "First", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Lastname", Target::Field, "Last", 0, false},
    {"Surname", Target::Field, "Last", 0, false},
    {"Family Name", Target::Field, "Last", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Email", Target::Email, "", 0, false},
    {"E-mail", Target::Email, "", 0, false},
    {"Email Address", Target::Email, "", 0, false},
    {"E-mail Address", Target::Email, "", 0, false},
    {"Mail", Target::Email, "", 0, false},
    {"Phone", Target::Phone, "", 0, false},
    {"Phone Number", Target::Phone, "", 0, false},
    {"Telephone", Target::Phone, "", 0, false},
    {"Tel", Target::Phone, "", 0, false},
    {"Mobile", Target::Phone, "mobile", 0, false},
    {"Cell", Target::Phone, "mobile", 0, false},
    {"Mobile Phone", Target::Phone, "mobile", 0, false},
    {"Home Phone", Target::Phone, "home", 0, false},
    {"Work Phone", Target::Phone, "work", 0, false},
    {"Fax", Target::Phone, "other fax", 0, false},
    {"Company", Target::Field, "Company", 0, false},
    {"Organization", Target::Field, "Company", 0, false},
    {"Organisation", Target::Field, "Company", 0, false},
    {"Job Title", Target::Field, "Job", 0, false},
    {"Title", Target::Field, "Job", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Street", Target::Address, "", Street, false},
    {"Address", Target::Address, "", Street, false},
    {"City", Target::Address, "", City, false},
    {"State", Target::Address, "", State, false},
    {"Zip", Target::Address, "", PostalCode, false},
    {"Postal Code", Target::Address, "", PostalCode, false},
    {"Country", Target::Address, "", Country, false},
    {"Website", Target::Url, "", 0, false},
    {"Web Page", Target::Url, "", 0, false},
    {"URL", Target::Url, "", 0, false},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {"Note", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

const CsvNamedLayout kOutlook{kOutlookColumns, CsvNamedColumns::DayOrder::MonthFirst};
const CsvNamedLayout kThunderbird{kThunderbirdColumns, CsvNamedColumns::DayOrder::MonthFirst};
const CsvNamedLayout kLiveMailGerman{kLiveMailGermanColumns, CsvNamedColumns::DayOrder::DayFirst};
const CsvNamedLayout kLiveMailFrench{kLiveMailFrenchColumns, CsvNamedColumns::DayOrder::DayFirst};
const CsvNamedLayout kGoogle{kGoogleColumns, CsvNamedColumns::DayOrder::MonthFirst};
const CsvNamedLayout kPlain{kPlainColumns, CsvNamedColumns::DayOrder::MonthFirst};

// The layouts a header is matched against, chosen by their markers.
const CsvNamedLayout *const kMarkedLayouts[] = {&kOutlook, &kThunderbird, &kLiveMailGerman,
                                                &kLiveMailFrench};

// Google's multi-valued cells: "a@x ::: b@x".
const QString kValueSeparator = QStringLiteral(" ::: ");

// "Phone 1 - Value", "E-mail 2 - Type", "Address 1 - Postal Code".
const QRegularExpression &numberedHeader()
{
    static const QRegularExpression pattern(QStringLiteral("^(.+) (\\d+) - (.+)$"));
    return pattern;
}

const NamedColumn *findColumn(const NamedColumn *columns, const QString &header)
{
    for (const NamedColumn *column = columns; column->header; ++column) {
        if (header.compare(QString::fromUtf8(column->header), Qt::CaseInsensitive) == 0)
            return column;
    }
    return nullptr;
}

int markersIn(const QStringList &headers, const CsvNamedLayout &layout)
{
    int markers = 0;
    for (const QString &header : headers) {
        const NamedColumn *column = findColumn(layout.columns, header.trimmed());
        markers += column && column->marker;
    }
    return markers;
}

int knownIn(const QStringList &headers, const CsvNamedLayout &layout)
{
    int known = 0;
    for (const QString &header : headers)
        known += findColumn(layout.columns, header.trimmed()) != nullptr;
    return known;
}

QDate dateOf(const QString &cell, CsvNamedColumns::DayOrder order)
{
    QString text = cell.trimmed();
    // A birthday without a year gets the year the phone keeps for none.
    if (text.startsWith(QLatin1String("--")))
        text.replace(0, 2, QStringLiteral("1604-"));
    if (text.size() == 9 && text.startsWith(QLatin1String("1604-")))
        text.insert(7, QLatin1Char('-'));
    const int time = text.indexOf(QLatin1Char('T'));
    if (time > 0)
        text.truncate(time);
    if (text.contains(QLatin1Char('-')))
        return QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    const QChar separator = text.contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char('/');
    const QStringList parts = text.split(separator);
    if (parts.size() != 3)
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    const int year = parts.at(2).toInt();
    if (year < 100 || parts.at(2).size() != 4)
        return QDate(); // Outlook writes "0/0/00" for no date
    const bool dayFirst =
        separator == QLatin1Char('.') || order == CsvNamedColumns::DayOrder::DayFirst;
    const int a = parts.at(0).toInt();
    const int b = parts.at(1).toInt();
    return dayFirst ? QDate(year, b, a) : QDate(year, a, b);
}

IosContactSimpleProperty *addSimple(IosContact &contact,
                                    IosContactProperty::ContactPropertyCategory category,
                                    const QString &label, const QString &value)
{
    auto *property = new IosContactSimpleProperty(category);
    ContactLabelWords::apply(*property, QStringList{label});
    property->value = value;
    switch (category) {
    case IosContactProperty::CategoryPhone:
        contact.phones.append(property);
        break;
    case IosContactProperty::CategoryEmail:
        contact.emails.append(property);
        break;
    case IosContactProperty::CategoryUrl:
        contact.urls.append(property);
        break;
    default:
        contact.relatedNames.append(property);
        break;
    }
    return property;
}

void addDate(IosContact &contact, const QString &label, const QString &cell,
             CsvNamedColumns::DayOrder order)
{
    const QDateTime date = ContactDates::startOfDay(dateOf(cell, order));
    if (!date.isValid())
        return;
    auto *record = new IosContactDate();
    ContactLabelWords::apply(*record, QStringList{label});
    record->date = date;
    contact.dates.append(record);
}

void addIm(IosContact &contact, const QString &label, const QString &service, const QString &user)
{
    auto *account = new IosContactIM();
    ContactLabelWords::apply(*account, QStringList{label});
    // "Google Talk" as the record spells services: "googletalk".
    account->service = service.toLower().remove(QLatin1Char(' '));
    account->userName = user;
    contact.ims.append(account);
}

void addGroups(IosContact &contact, const QString &cell, const QMap<QString, qint64> &groups)
{
    QString text = cell;
    text.replace(kValueSeparator, QStringLiteral(";"));
    for (QString name : text.split(QLatin1Char(';'))) {
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('*')))
            name = name.mid(1).trimmed();
        const qint64 id = groups.value(name);
        if (id != 0)
            contact.groupIds.insert(id);
    }
}

QStringList values(const QString &cell)
{
    QStringList list;
    for (const QString &value : cell.split(kValueSeparator)) {
        if (!value.trimmed().isEmpty())
            list << value.trimmed();
    }
    return list;
}

// What one numbered group of a row holds, gathered from its columns.
struct GroupCells {
    QString kind;
    QString type;
    QString value;
    QString service;
    QString parts[PartCount];
    QString name, title, department;
};

AddressPart addressPart(const QString &sub, bool &known)
{
    known = true;
    const QString s = sub.toLower();
    if (s == QLatin1String("street"))
        return Street;
    if (s == QLatin1String("extended address"))
        return Street2;
    if (s == QLatin1String("city"))
        return City;
    if (s == QLatin1String("region"))
        return State;
    if (s == QLatin1String("postal code"))
        return PostalCode;
    if (s == QLatin1String("country"))
        return Country;
    if (s == QLatin1String("formatted"))
        return Formatted;
    known = false;
    return Street;
}

void fillGroup(GroupCells &group, const QString &sub, const QString &cell)
{
    const QString s = sub.toLower();
    if (s == QLatin1String("type") || s == QLatin1String("label"))
        group.type = cell;
    else if (s == QLatin1String("value"))
        group.value = cell;
    else if (s == QLatin1String("service"))
        group.service = cell;
    else if (s == QLatin1String("name"))
        group.name = cell;
    else if (s == QLatin1String("title"))
        group.title = cell;
    else if (s == QLatin1String("department"))
        group.department = cell;
    else {
        bool known = false;
        const AddressPart part = addressPart(sub, known);
        if (known)
            group.parts[part] = cell;
    }
}

QString streetOf(const QString *parts)
{
    QStringList lines;
    for (int part : {Street, Street2, Street3}) {
        if (!parts[part].trimmed().isEmpty())
            lines << parts[part].trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

void addAddress(IosContact &contact, const QString &label, const QString *parts)
{
    bool any = false;
    for (int part = 0; part < PartCount; ++part)
        any = any || !parts[part].trimmed().isEmpty();
    if (!any)
        return;
    auto *address = new IosContactAddress();
    ContactLabelWords::apply(*address, QStringList{label});
    address->street = streetOf(parts);
    // A formatted address stands in only for an address given in no parts.
    if (address->street.isEmpty() && parts[City].isEmpty() && parts[PostalCode].isEmpty())
        address->street = parts[Formatted].trimmed();
    address->city = parts[City].trimmed();
    address->state = parts[State].trimmed();
    address->postalCode = parts[PostalCode].trimmed();
    address->country = parts[Country].trimmed();
    contact.addresses.append(address);
}

// The types of a Google group, paired with its values: "* Home ::: Work".
QString typeAt(const QStringList &types, int i)
{
    if (types.isEmpty())
        return QString();
    return types.value(i, types.first());
}

void addGroup(IosContact &contact, const GroupCells &group, CsvNamedColumns::DayOrder order,
              bool firstOrganisation)
{
    const QString kind = group.kind.toLower();
    const QStringList types = values(group.type);
    const QStringList list = values(group.value);
    if (kind == QLatin1String("address")) {
        addAddress(contact, typeAt(types, 0), group.parts);
        return;
    }
    if (kind == QLatin1String("organization")) {
        if (firstOrganisation) {
            contact.company = group.name;
            contact.jobTitle = group.title;
            contact.department = group.department;
        }
        return;
    }
    for (int i = 0; i < list.size(); ++i) {
        const QString type = typeAt(types, i);
        if (kind == QLatin1String("e-mail"))
            addSimple(contact, IosContactProperty::CategoryEmail, type, list.at(i));
        else if (kind == QLatin1String("phone"))
            addSimple(contact, IosContactProperty::CategoryPhone, type, list.at(i));
        else if (kind == QLatin1String("website"))
            addSimple(contact, IosContactProperty::CategoryUrl, type, list.at(i));
        else if (kind == QLatin1String("relation"))
            addSimple(contact, IosContactProperty::CategoryRelatedName, type, list.at(i));
        else if (kind == QLatin1String("event"))
            addDate(contact, type, list.at(i), order);
        else if (kind == QLatin1String("im"))
            addIm(contact, type, group.service, list.at(i));
    }
}

} // namespace

bool CsvNamedColumns::isGoogleHeader(const QStringList &headers)
{
    if (markersIn(headers, kGoogle) > 0)
        return true;
    for (const QString &header : headers) {
        if (header.trimmed().endsWith(QLatin1String(" - Label")))
            return true;
    }
    return false;
}

bool CsvNamedColumns::plan(const QStringList &headers, const CsvNamedLayout &layout)
{
    m_columns.clear();
    m_dayOrder = layout.dayOrder;
    bool any = false;
    for (const QString &raw : headers) {
        const QString header = raw.trimmed();
        Column column{Target::Ignore, QString(), 0, QString()};
        if (const NamedColumn *known = findColumn(layout.columns, header)) {
            column.target = known->target;
            column.word = QString::fromUtf8(known->word);
            column.part = known->part;
        } else if (&layout == &kGoogle) {
            const QRegularExpressionMatch match = numberedHeader().match(header);
            if (match.hasMatch()) {
                column.target = Target::Numbered;
                column.group = match.captured(1) + QLatin1Char(' ') + match.captured(2);
                column.word = match.captured(3);
            }
        }
        any = any || column.target != Target::Ignore;
        m_columns.append(column);
    }
    return any;
}

bool CsvNamedColumns::chooseLayout(const QStringList &headers)
{
    if (isGoogleHeader(headers))
        return plan(headers, kGoogle);
    // The layout whose own columns the header shows, the one that knows most columns first.
    const CsvNamedLayout *best = nullptr;
    int bestKnown = 0;
    for (const CsvNamedLayout *layout : kMarkedLayouts) {
        if (markersIn(headers, *layout) == 0)
            continue;
        const int known = knownIn(headers, *layout);
        if (known > bestKnown) {
            best = layout;
            bestKnown = known;
        }
    }
    return best && plan(headers, *best);
}

bool CsvNamedColumns::chooseByName(const QStringList &headers)
{
    return plan(headers, kPlain);
}

IosContact *CsvNamedColumns::readRow(const QStringList &cells, const QMap<QString, qint64> &hostGroups) const
{
    std::unique_ptr<IosContact> contact(new IosContact());
    bool any = false;
    QString wholeName;
    int birth[3] = {0, 0, 0};
    // Addresses and numbered groups in the order their first column stands.
    QStringList placeOrder;
    QVector<QVector<QString>> placeParts;
    QStringList groupOrder;
    QVector<GroupCells> groups;
    const int count = qMin(cells.size(), m_columns.size());
    for (int i = 0; i < count; ++i) {
        const Column &column = m_columns.at(i);
        const QString &cell = cells.at(i);
        if (column.target == Target::Ignore || cell.trimmed().isEmpty())
            continue;
        any = true;
        switch (column.target) {
        case Target::Ignore:
            break;
        case Target::Field:
            if (const FieldReader read = importFromCsv::reader(column.word))
                read(column.word, contact.get(), QStringList{cell}, hostGroups);
            break;
        case Target::WholeName:
            wholeName = cell;
            break;
        case Target::Birthday: {
            // A second birthday column (a layout read by position) is a dated entry.
            if (contact->birthday.isValid()) {
                addDate(*contact, QStringLiteral("birthday"), cell, m_dayOrder);
                break;
            }
            const QDateTime birthday = ContactDates::startOfDay(dateOf(cell, m_dayOrder));
            if (birthday.isValid())
                contact->birthday = birthday;
            break;
        }
        case Target::BirthPart:
            birth[column.part] = cell.trimmed().toInt();
            break;
        case Target::Anniversary:
            addDate(*contact, QStringLiteral("anniversary"), cell, m_dayOrder);
            break;
        case Target::Phone:
            addSimple(*contact, IosContactProperty::CategoryPhone, column.word, cell.trimmed());
            break;
        case Target::Email:
            addSimple(*contact, IosContactProperty::CategoryEmail, column.word, cell.trimmed());
            break;
        case Target::Url:
            addSimple(*contact, IosContactProperty::CategoryUrl, column.word, cell.trimmed());
            break;
        case Target::Related:
            addSimple(*contact, IosContactProperty::CategoryRelatedName, column.word,
                      cell.trimmed());
            break;
        case Target::Im:
            addIm(*contact, QString(), column.word, cell.trimmed());
            break;
        case Target::Address: {
            int at = placeOrder.indexOf(column.word);
            if (at < 0) {
                at = placeOrder.size();
                placeOrder << column.word;
                placeParts.append(QVector<QString>(PartCount));
            }
            placeParts[at][column.part] = cell;
            break;
        }
        case Target::Groups:
            addGroups(*contact, cell, hostGroups);
            break;
        case Target::Numbered: {
            int at = groupOrder.indexOf(column.group);
            if (at < 0) {
                at = groupOrder.size();
                groupOrder << column.group;
                groups.append(GroupCells());
                groups.last().kind = column.group.section(QLatin1Char(' '), 0, -2);
            }
            fillGroup(groups[at], column.word, cell);
            break;
        }
        }
    }
    if (!any)
        return nullptr;
    for (int i = 0; i < placeOrder.size(); ++i)
        addAddress(*contact, placeOrder.at(i), placeParts.at(i).constData());
    bool firstOrganisation = true;
    for (const GroupCells &group : qAsConst(groups)) {
        addGroup(*contact, group, m_dayOrder, firstOrganisation);
        if (group.kind.compare(QLatin1String("Organization"), Qt::CaseInsensitive) == 0)
            firstOrganisation = false;
    }
    if (birth[0] > 0 && birth[1] > 0 && birth[2] > 0)
        contact->birthday = ContactDates::startOfDay(QDate(birth[0], birth[1], birth[2]));
    ContactNames::fillFromWholeName(*contact, wholeName);
    return contact.release();
}
