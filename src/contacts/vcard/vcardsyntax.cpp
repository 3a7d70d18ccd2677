#include "vcardsyntax.h"

#include <QLocale>

namespace {

// The units below 64 that the escapes change: LF, CR, comma and semicolon.
constexpr quint64 kSeparatorUnits = (quint64(1) << '\n') | (quint64(1) << '\r')
    | (quint64(1) << ',') | (quint64(1) << ';');

bool isSeparator(char16_t unit)
{
    return unit < 64 && ((kSeparatorUnits >> unit) & 1);
}

bool isLineBreak(char16_t unit)
{
    return unit == '\n' || unit == '\r';
}

// Copies the text piece by piece, each unit that `special` picks replaced by its escape: a
// backslash doubled (where `special` picks it), a line break (CR LF counted once) as
// backslash-n, anything else preceded by a backslash.
template <bool (*special)(char16_t)>
void appendEscapedBy(QString &lines, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (!special(unit))
            continue;
        lines.append(units + plain, int(i - plain));
        lines += QLatin1Char('\\');
        if (isLineBreak(unit)) {
            if (unit == '\r' && i + 1 < size && units[i + 1] == QLatin1Char('\n'))
                ++i;
            lines += QLatin1Char('n');
        } else {
            lines += QChar(unit);
        }
        plain = i + 1;
    }
    lines.append(units + plain, int(size - plain));
}

bool isVcardSpecial(char16_t unit)
{
    return unit == '\\' || isSeparator(unit);
}

template <bool (*special)(char16_t)>
bool holdsAny(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return special(c.unicode()); });
}

void appendDigits(char16_t *&out, int number, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char16_t('0' + number % 10);
        number /= 10;
    }
    out += digits;
}

} // namespace

QString vcardEscape(const QString &text)
{
    // Most values hold nothing to escape and pass through without a copy.
    if (!holdsAny<isVcardSpecial>(text))
        return text;
    QString escaped;
    reserveMore(escaped, escapedRoom(text));
    appendVcardEscaped(escaped, text);
    return escaped;
}

void appendVcardEscaped(QString &lines, QStringView text)
{
    appendEscapedBy<isVcardSpecial>(lines, text);
}

void appendGmailEscaped(QString &lines, QStringView text)
{
    appendEscapedBy<isSeparator>(lines, text);
}

QString escapeLineBreaks(const QString &text)
{
    if (!holdsAny<isLineBreak>(text))
        return text;
    QString escaped;
    reserveMore(escaped, escapedRoom(text));
    appendRaw(escaped, text);
    return escaped;
}

void appendRaw(QString &lines, QStringView text)
{
    appendEscapedBy<isLineBreak>(lines, text);
}

void reserveMore(QString &lines, qsizetype units)
{
    lines.reserve(int(lines.size() + units));
}

void startLine(QString &lines, const QString &name, QLatin1String parameters)
{
    lines += name;
    if (!parameters.isEmpty()) {
        lines += QLatin1Char(';');
        lines += parameters;
    }
    lines += QLatin1Char(':');
}

QString escapedLine(const QString &name, const QString &text, VCardEscape escape,
                    QLatin1String parameters)
{
    QString lines;
    reserveMore(lines, name.size() + parameters.size() + 3 + escapedRoom(text));
    startLine(lines, name, parameters);
    escape(lines, text);
    lines += QLatin1Char('\n');
    return lines;
}

void appendFormattedName(QString &lines, const IosContact &contact, VCardEscape escape)
{
    escape(lines, contact.firstName);
    lines += QLatin1Char(' ');
    escape(lines, contact.middleName);
    lines += QLatin1Char(' ');
    escape(lines, contact.lastName);
}

void appendStructuredName(QString &lines, const IosContact &contact, VCardEscape escape)
{
    escape(lines, contact.lastName);
    lines += QLatin1Char(';');
    escape(lines, contact.firstName);
    lines += QLatin1Char(';');
    escape(lines, contact.middleName);
    lines += QLatin1Char(';');
    escape(lines, contact.prefix);
    lines += QLatin1Char(';');
    escape(lines, contact.suffix);
}

void appendAddress(QString &lines, const IosContactAddress &address, VCardEscape escape)
{
    lines += QLatin1String(";;");
    escape(lines, address.street);
    lines += QLatin1Char(';');
    escape(lines, address.city);
    lines += QLatin1Char(';');
    escape(lines, address.state);
    lines += QLatin1Char(';');
    escape(lines, address.postalCode);
    lines += QLatin1Char(';');
    escape(lines, address.country);
}

void appendVcardDate(QString &lines, const QDateTime &dateTime, VCardDateForm form)
{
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
        lines += QLocale::c().toString(date, hyphens ? QStringLiteral("yyyy-MM-dd")
                                                     : QStringLiteral("yyyyMMdd"));
        return;
    }
    char16_t text[10];
    char16_t *out = text;
    appendDigits(out, year, 4);
    if (hyphens)
        *out++ = '-';
    appendDigits(out, month, 2);
    if (hyphens)
        *out++ = '-';
    appendDigits(out, day, 2);
    lines.append(reinterpret_cast<const QChar *>(text), int(out - text));
}

void appendNumber(QString &lines, qint64 number)
{
    char16_t digits[24];
    int at = int(std::size(digits));
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        digits[--at] = char16_t('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0)
        digits[--at] = '-';
    lines.append(reinterpret_cast<const QChar *>(digits + at), int(std::size(digits)) - at);
}

QString writeIsoBirthday(const QString &name, const IosContact *contact, DataExporter *)
{
    if (!contact->birthday.isValid())
        return QString();
    QString lines;
    reserveMore(lines, name.size() + 12);
    startLine(lines, name);
    appendVcardDate(lines, contact->birthday, VCardDateForm::Hyphens);
    lines += QLatin1Char('\n');
    return lines;
}
