/*
 * Builds contacts and a group map with fixed content for tests. The small helpers each allocate
 * one entry, label it and fill in its values; john() and ann() assemble contacts from them, and
 * all() lists both followed by a blank contact. Everything is allocated with new on each call, so
 * the caller owns what it gets and may change it without touching a later call's result. The group
 * ids in the contacts match those in groups().
 */
#pragma once

// Contacts shaped like the sample phone's: one with every kind of entry and values holding
// commas, quotes, line breaks and backslashes, one with a few entries, and an empty one.

#include "host/ioscontact.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace samplecontacts {

// Midnight in local time. A date that does not exist, such as 29 February 2001, gives an invalid
// value.
inline QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

// Hands back the pointer it was given with its own type, so that a caller can allocate, label and
// go on to fill the type's own members without a cast.
template <class Property>
Property *labelled(Property *property, const QString &label, const QString &customLabel = {})
{
    property->label = label;
    property->customLabel = customLabel;
    return property;
}

// Phones, e-mails, web addresses and related names share this one type and differ in the category,
// which is passed to the constructor; the category therefore has to match the contact's list that
// the entry goes into.
inline IosContactSimpleProperty *simple(IosContactProperty::ContactPropertyCategory category,
                                        const QString &label, const QString &value,
                                        const QString &customLabel = {})
{
    auto property = labelled(new IosContactSimpleProperty(category), label, customLabel);
    property->value = value;
    return property;
}

inline IosContactSimpleProperty *phone(const QString &label, const QString &value,
                                       const QString &customLabel = {})
{
    return simple(IosContactProperty::CategoryPhone, label, value, customLabel);
}

inline IosContactSimpleProperty *email(const QString &label, const QString &value,
                                       const QString &customLabel = {})
{
    return simple(IosContactProperty::CategoryEmail, label, value, customLabel);
}

inline IosContactAddress *address(const QString &label, const QString &street,
                                  const QString &city, const QString &state,
                                  const QString &postalCode, const QString &country,
                                  const QString &customLabel = {})
{
    auto entry = labelled(new IosContactAddress(), label, customLabel);
    entry->street = street;
    entry->city = city;
    entry->state = state;
    entry->postalCode = postalCode;
    entry->country = country;
    return entry;
}

inline IosContactDate *date(const QString &label, const QDateTime &value,
                            const QString &customLabel = {})
{
    auto entry = labelled(new IosContactDate(), label, customLabel);
    entry->date = value;
    return entry;
}

inline IosContactIM *im(const QString &label, const QString &service, const QString &userName,
                        const QString &customLabel = {})
{
    auto entry = labelled(new IosContactIM(), label, customLabel);
    entry->service = service;
    entry->userName = userName;
    return entry;
}

// The full contact. Several values hold characters that a CSV writer has to quote or escape, so
// changing a text here can remove a case that a test relies on.
inline IosContact *john()
{
    auto c = new IosContact();
    c->id = 1;
    c->prefix = QStringLiteral("Dr.");
    c->firstName = QStringLiteral("John");
    c->middleName = QStringLiteral("Quincy");
    c->lastName = QStringLiteral("Smith");
    c->suffix = QStringLiteral("Jr.");
    c->nickName = QStringLiteral("\"Jack\"");
    c->company = QStringLiteral("Smith, Jones & Partners");
    c->department = QStringLiteral("R&D; Devices");
    c->jobTitle = QStringLiteral("Chief \"Tinkerer\"");
    c->birthday = day(1980, 3, 7);
    // Two line feeds, a comma, a semicolon and single backslashes in the stored text; the doubled
    // backslashes are only C++ escapes. A reader that undoes backslash escapes must leave the path
    // as it is.
    c->notes = QStringLiteral("Met at the conference.\nPrefers e-mail, not calls;\n"
                              "Desk: C:\\Users\\jsmith\\desk");
    c->groupIds = {2, 3};
    // The last entry has the label "other" and the custom label "Boat", so both label fields are
    // filled; the first three leave the custom label empty.
    c->phones = {phone("mobile", "+1 555 0100"), phone("work", "+1 (555) 0101, ext. 22"),
                 phone("home fax", "+1 555 0102"), phone("other", "+1 555 0103", "Boat")};
    c->emails = {email("work", "john.smith@example.com"),
                 email("other", "jsmith@icloud.example", "iCloud"),
                 email("home", "john@example.org")};
    c->urls = {simple(IosContactProperty::CategoryUrl, "home page", "https://smith.example.com"),
               simple(IosContactProperty::CategoryUrl, "work",
                      "https://example.com/team?id=7&lang=en")};
    c->relatedNames = {simple(IosContactProperty::CategoryRelatedName, "spouse", "Mary Smith"),
                       simple(IosContactProperty::CategoryRelatedName, "assistant",
                              "Pat O'Neil")};
    // The street of the first address spans two lines, and that of the second holds both a comma
    // and quotes.
    c->addresses = {address("work", "1 Main St\nSuite 200", "Springfield", "IL", "62701", "USA"),
                    address("other", "Lake Road 5, \"Blue House\"", "Duluth", "MN", "55802",
                            "USA", "Cottage")};
    c->dates = {date("anniversary", day(2005, 6, 18)),
                date("other", day(2001, 2, 3), "First met")};
    c->ims = {im("work", "skype", "john.smith.acme"), im("home", "aim", "jqs1980")};
    return c;
}

// Leaves prefix, middle name, suffix, nickname, department, notes, addresses, dates and web
// addresses unset, so their cells must stay empty even when the contact before this one filled
// them.
inline IosContact *ann()
{
    auto c = new IosContact();
    c->id = 2;
    c->firstName = QStringLiteral("Ann");
    c->lastName = QStringLiteral("Lee");
    c->company = QStringLiteral("Lee Design");
    c->jobTitle = QStringLiteral("Owner");
    c->birthday = day(1988, 11, 30);
    c->groupIds = {1, 3};
    c->phones = {phone("iPhone", "+15550100"), phone("home", "+1 555 0110")};
    c->emails = {email("home", "ann.lee@example.net")};
    c->relatedNames = {simple(IosContactProperty::CategoryRelatedName, "mother", "Grace Lee")};
    c->ims = {im("home", "facebook", "ann.lee.design")};
    return c;
}

// Each call makes three new contacts for the caller to delete. The order is fixed: john at index
// 0, ann at 1 and the blank one at 2, which matters to a test that inserts by position.
inline QList<const IosContact *> all()
{
    return {john(), ann(), new IosContact()};
}

// Two names for group 3: a writer shows the one that sorts first.
inline QMap<QString, qint64> groups()
{
    // QMap orders its keys, so "Amis" comes before "Friends" whatever the order here, and it is
    // the name to expect for group 3.
    return {{QStringLiteral("Family"), 1}, {QStringLiteral("Work"), 2},
            {QStringLiteral("Friends"), 3}, {QStringLiteral("Amis"), 3}};
}

} // namespace samplecontacts
