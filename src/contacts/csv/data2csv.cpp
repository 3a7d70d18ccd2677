/*
 * Writes contacts as CSV rows whose width depends on the contacts themselves. headerList() finds
 * the longest list of each kind, expands the patterns of kColumns into numbered headers and fills
 * m_groupNames. headerOf() then cuts each expanded header back into an entry number and a
 * sub-field, and the cell functions need just these two to find their value in a contact.
 * writeRow() first has pick() sort the contact's group ids, then goes through the resolved columns
 * in order. Group cells read m_groupNames through a pointer, so headerList() has to run before the
 * first row is written.
 */
#include "data2csv.h"

#include "contacts/contactgroups.h"
#include "text/textsink.h"

#include <algorithm>

namespace {

using Cell = CsvCell<GenericPicks>;

// Declared ahead of kColumns because the table stores their addresses; the definitions need the
// helpers that follow it.
QString birthdayCell(const Cell &cell);
QString phoneCell(const Cell &cell);
QString emailCell(const Cell &cell);
QString addressCell(const Cell &cell);
QString dateCell(const Cell &cell);
QString imCell(const Cell &cell);
QString urlCell(const Cell &cell);
QString groupCell(const Cell &cell);

// A header with %1 is a repeated group: "Kind %1 - {Sub|Fields}" gives one column per sub-field
// for each entry number, "Kind %1" one column per entry number.
const CsvColumn<GenericPicks> kColumns[] = {
    {QStringLiteral("Prefix"), shown<&IosContact::prefix>},
    {QStringLiteral("FirstName"), shown<&IosContact::firstName>},
    {QStringLiteral("FirstNameYomi"), shown<&IosContact::firstNameYomi>},
    {QStringLiteral("MiddleName"), shown<&IosContact::middleName>},
    {QStringLiteral("LastName"), shown<&IosContact::lastName>},
    {QStringLiteral("LastNameYomi"), shown<&IosContact::lastNameYomi>},
    {QStringLiteral("Suffix"), shown<&IosContact::suffix>},
    {QStringLiteral("NickName"), shown<&IosContact::nickName>},
    {QStringLiteral("Company"), shown<&IosContact::company>},
    {QStringLiteral("Department"), shown<&IosContact::department>},
    {QStringLiteral("JobTitle"), shown<&IosContact::jobTitle>},
    {QStringLiteral("Birthday"), birthdayCell},
    {QStringLiteral("Notes"), shown<&IosContact::notes>},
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

// Ties each address sub-field to the member it shows, so addressCell() can search a table. Type is
// not in it, as a label is chosen by shownLabel() and not read from one member.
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
    // In "Phone 2 - Value" the blanks are at 5 and 7, so the digits run from 6 up to 7. "Groups 3"
    // has no second blank and is read to its end, and "FirstName" has no blank at all and gives 0,
    // which entry() treats as no entry.
    const QChar blank(QLatin1Char(' '));
    const int first = header.indexOf(blank);
    if (first < 0)
        return 0;
    const int second = header.indexOf(blank, first + 1);
    const int end = second < 0 ? header.size() : second;
    int number = 0;
    for (int i = first + 1; i < end; ++i) {
        // The limit on end - first, which counts the blank too, leaves at most eight digits to
        // this loop, so number cannot overflow an int. Other words go to toInt(), which gives 0
        // for text that is no number.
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
    // The blanks around the dash matter: "E-mail 1 - Type" is cut after the number and not inside
    // "E-mail".
    const int at = header.indexOf(QLatin1String(" - "));
    if (at < 0)
        return -1;
    const QStringRef field = header.midRef(at + 3);
    // The position found is used as a SubField, so kSubFields and the enum must keep the same
    // order. "Address 1 - Postal Code" leaves "Postal Code", found at 6, which is PostalCodeField.
    // An unknown word gives -1, which equals none of the enum's values.
    const auto found = std::find(std::begin(kSubFields), std::end(kSubFields), field);
    return found == std::end(kSubFields) ? -1 : int(found - std::begin(kSubFields));
}

// Entry numbers count from 1, as in the headers. A contact with fewer entries than the longest
// list gets null for the rest, and the cell functions turn that into an empty cell, so 0 and
// numbers past the end need no check of their own.
template <class Property>
const Property *entry(const QVector<Property *> &list, int number)
{
    return number >= 1 && number <= list.size() ? list.at(number - 1) : nullptr;
}

QString birthdayCell(const Cell &cell)
{
    return ContactCsvWriter::formatDate(cell.contact.birthday);
}

// Shared by phones, e-mails and URLs, which have the same entry type and the same two sub-fields.
// A sub-field other than Type or Value gives an empty cell.
QString simpleEntryCell(const QVector<IosContactSimpleProperty *> &list, const CsvHeader &parts)
{
    const IosContactSimpleProperty *property = entry(list, parts.entry);
    if (!property)
        return QString();
    if (parts.field == TypeField)
        return quote(shownLabel(*property));
    if (parts.field == ValueField)
        return quote(property->value);
    return QString();
}

QString phoneCell(const Cell &cell)
{
    return simpleEntryCell(cell.contact.phones, cell.column);
}

QString emailCell(const Cell &cell)
{
    return simpleEntryCell(cell.contact.emails, cell.column);
}

QString urlCell(const Cell &cell)
{
    return simpleEntryCell(cell.contact.urls, cell.column);
}

QString addressCell(const Cell &cell)
{
    const CsvHeader &parts = cell.column;
    const IosContactAddress *address = entry(cell.contact.addresses, parts.entry);
    if (!address)
        return QString();
    if (parts.field == TypeField)
        return quote(shownLabel(*address));
    // The loop compares the parsed sub-field with each row and reads the member through its
    // pointer; a sub-field that addresses lack falls through to the empty cell below.
    for (const auto &addressField : kAddressFields) {
        if (parts.field == addressField.field)
            return quote(address->*addressField.member);
    }
    return QString();
}

QString dateCell(const Cell &cell)
{
    const CsvHeader &parts = cell.column;
    const IosContactDate *date = entry(cell.contact.dates, parts.entry);
    if (!date)
        return QString();
    if (parts.field == TypeField)
        return quote(shownLabel(*date));
    if (parts.field == ValueField)
        return quote(ContactCsvWriter::formatDate(date->date));
    return QString();
}

QString imCell(const Cell &cell)
{
    const CsvHeader &parts = cell.column;
    const IosContactIM *im = entry(cell.contact.ims, parts.entry);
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

QString groupCell(const Cell &cell)
{
    // The number counts through the sorted ids in the picks, not through the contact's own order.
    // The range check uses the contact's list, so pick() must have run for this same contact and
    // left as many ids.
    const int number = cell.column.entry;
    if (number < 1 || number > cell.contact.groupIds.size())
        return QString();
    // An id without a name in the group map gives an empty cell, since value() then returns a
    // default string.
    return quote(cell.picks.groupNames->value(cell.picks.groupIds[size_t(number - 1)]));
}

} // namespace

Data2CSV::Data2CSV(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups)
    : CsvLayout(contacts, groups, kColumns, columnRules<kColumns>())
{
}

Data2CSV::~Data2CSV() = default;

CsvHeader Data2CSV::headerOf(const QString &text) const
{
    // Parsing happens here per header, so the cell functions compare numbers and do not search the
    // header text again for each contact.
    return CsvHeader{text, entryNumber(text), subField(text)};
}

void Data2CSV::pick(const IosContact &contact, GenericPicks &picks)
{
    ContactGroups::sortedIds(contact, picks.groupIds);
    // The picks point at the member and do not copy it, so they must not outlive this object.
    picks.groupNames = &m_groupNames;
}

QStringList Data2CSV::headerList()
{
    QMap<QString, int> counts;
    // Each kind gets at least one group, even when no contact has an entry: without any phones the
    // header still has "Phone 1 - Type" and "Phone 1 - Value".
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
    // These words are looked up again below as the first word of a pattern, so they must match
    // kColumns exactly; a repeated pattern whose word is not raised here gets no columns.
    raise("Address", addresses);
    raise("Phone", phones);
    raise("E-mail", emails);
    raise("Date", dates);
    raise("URL", urls);
    raise("IM", ims);
    raise("Groups", groupIds);

    const QString placeholder = QStringLiteral("%1");
    QStringList headers;
    for (const Column *column = kColumns; !column->header.isEmpty(); ++column) {
        const QString &pattern = column->header;
        if (!pattern.contains(placeholder)) {
            headers.append(pattern);
            continue;
        }
        const auto count = counts.constFind(pattern.section(QLatin1Char(' '), 0, 0));
        if (count == counts.constEnd())
            continue;
        // For "Phone %1 - {Type|Value}" the brace is at 11 of 23 characters: the prefix is "Phone
        // %1 - ", and mid(12, 10) gives "Type|Value" without the closing brace. A pattern without
        // a brace gets one empty alternative, because an empty list would give it no header at
        // all.
        const int brace = pattern.indexOf(QLatin1Char('{'));
        const QString prefix = brace < 0 ? pattern : pattern.left(brace);
        const QStringList alternatives = brace < 0
            ? QStringList(QString())
            : pattern.mid(brace + 1, pattern.size() - brace - 2)
                  .split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // The number is the outer loop, so the columns of one entry stay together: both of "Phone
        // 1" come before those of "Phone 2".
        for (int i = 1; i <= count.value(); ++i) {
            // replace() changes its string in place, so it works on a copy and the prefix keeps
            // its %1 for the next number.
            const QString numbered = QString(prefix).replace(placeholder, QString::number(i));
            for (const QString &alternative : alternatives)
                headers.append(numbered + alternative);
        }
    }

    // Cleared first, so a repeated call keeps no names from an earlier one.
    m_groupNames.clear();
    // Walking backwards leaves the first name in ascending order for each id.
    for (auto it = m_groups.constEnd(); it != m_groups.constBegin();) {
        // The step back comes before the read because constEnd() lies past the last item. With
        // "Family" and "Work" both on id 7, "Work" is inserted first and "Family" then replaces
        // it.
        --it;
        m_groupNames.insert(it.value(), it.key());
    }
    return headers;
}

void Data2CSV::writeRow(TextSink &out, const IosContact &contact)
{
    // Must come before the columns, whose group cells read m_picks.
    pick(contact, m_picks);
    bool first = true;
    for (const ResolvedColumn &column : m_columns) {
        // The comma depends on the column and not on its text, so empty cells keep their place and
        // each row lines up with the header.
        if (!first)
            out << ',';
        first = false;
        // A value read through a member pointer is quoted here, while the text of cellOf() goes
        // out as it comes. A column with neither rule stays empty.
        if (column.rule.member)
            out << quote(contact.*column.rule.member);
        else if (column.rule.writer)
            out << cellOf(column, contact);
    }
}
