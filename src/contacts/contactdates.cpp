#include "contactdates.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ContactDates {

struct DayLookahead::State {
    std::mutex mutex;
    std::condition_variable wake;     // a text or the stop for the second thread
    std::condition_variable progress; // a day or a whole text done, for a waiting reader
    // Guarded by mutex:
    QStringList texts;                // handed over, not yet taken
    QHash<qint64, QDateTime> days;
    int handed = 0;                   // texts handed over
    int done = 0;                     // texts looked through
    int reading = 0;                  // texts the import has started to read
    bool waiting = false;             // the import waits for progress
    int impatient = -1;               // the text during which a wait ran out
    std::atomic<bool> stop{false};
    std::thread worker;
};

} // namespace ContactDates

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
thread_local ContactDates::DayLookahead::State *t_lookahead = nullptr;

// About a hundred local date-times made by a second thread that runs.
constexpr std::chrono::microseconds kPatience(250);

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

bool endsCell(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('"');
}

void lookAhead(ContactDates::DayLookahead::State &state)
{
    QSet<qint64> made;
    for (;;) {
        QString text;
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.wake.wait(lock, [&state] { return state.stop || !state.texts.isEmpty(); });
            if (state.stop)
                return;
            text = state.texts.takeFirst();
        }
        const QChar *units = text.constData();
        const int size = text.size();
        for (int i = 0; i + 10 <= size && !state.stop; ++i) {
            if (units[i + 2] != QLatin1Char('/') || (i > 0 && !endsCell(units[i - 1]))
                || (i + 10 < size && !endsCell(units[i + 10])))
                continue;
            const QDate date = slashed(units + i, ContactDates::MonthDayYear);
            if (!date.isValid() || made.contains(date.toJulianDay()))
                continue;
            made.insert(date.toJulianDay());
            const QDateTime start = date.startOfDay();
            std::lock_guard<std::mutex> lock(state.mutex);
            state.days.insert(date.toJulianDay(), start);
            if (state.waiting)
                state.progress.notify_one();
        }
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.done;
        if (state.waiting)
            state.progress.notify_one();
    }
}

// The day's start from the second thread: when it has not made it yet but may still, as it has
// not finished the text being read, the reader waits; two threads making local date-times at
// once only take turns at the time-zone lock.
bool madeAhead(ContactDates::DayLookahead::State &state, qint64 day, QDateTime &start)
{
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;) {
        const auto ahead = state.days.constFind(day);
        if (ahead != state.days.constEnd()) {
            start = ahead.value();
            return true;
        }
        if (!state.worker.joinable() || state.done >= state.reading
            || state.impatient == state.reading)
            return false;
        // A second thread kept from running (a busy machine) is not waited for long: the reader
        // makes the days of the rest of this text itself.
        state.waiting = true;
        const bool late = state.progress.wait_for(lock, kPatience) == std::cv_status::timeout;
        state.waiting = false;
        if (late)
            state.impatient = state.reading;
    }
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
    QDateTime start;
    bool made = false;
    if (t_lookahead)
        made = madeAhead(*t_lookahead, date.toJulianDay(), start);
    if (!made)
        start = date.startOfDay();
    t_days.insert(date.toJulianDay(), start);
    return start;
}

void forgetDays()
{
    t_days.clear();
}

DayLookahead::DayLookahead()
    : m_state(new State)
{
    t_lookahead = m_state.get();
}

DayLookahead::~DayLookahead()
{
    if (m_state->worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->stop = true;
        }
        m_state->wake.notify_one();
        m_state->worker.join();
    }
    t_lookahead = nullptr;
}

void DayLookahead::look(const QString &text)
{
    if (text.isEmpty())
        return;
    // The thread starts with the first text, so a file read in one piece never starts one.
    if (!m_state->worker.joinable())
        m_state->worker = std::thread(lookAhead, std::ref(*m_state));
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->texts.append(text);
        ++m_state->handed;
    }
    m_state->wake.notify_one();
}

void DayLookahead::reading()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->reading = qMin(m_state->reading + 1, m_state->handed);
}

} // namespace ContactDates
