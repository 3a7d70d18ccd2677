#include "data2csv.h"

#include "contacts/contactgroups.h"
#include "output/textsink.h"

#include <algorithm>

namespace {

template <QString IosContact::*member>
QString textCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString birthdayCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString phoneCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString emailCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString addressCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString dateCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString imCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString urlCell(const QString &header, const IosContact *contact, DataExporter *exporter);
QString groupCell(const QString &header, const IosContact *contact, DataExporter *exporter);

// A header with %1 is a repeated group: "Kind %1 - {Sub|Fields}" gives one column per sub-field
// for each entry number, "Kind %1" one column per entry number.
const CsvColumn kColumns[] = {
    {QStringLiteral("Prefix"), textCell<&IosContact::prefix>},
    {QStringLiteral("FirstName"), textCell<&IosContact::firstName>},
    {QStringLiteral("FirstNameYomi"), textCell<&IosContact::firstNameYomi>},
    {QStringLiteral("MiddleName"), textCell<&IosContact::middleName>},
    {QStringLiteral("LastName"), textCell<&IosContact::lastName>},
    {QStringLiteral("LastNameYomi"), textCell<&IosContact::lastNameYomi>},
    {QStringLiteral("Suffix"), textCell<&IosContact::suffix>},
    {QStringLiteral("NickName"), textCell<&IosContact::nickName>},
    {QStringLiteral("Company"), textCell<&IosContact::company>},
    {QStringLiteral("Department"), textCell<&IosContact::department>},
    {QStringLiteral("JobTitle"), textCell<&IosContact::jobTitle>},
    {QStringLiteral("Birthday"), birthdayCell},
    {QStringLiteral("Notes"), textCell<&IosContact::notes>},
    {QStringLiteral("Phone %1 - {Type|Value}"), phoneCell},
    {QStringLiteral("E-mail %1 - {Type|Value}"), emailCell},
    {QStringLiteral("Address %1 - {Type|Street|City|State|Postal Code|Country}"), addressCell},
    {QStringLiteral("Date %1 - {Type|Value}"), dateCell},
    {QStringLiteral("IM %1 - {Type|Service|Value}"), imCell},
    {QStringLiteral("URL %1 - {Type|Value}"), urlCell},
    {QStringLiteral("Groups %1"), groupCell},
    {QString(), nullptr}
};

const struct {
    QLatin1String name;
    QString IosContactAddress::*member;
} kAddressFields[] = {
    {QLatin1String("Street"), &IosContactAddress::street},
    {QLatin1String("City"), &IosContactAddress::city},
    {QLatin1String("State"), &IosContactAddress::state},
    {QLatin1String("Postal Code"), &IosContactAddress::postalCode},
    {QLatin1String("Country"), &IosContactAddress::country},
};

const QLatin1String kType("Type");
const QLatin1String kValue("Value");

QString quote(const QString &text)
{
    return ContactCsvWriter::quoteCell(text);
}

// The entry number of an expanded header: its second word ("Phone 2 - Value" gives 2).
// Read in place: every cell of every row asks, so it must not allocate.
int entryNumber(const QString &header)
{
    const QChar blank(QLatin1Char(' '));
    const int first = header.indexOf(blank);
    if (first < 0)
        return 0;
    const int second = header.indexOf(blank, first + 1);
    const int end = second < 0 ? header.size() : second;
    int number = 0;
    for (int i = first + 1; i < end; ++i) {
        const ushort unit = header.at(i).unicode();
        // Anything but a short run of ASCII digits takes the general conversion.
        if (unit < '0' || unit > '9' || end - first > 9)
            return header.midRef(first + 1, end - first - 1).toInt();
        number = number * 10 + (unit - '0');
    }
    return end - first > 1 ? number : 0;
}

// The sub-field of an expanded header: the text after its first " - ".
QStringRef subField(const QString &header)
{
    const int at = header.indexOf(QLatin1String(" - "));
    return at < 0 ? QStringRef() : header.midRef(at + 3);
}

template <class Property>
const Property *entry(const QVector<Property *> &list, const QString &header)
{
    const int number = entryNumber(header);
    return number >= 1 && number <= list.size() ? list.at(number - 1) : nullptr;
}

template <QString IosContact::*member>
QString textCell(const QString &, const IosContact *contact, DataExporter *)
{
    return quote(contact->*member);
}

QString birthdayCell(const QString &, const IosContact *contact, DataExporter *)
{
    return ContactCsvWriter::formatDate(contact->birthday);
}

QString simpleEntryCell(const QVector<IosContactSimpleProperty *> &list, const QString &header)
{
    const IosContactSimpleProperty *property = entry(list, header);
    if (!property)
        return QString();
    const QStringRef field = subField(header);
    if (field == kType)
        return quote(propertyLabel(*property));
    if (field == kValue)
        return quote(property->value);
    return QString();
}

QString phoneCell(const QString &header, const IosContact *contact, DataExporter *)
{
    return simpleEntryCell(contact->phones, header);
}

QString emailCell(const QString &header, const IosContact *contact, DataExporter *)
{
    return simpleEntryCell(contact->emails, header);
}

QString urlCell(const QString &header, const IosContact *contact, DataExporter *)
{
    return simpleEntryCell(contact->urls, header);
}

QString addressCell(const QString &header, const IosContact *contact, DataExporter *)
{
    const IosContactAddress *address = entry(contact->addresses, header);
    if (!address)
        return QString();
    const QStringRef field = subField(header);
    if (field == kType)
        return quote(propertyLabel(*address));
    for (const auto &addressField : kAddressFields) {
        if (field == addressField.name)
            return quote(address->*addressField.member);
    }
    return QString();
}

QString dateCell(const QString &header, const IosContact *contact, DataExporter *)
{
    const IosContactDate *date = entry(contact->dates, header);
    if (!date)
        return QString();
    const QStringRef field = subField(header);
    if (field == kType)
        return quote(propertyLabel(*date));
    if (field == kValue)
        return quote(ContactCsvWriter::formatDate(date->date));
    return QString();
}

QString imCell(const QString &header, const IosContact *contact, DataExporter *)
{
    const IosContactIM *im = entry(contact->ims, header);
    if (!im)
        return QString();
    const QStringRef field = subField(header);
    // Accounts show their standard label first, unlike every other kind.
    if (field == kType)
        return quote(im->label.isEmpty() ? im->customLabel : im->label);
    if (field == QLatin1String("Service"))
        return quote(im->service);
    if (field == kValue)
        return quote(im->userName);
    return QString();
}

QString groupCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    const int number = entryNumber(header);
    if (number < 1 || number > contact->groupIds.size())
        return QString();
    const QList<qint64> ids = ContactGroups::sortedIds(*contact);
    return quote(static_cast<Data2CSV *>(exporter)->groupName(ids.at(number - 1)));
}

} // namespace

ColumnWriterMap Data2CSV::s_columnWriters;

Data2CSV::Data2CSV(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups)
    : ContactCsvWriter(contacts, groups, kColumns, s_columnWriters)
{
}

Data2CSV::~Data2CSV() = default;

QString Data2CSV::groupName(qint64 id)
{
    if (!m_groupNamesBuilt) {
        // Walking backwards leaves the first name in ascending order for each id.
        for (auto it = m_groups.constEnd(); it != m_groups.constBegin();) {
            --it;
            m_groupNames.insert(it.value(), it.key());
        }
        m_groupNamesBuilt = true;
    }
    return m_groupNames.value(id);
}

QStringList Data2CSV::headerList()
{
    QMap<QString, int> counts;
    const auto raise = [&counts](const char *kind, int size) {
        int &count = counts[QLatin1String(kind)];
        count = qMax(qMax(count, 1), size);
    };
    int addresses = 0, phones = 0, emails = 0, dates = 0, urls = 0, ims = 0, groupIds = 0;
    for (const IosContact *contact : m_contacts) {
        addresses = qMax(addresses, contact->addresses.size());
        phones = qMax(phones, contact->phones.size());
        emails = qMax(emails, contact->emails.size());
        dates = qMax(dates, contact->dates.size());
        urls = qMax(urls, contact->urls.size());
        ims = qMax(ims, contact->ims.size());
        groupIds = qMax(groupIds, contact->groupIds.size());
    }
    raise("Address", addresses);
    raise("Phone", phones);
    raise("E-mail", emails);
    raise("Date", dates);
    raise("URL", urls);
    raise("IM", ims);
    raise("Groups", groupIds);

    const QString placeholder = QStringLiteral("%1");
    QStringList headers;
    for (const CsvColumn *column = m_table; !column->header.isEmpty(); ++column) {
        const QString &pattern = column->header;
        if (!pattern.contains(placeholder)) {
            headers.append(pattern);
            continue;
        }
        const auto count = counts.constFind(pattern.section(QLatin1Char(' '), 0, 0));
        if (count == counts.constEnd())
            continue;
        const int brace = pattern.indexOf(QLatin1Char('{'));
        const QString prefix = brace < 0 ? pattern : pattern.left(brace);
        const QStringList alternatives = brace < 0
            ? QStringList(QString())
            : pattern.mid(brace + 1, pattern.size() - brace - 2)
                  .split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (int i = 1; i <= count.value(); ++i) {
            const QString numbered = QString(prefix).replace(placeholder, QString::number(i));
            for (const QString &alternative : alternatives)
                headers.append(numbered + alternative);
        }
    }
    return headers;
}

void Data2CSV::writeRow(TextSink &out, const IosContact *contact)
{
    for (int i = 0; i < m_headers.size(); ++i) {
        if (i > 0)
            out << ',';
        if (const ColumnWriter writer = m_columnWriters.at(i))
            out << writer(m_headers.at(i), contact, this);
    }
}
