/*
 * Writes an Outlook row by list position alone: kColumns ties each column to a contact field or to
 * the k-th entry of a list, and the column functions read that entry straight from the contact.
 * There is no picking step and labels are not consulted, so the order of the contact's lists
 * decides which column a value lands in. A list that is too short leaves its cells empty, and
 * entries beyond the last position named in the table are not written.
 */
#include "export2csv_olmail.h"

#include "fixedcolumns.h"

#include "text/textsink.h"

using namespace fixedcolumns;

namespace {

using Cell = CsvCell<NoPicks>;

// The list is a template argument, so one function serves e-mails, phones and web addresses; k
// counts from 1.
template <QVector<IosContactSimpleProperty *> IosContact::*list, int k>
QString value(const Cell &cell);
template <int k>
QString imAddress(const Cell &cell);
template <int k, QString IosContactAddress::*member>
QString address(const Cell &cell);

// The order here is the column order, and the entry with a null function closes the table. A
// contact with three phones fills "Home Phone", "Home Phone 2" and "Business Phone", and "Mobile
// Phone" stays empty even if one of them is labelled "mobile". The first address goes to the
// business columns, the second to the home ones.
const CsvColumn<NoPicks> kColumns[] = {
    {QStringLiteral("First Name"), shown<&IosContact::firstName>},
    {QStringLiteral("Middle Name"), shown<&IosContact::middleName>},
    {QStringLiteral("Last Name"), shown<&IosContact::lastName>},
    {QStringLiteral("Title"), shown<&IosContact::prefix>},
    {QStringLiteral("Suffix"), shown<&IosContact::suffix>},
    {QStringLiteral("Nickname"), shown<&IosContact::nickName>},
    {QStringLiteral("E-mail Address"), value<&IosContact::emails, 1>},
    {QStringLiteral("E-mail 2 Address"), value<&IosContact::emails, 2>},
    {QStringLiteral("E-mail 3 Address"), value<&IosContact::emails, 3>},
    {QStringLiteral("Home Phone"), value<&IosContact::phones, 1>},
    {QStringLiteral("Home Phone 2"), value<&IosContact::phones, 2>},
    {QStringLiteral("Business Phone"), value<&IosContact::phones, 3>},
    {QStringLiteral("Business Phone 2"), value<&IosContact::phones, 4>},
    {QStringLiteral("Mobile Phone"), value<&IosContact::phones, 5>},
    {QStringLiteral("Car Phone"), value<&IosContact::phones, 6>},
    {QStringLiteral("Other Phone"), value<&IosContact::phones, 7>},
    {QStringLiteral("IMAddress"), imAddress<1>},
    {QStringLiteral("Job Title"), shown<&IosContact::jobTitle>},
    {QStringLiteral("Department"), shown<&IosContact::department>},
    {QStringLiteral("Company"), shown<&IosContact::company>},
    {QStringLiteral("Business Street"), address<1, &IosContactAddress::street>},
    {QStringLiteral("Business City"), address<1, &IosContactAddress::city>},
    {QStringLiteral("Business State"), address<1, &IosContactAddress::state>},
    {QStringLiteral("Business Postal Code"), address<1, &IosContactAddress::postalCode>},
    {QStringLiteral("Business Country/Region"), address<1, &IosContactAddress::country>},
    {QStringLiteral("Home Street"), address<2, &IosContactAddress::street>},
    {QStringLiteral("Home City"), address<2, &IosContactAddress::city>},
    {QStringLiteral("Home State"), address<2, &IosContactAddress::state>},
    {QStringLiteral("Home Postal Code"), address<2, &IosContactAddress::postalCode>},
    {QStringLiteral("Home Country/Region"), address<2, &IosContactAddress::country>},
    {QStringLiteral("Other Street"), address<3, &IosContactAddress::street>},
    {QStringLiteral("Other City"), address<3, &IosContactAddress::city>},
    {QStringLiteral("Other State"), address<3, &IosContactAddress::state>},
    {QStringLiteral("Other Postal Code"), address<3, &IosContactAddress::postalCode>},
    {QStringLiteral("Other Country/Region"), address<3, &IosContactAddress::country>},
    {QStringLiteral("Personal Web Page"), value<&IosContact::urls, 1>},
    {QStringLiteral("Birthday"), birthday},
    {QStringLiteral("Notes"), oneLineText<&IosContact::notes>},
    {QString(), nullptr}
};

template <QVector<IosContactSimpleProperty *> IosContact::*list, int k>
QString value(const Cell &cell)
{
    // With two phones, k = 3 makes entryAt() return null, and valueOf() turns that into empty
    // text, so no check is needed here.
    return ContactCsvWriter::escapeLineBreaks(valueOf(entryAt(cell.contact.*list, k)));
}

template <int k>
QString imAddress(const Cell &cell)
{
    // An IM entry keeps its text in userName, so value() does not fit it. The service and the
    // label are not written.
    const IosContactIM *im = entryAt(cell.contact.ims, k);
    return im ? ContactCsvWriter::escapeLineBreaks(im->userName) : QString();
}

template <int k, QString IosContactAddress::*member>
QString address(const Cell &cell)
{
    // The five columns of one address group share the same k, which keeps street, city, state,
    // postal code and country from the same entry.
    const IosContactAddress *picked = entryAt(cell.contact.addresses, k);
    return picked ? ContactCsvWriter::escapeLineBreaks(picked->*member) : QString();
}

} // namespace

// pick() is not overridden, since the column functions need nothing beyond the contact itself.
Export2CSV_OlMail::Export2CSV_OlMail(const QList<const IosContact *> &contacts,
                                     const QMap<QString, qint64> &groups)
    : CsvLayout(contacts, groups, kColumns, columnRules<kColumns>())
{
}

Export2CSV_OlMail::~Export2CSV_OlMail() = default;
