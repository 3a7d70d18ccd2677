#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the contact readers take them from text. The fixed digit forms the writers produce
// are read directly; a text of any other shape gives a null date, for Qt's own parser to try.
// Making a local date-time asks the system's time zone each time, so the local midnights of one
// import are made once per day.
namespace ContactDates {

enum Form {
    YearMonthDay,     // yyyy-MM-dd
    MonthDayYear,     // MM/dd/yyyy
    DayMonthYear,     // dd/MM/yyyy
    CompactYearMonthDay // yyyyMMdd
};

// The date of a text in exactly that form (every field its full width), else a null date.
QDate fromDigits(const QString &text, Form form);

// QDateTime(date, QTime(0, 0)) in local time, remembered for the rest of the import.
QDateTime localMidnight(const QDate &date);

// Forgets the remembered midnights; an import calls it when it starts and when it ends.
void forgetMidnights();

} // namespace ContactDates
