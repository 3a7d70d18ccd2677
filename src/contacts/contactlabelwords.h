#pragma once

#include "host/ioscontactproperty.h"

#include <QString>
#include <QStringList>

// The record's label for the words other programs give an entry: vCard TYPE words ("HOME",
// "FAX", "cell"), CSV type cells ("Home Fax", "* Mobile") and header words ("Business").
class ContactLabelWords
{
public:
    // Labels the property from all its words together, case ignored: words that only say what
    // the entry is (INTERNET, VOICE, PREF) are passed over, home + fax gives "home fax", and only
    // a word with no meaning becomes the custom label. No word at all gives "other".
    static void apply(IosContactProperty &property, const QStringList &words);
    // The standard word of the kind the words stand for, or empty when they name none.
    static QString standardLabel(IosContactProperty::ContactPropertyCategory category,
                                 const QStringList &words);
};
