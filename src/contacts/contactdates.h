#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>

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

// While it lives, the starts of the days that the texts handed to it spell as whole MM/dd/yyyy
// cells are made on a second thread, and startOfDay() on the thread that made it takes them
// from there. Where the zone comes from the system's zone file, every local date-time made
// checks that file twice, which for a file of contacts born on many days is most of its reading.
class DayLookahead
{
public:
    DayLookahead();
    ~DayLookahead();
    DayLookahead(const DayLookahead &) = delete;
    DayLookahead &operator=(const DayLookahead &) = delete;

    // A text the import reads later, in the order given.
    void look(const QString &text);
    // The import starts to read the next text handed over (the first at the first call).
    void reading();

    struct State; // shared by the two threads

private:
    std::unique_ptr<State> m_state;
};

} // namespace ContactDates
