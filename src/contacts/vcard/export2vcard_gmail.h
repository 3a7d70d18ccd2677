#pragma once

#include "vcardexporter.h"

// Contacts as vCard 3.0 in the form Gmail's contact import reads: upper-case TYPE words, labels
// without a TYPE in Apple-style "item" groups, phonetic names, IM accounts as X- properties.
class Export2VCARD_GMail : public VCardExporter
{
public:
    Export2VCARD_GMail(const QList<const IosContact *> &contacts,
                       const QMap<QString, qint64> &groupIds);

    static const VCardPropertyWriter gmailPropertyTable[];
};

// Line breaks as backslash-n, semicolons and commas escaped; backslashes stay single.
QString gmailEscape(const QString &text);
// The standard TYPE of a label (for "X-", of an IM service), or "" when it has none.
QString gmailTypeFor(const QString &propertyName, const QString &label);
// The X-ABLabel text of a grouped label.
QString gmailCustomLabelFor(const QString &propertyName, const QString &label);
// The IM service an X-<TYPE> property names ("GTALK" gives "googletalk"), or "".
QString gmailServiceFor(const QString &type);
// The plain label of an X-ABLabel text: "_$!<Mother>!$_" gives "mother", "_$!<HomePage>!$_"
// "home page"; any other text is returned unchanged.
QString gmailLabelFromCustom(const QString &text);
