#include "contactnames.h"

#include <QStringList>

QString ContactNames::shownName(const IosContact &contact, bool withMiddleName)
{
    QStringList parts;
    for (const QString *part : {&contact.firstName, withMiddleName ? &contact.middleName : nullptr, &contact.lastName}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.isEmpty() ? contact.company : parts.join(QLatin1Char(' '));
}

void ContactNames::fillFromWholeName(IosContact &contact, const QString &wholeName)
{
    const QString name = wholeName.simplified();
    // A card shown by its organisation names no person; the Gmail form follows the company in its
    // organisation value with the department.
    const QString company = contact.company.simplified();
    if (name.isEmpty() || name == company || company.startsWith(name + QLatin1Char(' ')) || !contact.firstName.isEmpty()
        || !contact.lastName.isEmpty() || !contact.middleName.isEmpty())
        return;
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma > 0) {
        contact.lastName = name.left(comma).trimmed();
        contact.firstName = name.mid(comma + 1).trimmed();
        return;
    }
    const int blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) {
        contact.firstName = name;
        return;
    }
    contact.firstName = name.left(blank);
    contact.lastName = name.mid(blank + 1);
}
