/*
 * Writes the parts of vCard lines into a VCardLines buffer: a line start, then a value, then LF.
 * The value writers receive the calling form's escape function and apply it to each field, while
 * the separators between fields go in as they are, so an escape that covers semicolons keeps a
 * field's own semicolon distinct from a separator. Dates skip the escape, as they hold only digits
 * and hyphens.
 */
#include "vcardsyntax.h"

#include "contacts/contactnames.h"

#include <QLocale>

namespace {

// Fills a fixed width from the right, so 7 in two digits becomes 07, and moves out past it for the
// next piece. A number too large for the width would lose its leading digits, so writeVcardDate
// passes only years from 1 to 9999.
void writeDigits(char *&out, int number, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + number % 10);
        number /= 10;
    }
    out += digits;
}

} // namespace

QString vcardEscape(const QString &text)
{
    return VCardLines::escape<Dialects::vcardText>(text);
}

void writeVcardEscaped(VCardLines &lines, QStringView text)
{
    lines.escaped<Dialects::vcardText>(text);
}

void writeGmailEscaped(VCardLines &lines, QStringView text)
{
    lines.escaped<Dialects::vcardSeparators>(text);
}

QString escapeLineBreaks(const QString &text)
{
    return VCardLines::escape<Dialects::vcardLineBreaks>(text);
}

void writeRaw(VCardLines &lines, QStringView text)
{
    lines.escaped<Dialects::vcardLineBreaks>(text);
}

void startLine(VCardLines &lines, const QString &name, QLatin1String parameters)
{
    lines << name;
    if (!parameters.isEmpty())
        lines << ';' << parameters;
    lines << ':';
}

QString escapedLine(const QString &name, const QString &text, VCardEscape escape,
                    QLatin1String parameters)
{
    VCardLines lines;
    startLine(lines, name, parameters);
    escape(lines, text);
    lines << '\n';
    return lines.take();
}

void writeFormattedNameValue(VCardLines &lines, const IosContact &contact, VCardEscape escape)
{
    escape(lines, ContactNames::shownName(contact, true));
}

void writeStructuredNameValue(VCardLines &lines, const IosContact &contact, VCardEscape escape)
{
    escape(lines, contact.lastName);
    lines << ';';
    escape(lines, contact.firstName);
    lines << ';';
    escape(lines, contact.middleName);
    lines << ';';
    escape(lines, contact.prefix);
    lines << ';';
    escape(lines, contact.suffix);
}

void writeAddressValue(VCardLines &lines, const IosContactAddress &address, VCardEscape escape)
{
    lines << QLatin1String(";;");
    escape(lines, address.street);
    lines << ';';
    escape(lines, address.city);
    lines << ';';
    escape(lines, address.state);
    lines << ';';
    escape(lines, address.postalCode);
    lines << ';';
    escape(lines, address.country);
}

void writeVcardDate(VCardLines &lines, const QDateTime &dateTime, VCardDateForm form)
{
    // Nothing is written here for an invalid date, so a caller that has already started a line
    // would be left with an empty value; writeIsoBirthday therefore tests validity first.
    if (!dateTime.isValid())
        return;
    const QDate date = dateTime.date();
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    const bool hyphens = form == VCardDateForm::Hyphens;
    if (year < 1 || year > 9999) {
        // Years of other lengths are spelled as the C locale spells them.
        lines << QLocale::c().toString(date, hyphens ? QStringLiteral("yyyy-MM-dd")
                                                     : QStringLiteral("yyyyMMdd"));
        return;
    }
    // Ten characters are exactly the longest form, 2024-03-07. There is no terminator, so the
    // length is passed along as out - text.
    char text[10];
    char *out = text;
    writeDigits(out, year, 4);
    if (hyphens)
        *out++ = '-';
    writeDigits(out, month, 2);
    if (hyphens)
        *out++ = '-';
    writeDigits(out, day, 2);
    lines << QLatin1String(text, int(out - text));
}

QString writeIsoBirthday(const QString &name, VCardCard &card)
{
    if (!card.contact.birthday.isValid())
        return QString();
    VCardLines lines;
    startLine(lines, name);
    writeVcardDate(lines, card.contact.birthday, VCardDateForm::Hyphens);
    lines << '\n';
    return lines.take();
}
