#pragma once

// Column functions and entry picks shared by the AOL, Hotmail and Outlook layouts. Their cells
// are returned bare: the fixed-layout row encloses each one as a single CSV field.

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

// The text on one line, each line break written as the two characters \n.
template <QString IosContact::*member, class Picks>
QString oneLineText(const CsvCell<Picks> &cell)
{
    return ContactCsvWriter::escapeLineBreaks(cell.contact.*member);
}

template <class Picks>
QString birthday(const CsvCell<Picks> &cell)
{
    return ContactCsvWriter::formatDate(cell.contact.birthday);
}

// A column that holds the same word in every row.
template <const char *word, class Picks>
QString fixedWord(const CsvCell<Picks> &)
{
    // Built once and shared by every row.
    static const QString text = QLatin1String(word);
    return text;
}

} // namespace fixedcolumns
