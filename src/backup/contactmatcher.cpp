/*
 * Keeps two hashes from reduced addresses to contact names, one for e-mail addresses and one for
 * phone numbers. Adding and looking up reduce an address by the same steps, so a change to one
 * must be made in the other or lookups will miss. Phone numbers are first narrowed to those with
 * the same last digits, then compared in full.
 */
#include "contactmatcher.h"

#include "host/ioscontact.h"

#include <QStringList>

namespace {

// Numbers are grouped by their last digits, so a lookup compares a handful of candidates.
constexpr int kBucketDigits = 5;
// Below this length no country code is considered, and a leading 0 is dropped only from numbers
// longer than this.
constexpr int kShortNumber = 5;

} // namespace

QString ContactMatcher::displayName(const IosContact &contact)
{
    QStringList parts;
    for (const QString *part : {&contact.firstName, &contact.middleName, &contact.lastName}) {
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    if (!contact.nickName.trimmed().isEmpty())
        return contact.nickName.trimmed();
    return contact.company.trimmed();
}

bool ContactMatcher::isEmailAddress(const QString &address)
{
    return address.contains(QLatin1Char('@'));
}

QString ContactMatcher::phoneDigits(const QString &number, bool *international)
{
    QString digits;
    digits.reserve(number.size());
    bool plus = false;
    for (const QChar c : number) {
        // isDigit also accepts digits of other scripts; the limit of 128 keeps the ASCII ones.
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (c == QLatin1Char('+') && digits.isEmpty())
            plus = true;
    }
    // "0044 20" and "+44 20" both end as 4420 with the international flag set.
    const bool doubleZero = !plus && digits.startsWith(QLatin1String("00"));
    if (doubleZero)
        digits.remove(0, 2);
    if (international)
        *international = plus || doubleZero;
    return digits;
}

bool ContactMatcher::sameDigits(const QString &a, bool aInternational, const QString &b,
                                bool bInternational)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // Two different numbers written in the same form are different numbers; the suffix test needs
    // exactly one international side.
    if (a.size() < kShortNumber || b.size() < kShortNumber || aInternational == bInternational)
        return false;
    const QString &full = aInternational ? a : b;
    QString national = aInternational ? b : a;
    if (national.startsWith(QLatin1Char('0')))
        national.remove(0, 1);
    const int extra = full.size() - national.size();
    // For 4915112345 and national 015112345, the trunk 0 goes, leaving 15112345: 10 - 8 = 2 extra
    // digits and a matching end, so they are the same.
    return extra >= 1 && extra <= 3 && national.size() >= kShortNumber && full.endsWith(national);
}

bool ContactMatcher::samePhone(const QString &a, const QString &b)
{
    bool aInternational = false;
    bool bInternational = false;
    const QString aDigits = phoneDigits(a, &aInternational);
    const QString bDigits = phoneDigits(b, &bInternational);
    return sameDigits(aDigits, aInternational, bDigits, bInternational);
}

QString ContactMatcher::bucket(const QString &digits)
{
    // Numbers shorter than the bucket length are their own key. A suffix match needs at least five
    // national digits, so both forms always share a bucket.
    return digits.right(kBucketDigits);
}

void ContactMatcher::add(const IosContact &contact)
{
    const QString name = displayName(contact);
    // A nameless contact is left out, since an empty name would look like "not found" and could
    // hide a later contact with the same number.
    if (name.isEmpty())
        return;
    for (const IosContactSimpleProperty *phone : contact.phones)
        addAddress(phone->value, name);
    for (const IosContactSimpleProperty *email : contact.emails)
        addAddress(email->value, name);
}

void ContactMatcher::addAddress(const QString &address, const QString &name)
{
    if (isEmailAddress(address)) {
        const QString key = address.trimmed().toCaseFolded();
        // The first name stays; for phones the same rule comes from appending here and taking the
        // first match in nameFor.
        if (!m_emails.contains(key))
            m_emails.insert(key, name);
        return;
    }
    bool international = false;
    QString digits = phoneDigits(address, &international);
    if (digits.isEmpty())
        return;
    // A national number is filed under the digits it shares with its international form.
    if (!international && digits.startsWith(QLatin1Char('0')) && digits.size() > kShortNumber)
        digits.remove(0, 1);
    m_phones[bucket(digits)].append(Phone{digits, international, name});
}

QString ContactMatcher::nameFor(const QString &address) const
{
    if (isEmailAddress(address))
        return m_emails.value(address.trimmed().toCaseFolded());
    bool international = false;
    QString digits = phoneDigits(address, &international);
    // With the 0 dropped on both sides, 015112345 and 15112345 compare as equal digits.
    if (!international && digits.startsWith(QLatin1Char('0')) && digits.size() > kShortNumber)
        digits.remove(0, 1);
    // An address without digits gives an empty key, which addAddress never files, so the result is
    // an empty name.
    const auto found = m_phones.constFind(bucket(digits));
    if (found == m_phones.constEnd())
        return QString();
    for (const Phone &phone : found.value()) {
        if (sameDigits(phone.digits, phone.international, digits, international))
            return phone.name;
    }
    return QString();
}
