#pragma once

#include "host/ioscontact.h"

#include <QString>

// Names the readers find whole, in a formatted name ("John Smith") or a display-name column.
namespace ContactNames {

// Sets the given and family name from a whole name when the contact has no name of its own:
// "John Q Smith" gives "John Q" and "Smith", "Smith, John" gives "John" and "Smith", one word is
// the given name. A name that is only the company's is not a person's name.
void fillFromWholeName(IosContact &contact, const QString &wholeName);

// The name a card is shown by: the parts given joined by single spaces, empty ones left out;
// a card without any of them (a company's) is shown by its organisation, as the phone does.
QString shownName(const IosContact &contact, bool withMiddleName);

} // namespace ContactNames
