#include "contactdates.h"

#include <vector>

namespace {

// The days met so far, by Julian day: open addressing in one block, as the import asks for a
// day once per date it reads.
class DayTable
{
public:
    const QDateTime *find(qint64 day) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slot(day);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &candidate = m_slots[i];
            if (!candidate.used)
                return nullptr;
            if (candidate.day == day)
                return &candidate.start;
        }
    }

    void insert(qint64 day, const QDateTime &start)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        for (size_t i = slot(day);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot &candidate = m_slots[i];
            if (!candidate.used) {
                candidate = {day, start, true};
                ++m_count;
                return;
            }
            if (candidate.day == day) {
                candidate.start = start;
                return;
            }
        }
    }

    void clear()
    {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
    }

private:
    struct Slot {
        qint64 day = 0;
        QDateTime start;
        bool used = false;
    };

    size_t slot(qint64 day) const
    {
        return size_t((quint64(day) * 0x9E3779B97F4A7C15ull) >> 40) & (m_slots.size() - 1);
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(qMax<size_t>(1024, old.size() * 2));
        m_count = 0;
        for (const Slot &entry : old) {
            if (entry.used)
                insert(entry.day, entry.start);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

thread_local DayTable t_days;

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
    if (const QDateTime *known = t_days.find(date.toJulianDay()))
        return *known;
    const QDateTime start = date.startOfDay();
    t_days.insert(date.toJulianDay(), start);
    return start;
}

void forgetDays()
{
    t_days.clear();
}

} // namespace ContactDates
