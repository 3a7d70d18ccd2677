#pragma once

#include "vcardexporter.h"

// Contacts as generic vCard 3.0.
class Export2VCARD : public VCardExporter
{
public:
    Export2VCARD(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groupIds);

    static const VCardPropertyWriter vcardPropertyTable[];
};

// The TYPE word of a label: the few words with a vCard meaning, else the label escaped.
QString vcardTypeFor(const QString &propertyName, const QString &label);
// The label of a TYPE word that vcardTypeFor gives for it; null for any other word.
QString vcardLabelOfTypeWord(const QString &propertyName, const QString &word);
