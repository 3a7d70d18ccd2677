#pragma once

#include "frame/host/ioscontact.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <iterator>

class DataExporter;

// The writing side of vCard line syntax, shared by the generic, Gmail and Yahoo forms.

// A row of a small word table: a property, a label and the word that stands for it.
struct VCardToken {
    const char *property;
    const char *label;
    const char *word;
};

// The row for an exact, case-sensitive (property, label) pair, or null.
template <std::size_t N>
const VCardToken *findToken(const VCardToken (&table)[N], const QString &property,
                            const QString &label)
{
    const auto found = std::find_if(std::begin(table), std::end(table), [&](const VCardToken &row) {
        return property == QLatin1String(row.property) && label == QLatin1String(row.label);
    });
    return found != std::end(table) ? found : nullptr;
}

using VCardEscape = QString (*)(const QString &text);

// Backslashes doubled, semicolons and commas preceded by a backslash, line breaks as
// backslash-n. Readers take an unescaped comma as a list separator and keep only the first item.
QString vcardEscape(const QString &text);
// Every line break (LF, CR LF or a lone CR) as backslash-n: a raw one would end the property and
// the rest of the card with it.
QString escapeLineBreaks(const QString &text);

// "NAME[;parameters]:value" ended by a single LF; a line break inside becomes backslash-n even
// in the texts a form writes unescaped, so the property stays on its one line.
QString contentLine(const QString &name, const QString &value,
                    const QString &parameters = QString());

// "first middle last": the two spaces stay even when a part is empty.
QString formattedNameValue(const IosContact &contact, VCardEscape escape);
// "last;first;middle;prefix;suffix".
QString structuredNameValue(const IosContact &contact, VCardEscape escape);
// ";;street;city;state;postalCode;country": post-office box and extended address stay empty.
QString addressValue(const IosContactAddress &address, VCardEscape escape);

// Rows that read the same in several forms. A Form supplies escape() for its text values and
// parameters() for every text property.
template <class Form>
QString writeFormattedName(const QString &name, const IosContact *contact, DataExporter *)
{
    return contentLine(name, formattedNameValue(*contact, Form::escape), Form::parameters());
}

template <class Form>
QString writeStructuredName(const QString &name, const IosContact *contact, DataExporter *)
{
    return contentLine(name, structuredNameValue(*contact, Form::escape), Form::parameters());
}

// A single text member, written only when it is not empty.
template <class Form, QString IosContact::*member>
QString writeText(const QString &name, const IosContact *contact, DataExporter *)
{
    const QString &text = contact->*member;
    return text.isEmpty() ? QString() : contentLine(name, Form::escape(text), Form::parameters());
}

template <class Form>
QString writeNote(const QString &name, const IosContact *contact, DataExporter *)
{
    return contact->notes.isEmpty()
        ? QString()
        : contentLine(name, Form::escape(contact->notes), Form::parameters());
}

// A date in the given pattern with ASCII digits whatever the user's locale; empty when invalid.
QString vcardDate(const QDateTime &dateTime, const QString &format);

// "BDAY:yyyy-MM-dd", the same in the generic and Gmail forms.
QString writeIsoBirthday(const QString &name, const IosContact *contact, DataExporter *);
