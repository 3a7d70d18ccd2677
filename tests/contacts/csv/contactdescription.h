/*
 * Renders a contact as a flat string: each filled member is added to a list as name=value, and the
 * list is joined with "; ". Members that are lists of labelled entries add one part per entry,
 * with the labels placed before the values. The overload for a list of contacts calls the single
 * one for each element. Nothing is escaped, so the result suits comparison and cannot be split
 * back reliably.
 */
#pragma once

// Contacts as one line of text each, so a test can compare what a reader recovered with the
// members it expects: only the members that are set, in a fixed order.

#include "host/ioscontact.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace contactdescription {

// The time of day is dropped, so dates that differ only in their time compare as equal.
inline QString day(const QDateTime &value)
{
    return value.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// With `only`, just the members of that name ("phone", "notes" ...).
inline QString describe(const IosContact &contact, const QString &only = QString())
{
    QStringList parts;
    auto text = [&parts, &only](const char *name, const QString &value) {
        if (!value.isEmpty() && (only.isEmpty() || only == QLatin1String(name)))
            parts << QString::fromLatin1(name) + QLatin1Char('=') + value;
    };
    // Empty fields keep their place between the bars, so a mobile phone without a custom label
    // reads "phone=mobile||+1 555 0100". The bars also keep the joined text from being empty, so
    // an entry with no content at all still shows up in a comparison.
    auto join = [](const IosContactProperty &property, const QStringList &values) {
        return (QStringList{property.label, property.customLabel} + values).join(QLatin1Char('|'));
    };
    text("prefix", contact.prefix);
    text("firstName", contact.firstName);
    text("firstNameYomi", contact.firstNameYomi);
    text("middleName", contact.middleName);
    text("lastName", contact.lastName);
    text("lastNameYomi", contact.lastNameYomi);
    text("suffix", contact.suffix);
    text("nickName", contact.nickName);
    text("company", contact.company);
    text("department", contact.department);
    text("jobTitle", contact.jobTitle);
    if (contact.birthday.isValid())
        text("birthday", day(contact.birthday));
    text("notes", contact.notes);
    for (const IosContactSimpleProperty *phone : contact.phones)
        text("phone", join(*phone, {phone->value}));
    for (const IosContactSimpleProperty *email : contact.emails)
        text("email", join(*email, {email->value}));
    for (const IosContactAddress *a : contact.addresses)
        text("address", join(*a, {a->street, a->city, a->state, a->postalCode, a->country}));
    for (const IosContactDate *date : contact.dates)
        text("date", join(*date, {day(date->date)}));
    for (const IosContactIM *im : contact.ims)
        text("im", join(*im, {im->service, im->userName}));
    for (const IosContactSimpleProperty *url : contact.urls)
        text("url", join(*url, {url->value}));
    for (const IosContactSimpleProperty *related : contact.relatedNames)
        text("related", join(*related, {related->value}));
    // Sorted by number, so that the order in which the ids are stored cannot make equal contacts
    // differ: 3 and 2 read "groups=2,3".
    QList<qint64> groups = contact.groupIds.values();
    std::sort(groups.begin(), groups.end());
    QStringList groupNames;
    for (qint64 id : groups)
        groupNames << QString::number(id);
    text("groups", groupNames.join(QLatin1Char(',')));
    return parts.join(QStringLiteral("; "));
}

inline QStringList describe(const QList<IosContact *> &contacts)
{
    QStringList lines;
    for (const IosContact *contact : contacts)
        lines << describe(*contact);
    return lines;
}

} // namespace contactdescription
