#include "contactdates.h"

#include <QHash>

namespace {

// The days met so far, by Julian day; an import asks for a day once per date it reads.
thread_local QHash<qint64, QDateTime> t_days;

// The number spelled by count ASCII digits at text, or -1.
int digits(const QChar *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const ushort unit = text[i].unicode();
        if (unit < '0' || unit > '9')
            return -1;
        value = value * 10 + (unit - '0');
    }
    return value;
}

QDate checked(int year, int month, int day)
{
    // Qt's parser has no year 0 and no negative fields in these forms.
    if (year <= 0 || month <= 0 || day <= 0)
        return QDate();
    return QDate(year, month, day);
}

// MM/dd/yyyy or dd/MM/yyyy at units, ten characters.
QDate slashed(const QChar *units, ContactDates::Form form)
{
    if (units[2] != QLatin1Char('/') || units[5] != QLatin1Char('/'))
        return QDate();
    const int first = digits(units, 2);
    const int second = digits(units + 3, 2);
    const int year = digits(units + 6, 4);
    return form == ContactDates::MonthDayYear ? checked(year, first, second)
                                              : checked(year, second, first);
}

} // namespace

namespace ContactDates {

QDate fromDigits(const QString &text, Form form)
{
    const QChar *units = text.constData();
    switch (form) {
    case YearMonthDay:
        if (text.size() != 10 || units[4] != QLatin1Char('-') || units[7] != QLatin1Char('-'))
            return QDate();
        return checked(digits(units, 4), digits(units + 5, 2), digits(units + 8, 2));
    case MonthDayYear:
    case DayMonthYear:
        if (text.size() != 10)
            return QDate();
        return slashed(units, form);
    case CompactYearMonthDay:
        if (text.size() != 8)
            return QDate();
        return checked(digits(units, 4), digits(units + 4, 2), digits(units + 6, 2));
    }
    return QDate();
}

QDateTime startOfDay(const QDate &date)
{
    if (!date.isValid())
        return QDateTime();
    const qint64 day = date.toJulianDay();
    const auto known = t_days.constFind(day);
    if (known != t_days.constEnd())
        return known.value();
    const QDateTime start = date.startOfDay();
    t_days.insert(day, start);
    return start;
}

void forgetDays()
{
    // Swapped out, not cleared: the table's room goes with it.
    QHash<qint64, QDateTime>().swap(t_days);
}

} // namespace ContactDates
