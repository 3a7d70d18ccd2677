#include "data2csv.h"

#include "contacts/contactgroups.h"
#include "text/textsink.h"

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

// The sub-fields a repeated group's header may name after its " - ".
enum SubField { TypeField, ValueField, ServiceField, StreetField, CityField, StateField,
                PostalCodeField, CountryField };
const QLatin1String kSubFields[] = {
    QLatin1String("Type"), QLatin1String("Value"), QLatin1String("Service"),
    QLatin1String("Street"), QLatin1String("City"), QLatin1String("State"),
    QLatin1String("Postal Code"), QLatin1String("Country"),
};

const struct {
    SubField field;
    QString IosContactAddress::*member;
} kAddressFields[] = {
    {StreetField, &IosContactAddress::street},
    {CityField, &IosContactAddress::city},
    {StateField, &IosContactAddress::state},
    {PostalCodeField, &IosContactAddress::postalCode},
    {CountryField, &IosContactAddress::country},
};

QString quote(const QString &text)
{
    return ContactCsvWriter::quoteCell(text);
}

// The entry number of an expanded header: its second word ("Phone 2 - Value" gives 2).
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
int subField(const QString &header)
{
    const int at = header.indexOf(QLatin1String(" - "));
    if (at < 0)
        return -1;
    const QStringRef field = header.midRef(at + 3);
    const auto found = std::find(std::begin(kSubFields), std::end(kSubFields), field);
    return found == std::end(kSubFields) ? -1 : int(found - std::begin(kSubFields));
}

const Data2CSV::HeaderParts &headerParts(DataExporter *exporter, const QString &header)
{
    return static_cast<Data2CSV *>(exporter)->headerParts(header);
}

template <class Property>
const Property *entry(const QVector<Property *> &list, int number)
{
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

QString simpleEntryCell(const QVector<IosContactSimpleProperty *> &list, const QString &header,
                        DataExporter *exporter)
{
    const Data2CSV::HeaderParts &parts = headerParts(exporter, header);
    const IosContactSimpleProperty *property = entry(list, parts.entry);
    if (!property)
        return QString();
    if (parts.field == TypeField)
        return quote(shownLabel(*property));
    if (parts.field == ValueField)
        return quote(property->value);
    return QString();
}

QString phoneCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    return simpleEntryCell(contact->phones, header, exporter);
}

QString emailCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    return simpleEntryCell(contact->emails, header, exporter);
}

QString urlCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    return simpleEntryCell(contact->urls, header, exporter);
}

QString addressCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    const Data2CSV::HeaderParts &parts = headerParts(exporter, header);
    const IosContactAddress *address = entry(contact->addresses, parts.entry);
    if (!address)
        return QString();
    if (parts.field == TypeField)
        return quote(shownLabel(*address));
    for (const auto &addressField : kAddressFields) {
        if (parts.field == addressField.field)
            return quote(address->*addressField.member);
    }
    return QString();
}

QString dateCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    const Data2CSV::HeaderParts &parts = headerParts(exporter, header);
    const IosContactDate *date = entry(contact->dates, parts.entry);
    if (!date)
        return QString();
    if (parts.field == TypeField)
        return quote(shownLabel(*date));
    if (parts.field == ValueField)
        return quote(ContactCsvWriter::formatDate(date->date));
    return QString();
}

QString imCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    const Data2CSV::HeaderParts &parts = headerParts(exporter, header);
    const IosContactIM *im = entry(contact->ims, parts.entry);
    if (!im)
        return QString();
    // Accounts show their standard label first, unlike every other kind.
    if (parts.field == TypeField)
        return quote(im->label.isEmpty() ? im->customLabel : im->label);
    if (parts.field == ServiceField)
        return quote(im->service);
    if (parts.field == ValueField)
        return quote(im->userName);
    return QString();
}

QString groupCell(const QString &header, const IosContact *contact, DataExporter *exporter)
{
    auto *writer = static_cast<Data2CSV *>(exporter);
    const int number = writer->headerParts(header).entry;
    if (number < 1 || number > contact->groupIds.size())
        return QString();
    return quote(writer->groupName(writer->sortedGroupIds(contact)[size_t(number - 1)]));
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

Data2CSV::HeaderParts Data2CSV::partsOf(const QString &header)
{
    HeaderParts parts;
    parts.entry = entryNumber(header);
    parts.field = subField(header);
    return parts;
}

const std::vector<qint64> &Data2CSV::sortedGroupIds(const IosContact *contact)
{
    if (contact != m_groupContact) {
        ContactGroups::sortedIds(*contact, m_groupIds);
        m_groupContact = contact;
    }
    return m_groupIds;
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

    m_headerParts.clear();
    m_headerParts.reserve(headers.size());
    for (const QString &header : qAsConst(headers))
        m_headerParts.append(partsOf(header));
    m_groupContact = nullptr;
    return headers;
}

void Data2CSV::writeRow(TextSink &out, const IosContact *contact)
{
    const int columns = int(m_columns.size());
    for (m_column = 0; m_column < columns; ++m_column) {
        if (m_column > 0)
            out << ',';
        const Column &column = m_columns[size_t(m_column)];
        if (column.writer)
            out << column.writer(*column.header, contact, this);
    }
    m_column = -1;
}
