#pragma once

#include "vcardcard.h"
#include "vcardlines.h"

#include "host/ioscontact.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <iterator>

// The writing side of vCard line syntax, shared by the generic, Gmail and Yahoo forms. A row
// writer builds all its lines in one VCardLines, each piece written (and escaped) in place.

// A row of a small word table: a property, a label and the word that stands for it.
struct VCardToken {
    const char *property;
    const char *label;
    const char *word;
};

// Whether text is exactly the ASCII word; compared in place, as tables are searched per entry.
inline bool isWord(const QString &text, const char *word)
{
    const QChar *unit = text.constData();
    const QChar *const end = unit + text.size();
    for (; *word; ++word, ++unit) {
        if (unit == end || unit->unicode() != uchar(*word))
            return false;
    }
    return unit == end;
}

// The row for an exact, case-sensitive (property, label) pair, or null.
template <std::size_t N>
const VCardToken *findToken(const VCardToken (&table)[N], const QString &property,
                            const QString &label)
{
    const auto found = std::find_if(std::begin(table), std::end(table), [&](const VCardToken &row) {
        return isWord(property, row.property) && isWord(label, row.label);
    });
    return found != std::end(table) ? found : nullptr;
}

// Writes a text value with the escapes of one form.
using VCardEscape = void (*)(VCardLines &lines, QStringView text);

// Backslashes doubled, semicolons and commas preceded by a backslash, line breaks as
// backslash-n. Readers take an unescaped comma as a list separator and keep only the first item.
QString vcardEscape(const QString &text);
void writeVcardEscaped(VCardLines &lines, QStringView text);
// Line breaks as backslash-n, semicolons and commas escaped; backslashes stay single.
void writeGmailEscaped(VCardLines &lines, QStringView text);
// Every line break (LF, CR LF or a lone CR) as backslash-n: a raw one would end the property and
// the rest of the card with it. The texts a form writes unescaped are written so.
QString escapeLineBreaks(const QString &text);
void writeRaw(VCardLines &lines, QStringView text);

// "first middle last": the two spaces stay even when a part is empty.
void writeFormattedNameValue(VCardLines &lines, const IosContact &contact, VCardEscape escape);
// "last;first;middle;prefix;suffix".
void writeStructuredNameValue(VCardLines &lines, const IosContact &contact, VCardEscape escape);
// ";;street;city;state;postalCode;country": post-office box and extended address stay empty.
void writeAddressValue(VCardLines &lines, const IosContactAddress &address, VCardEscape escape);

// "NAME[;parameters]:", the start of a line; parameters are the form's own ASCII words.
void startLine(VCardLines &lines, const QString &name, QLatin1String parameters = QLatin1String());
// One "NAME[;parameters]:" + text line ended by LF, the text escaped by the form.
QString escapedLine(const QString &name, const QString &text, VCardEscape escape,
                    QLatin1String parameters = QLatin1String());

// Rows that read the same in several forms. A Form supplies escape(), the way it escapes its
// text values, and parameters(), the parameters of every text property.
template <class Form>
QString writeFormattedName(const QString &name, VCardCard &card)
{
    VCardLines lines;
    startLine(lines, name, Form::parameters());
    writeFormattedNameValue(lines, card.contact, Form::escape);
    lines << '\n';
    return lines.take();
}

template <class Form>
QString writeStructuredName(const QString &name, VCardCard &card)
{
    VCardLines lines;
    startLine(lines, name, Form::parameters());
    writeStructuredNameValue(lines, card.contact, Form::escape);
    lines << '\n';
    return lines.take();
}

// A single text member, written only when it is not empty.
template <class Form, QString IosContact::*member>
QString writeText(const QString &name, VCardCard &card)
{
    const QString &text = card.contact.*member;
    return text.isEmpty() ? QString() : escapedLine(name, text, Form::escape, Form::parameters());
}

template <class Form>
QString writeNote(const QString &name, VCardCard &card)
{
    return card.contact.notes.isEmpty()
        ? QString()
        : escapedLine(name, card.contact.notes, Form::escape, Form::parameters());
}

enum class VCardDateForm { Hyphens, Digits };
// The date of a date-time as "yyyy-MM-dd" or "yyyyMMdd", ASCII digits whatever the user's
// locale; nothing when it is invalid.
void writeVcardDate(VCardLines &lines, const QDateTime &dateTime, VCardDateForm form);

// "BDAY:yyyy-MM-dd", the same in the generic and Gmail forms.
QString writeIsoBirthday(const QString &name, VCardCard &card);
