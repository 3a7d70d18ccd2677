/*
 * Splits a whole name at its first comma, else at its last blank, and only when first, middle and
 * last name are all empty.
 */
#include "contactnames.h"

void ContactNames::fillFromWholeName(IosContact &contact, const QString &wholeName)
{
    // Runs of blanks become one, so the split leaves none at the edges.
    const QString name = wholeName.simplified();
    if (name.isEmpty() || name == contact.company.simplified() || !contact.firstName.isEmpty()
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
