#include "vcardsyntax.h"

#include <QLocale>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QString vcardEscape(const QString &text)
{
    // Most values hold nothing to escape; one look spares the copies of four replacements.
    bool plain = true;
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        if (unit == '\\' || unit == ';' || unit == ',' || unit == '\n' || unit == '\r') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char(';'), QLatin1String("\\;"));
    escaped.replace(QLatin1Char(','), QLatin1String("\\,"));
    return escapeLineBreaks(escaped);
}

QString escapeLineBreaks(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString escaped = text;
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return escaped;
}

QString contentLine(const QString &name, const QString &value, const QString &parameters)
{
    QString line;
    line.reserve(name.size() + parameters.size() + value.size() + 3);
    line += name;
    if (!parameters.isEmpty()) {
        line += QLatin1Char(';');
        line += parameters;
    }
    line += QLatin1Char(':');
    line += value;
    line = escapeLineBreaks(line);
    line += QLatin1Char('\n');
    return line;
}

QString formattedNameValue(const IosContact &contact, VCardEscape escape)
{
    return escape(contact.firstName) + QLatin1Char(' ') + escape(contact.middleName)
        + QLatin1Char(' ') + escape(contact.lastName);
}

QString structuredNameValue(const IosContact &contact, VCardEscape escape)
{
    return QStringList{escape(contact.lastName), escape(contact.firstName),
                       escape(contact.middleName), escape(contact.prefix),
                       escape(contact.suffix)}
        .join(QLatin1Char(';'));
}

QString addressValue(const IosContactAddress &address, VCardEscape escape)
{
    return QStringList{QString(), QString(), escape(address.street), escape(address.city),
                       escape(address.state), escape(address.postalCode),
                       escape(address.country)}
        .join(QLatin1Char(';'));
}

QString vcardDate(const QDateTime &dateTime, const QString &format)
{
    return dateTime.isValid() ? QLocale::c().toString(dateTime.date(), format) : QString();
}

QString writeIsoBirthday(const QString &name, const IosContact *contact, DataExporter *)
{
    return contact->birthday.isValid() ? contentLine(name, vcardDate(contact->birthday, kDateFormat))
                                       : QString();
}
