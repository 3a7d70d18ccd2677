/*
 * Times KContacts exporting and parsing vCards, as a yardstick for the same jobs done elsewhere.
 * With PDEXPORT_HAVE_KCONTACTS defined, contacts are first turned into Addressee objects and
 * measure() then runs the library work together with its file access. Without the macro the same
 * three functions still exist and hand back a result carrying only a note, so callers need no
 * conditional code.
 */
#include "benchkcontacts.h"

#include <QFile>

#ifdef PDEXPORT_HAVE_KCONTACTS
#include <KContacts/Addressee>
#include <KContacts/Email>
#include <KContacts/VCardConverter>
#endif

namespace benchkcontacts {

#ifdef PDEXPORT_HAVE_KCONTACTS

namespace {

KContacts::Addressee toAddressee(const IosContact &contact)
{
    KContacts::Addressee a;
    a.setPrefix(contact.prefix);
    a.setGivenName(contact.firstName);
    a.setAdditionalName(contact.middleName);
    a.setFamilyName(contact.lastName);
    a.setSuffix(contact.suffix);
    a.setNickName(contact.nickName);
    a.setOrganization(contact.company);
    a.setDepartment(contact.department);
    a.setTitle(contact.jobTitle);
    a.setFormattedName(contact.firstName + QLatin1Char(' ') + contact.lastName);
    if (contact.birthday.isValid())
        a.setBirthday(contact.birthday.date());
    a.setNote(contact.notes);
    for (const IosContactSimpleProperty *phone : contact.phones) {
        // The match is exact and case-sensitive; "home", "mobile" and "iPhone" all become Cell.
        a.insertPhoneNumber(KContacts::PhoneNumber(
            phone->value, phone->label == QLatin1String("work") ? KContacts::PhoneNumber::Work
                                                                 : KContacts::PhoneNumber::Cell));
    }
    for (const IosContactSimpleProperty *email : contact.emails)
        a.addEmail(KContacts::Email(email->value));
    for (const IosContactAddress *address : contact.addresses) {
        KContacts::Address out(KContacts::Address::Home);
        out.setStreet(address->street);
        out.setLocality(address->city);
        out.setRegion(address->state);
        out.setPostalCode(address->postalCode);
        out.setCountry(address->country);
        a.insertAddress(out);
    }
    return a;
}

} // namespace

bool available()
{
    return true;
}

BenchResult write(const QList<const IosContact *> &contacts, const QString &path)
{
    // Built before measure() starts, so neither the conversion time nor the memory already held by
    // this list counts towards the result.
    KContacts::Addressee::List list;
    list.reserve(contacts.size());
    for (const IosContact *contact : contacts)
        list.append(toAddressee(*contact));
    return measure(contacts.size(), [&]() -> qint64 {
        KContacts::VCardConverter converter;
        const QByteArray bytes = converter.exportVCards(list, KContacts::VCardConverter::v3_0);
        QFile file(path);
        // A short write counts as a failure, and measure() turns the negative return into ok =
        // false. The file closes when the lambda ends, so flushing its buffer is timed too.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return -1;
        return bytes.size();
    });
}

BenchResult read(const QString &path)
{
    // The number of cards is known only after parsing, so measure() is given 0 and the count is
    // filled in afterwards.
    qint64 cards = 0;
    BenchResult result = measure(0, [&]() -> qint64 {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = file.readAll();
        KContacts::VCardConverter converter;
        cards = converter.parseVCards(bytes).size();
        return bytes.size();
    });
    result.items = cards;
    return result;
}

#else

bool available()
{
    return false;
}

BenchResult write(const QList<const IosContact *> &, const QString &)
{
    BenchResult result;
    result.note = QStringLiteral("KContacts not installed (libkf5contacts-dev)");
    return result;
}

BenchResult read(const QString &path)
{
    // Returns the same note; path is ignored and nothing is written.
    return write({}, path);
}

#endif

} // namespace benchkcontacts
