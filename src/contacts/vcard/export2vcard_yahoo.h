#pragma once

#include "vcardexporter.h"

// Contacts as vCard 3.0 in the form of Yahoo's own contact export: CHARSET on every text
// property, bare TYPE words, the first phone and e-mail marked PREF, an empty line after a card.
class Export2VCARD_Yahoo : public VCardExporter
{
public:
    Export2VCARD_Yahoo(const QList<const IosContact *> &contacts,
                       const QMap<QString, qint64> &groupIds);

    static const VCardPropertyWriter yahooPropertyTable[];
};

// The TYPE word of a label; a label not listed takes the word of "other".
QString yahooTypeFor(const QString &propertyName, const QString &label);
