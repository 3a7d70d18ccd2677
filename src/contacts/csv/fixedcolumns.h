#pragma once

// Column writers and entry picks shared by the AOL, Hotmail and Outlook layouts. Their cells are
// returned bare: the fixed-layout row encloses each one as a single CSV field.

#include "contactcsvwriter.h"

#include <QVector>

namespace fixedcolumns {

// Entry k of a list, counting from 1; null when the list is shorter.
template <class Property>
const Property *entryAt(const QVector<Property *> &list, int k)
{
    return k >= 1 && k <= list.size() ? list.at(k - 1) : nullptr;
}

// The n-th entry whose standard label is exactly `label` (the user's own label plays no part).
template <class Property>
const Property *labelled(const QVector<Property *> &list, const QLatin1String &label, int n = 1)
{
    for (const Property *property : list) {
        // The length first: most labels differ in it, and that test needs no call.
        if (property->label.size() == label.size() && property->label == label && --n == 0)
            return property;
    }
    return nullptr;
}

inline QString valueOf(const IosContactSimpleProperty *property)
{
    return property ? property->value : QString();
}

// Rule Q: the text as it is, line feeds kept inside the field.
template <QString IosContact::*member>
QString text(const QString &, const IosContact *contact, DataExporter *)
{
    return contact->*member;
}

// Rule E: the text on one line, each line feed written as the two characters \n.
template <QString IosContact::*member>
QString oneLineText(const QString &, const IosContact *contact, DataExporter *)
{
    return ContactCsvWriter::escapeLineFeeds(contact->*member);
}

QString birthday(const QString &, const IosContact *contact, DataExporter *);

// The member a column shows as it is, when its writer is text<member>; null for any other writer.
// Such a cell is the member itself, so the row writes it without the call and its copy.
QString IosContact::*shownMember(ColumnWriter writer);

// A column that holds the same word in every row.
template <const char *word>
QString fixedWord(const QString &, const IosContact *, DataExporter *)
{
    // Built once and shared by every row.
    static const QString text = QLatin1String(word);
    return text;
}

} // namespace fixedcolumns
