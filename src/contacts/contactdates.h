#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the contact readers take them from text. The fixed digit forms the writers produce
// are read directly; a text of any other shape gives a null date, for Qt's own parser to try.
// Making a local date-time asks the system's time zone each time, so the start of each day is
// made once per import.
namespace ContactDates {

enum Form {
    YearMonthDay,     // yyyy-MM-dd
    MonthDayYear,     // MM/dd/yyyy
    DayMonthYear,     // dd/MM/yyyy
    CompactYearMonthDay // yyyyMMdd
};

// The date of a text in exactly that form (every field its full width), else a null date.
QDate fromDigits(const QString &text, Form form);

// date.startOfDay() (local time), remembered for the rest of the import; invalid for an
// invalid date.
QDateTime startOfDay(const QDate &date);

// Forgets the remembered days; an import calls it when it starts and when it ends.
void forgetDays();

} // namespace ContactDates
