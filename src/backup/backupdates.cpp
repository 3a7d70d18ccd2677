#include "backupdates.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace {

// 1600-01-01 and 3000-01-01 in seconds from 2001; the address book's "no year" is 1604.
constexpr double kEarliest = -12622780800.0;
constexpr double kLatest = 31556908800.0;

} // namespace

namespace BackupDates {

QDateTime fromApple(double seconds)
{
    if (!std::isfinite(seconds) || seconds < kEarliest || seconds > kLatest)
        return QDateTime();
    const qint64 milliseconds = qint64(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(milliseconds + kUnixTo2001 * 1000, Qt::UTC);
}

QDateTime fromAppleSecondsOrNanoseconds(double value)
{
    if (value == 0)
        return QDateTime();
    // 10^11 seconds lie millennia ahead; nanoseconds pass it 100 s after 2001 began.
    return fromApple(std::fabs(value) > 1e11 ? value / 1e9 : value);
}

QDateTime fromAppleOrUnix(double seconds)
{
    return fromApple(seconds > double(kUnixTo2001) ? seconds - double(kUnixTo2001) : seconds);
}

QDateTime toLocal(const QDateTime &utc)
{
    if (!utc.isValid())
        return QDateTime();
    // Each conversion asks the C library for the zone again. A UTC day whose start and end
    // have the same offset has it throughout, so the offset is looked up once per day met;
    // a day with a change is converted exactly.
    static thread_local QHash<qint64, qint64> offsets;
    constexpr qint64 kDay = 86400;
    constexpr qint64 kChanging = qint64(1) << 40;
    const qint64 seconds = utc.toSecsSinceEpoch();
    const qint64 day = seconds >= 0 ? seconds / kDay : (seconds - kDay + 1) / kDay;
    auto found = offsets.constFind(day);
    if (found == offsets.constEnd()) {
        if (offsets.size() > 100000)
            offsets.clear();
        const int first = QDateTime::fromSecsSinceEpoch(day * kDay, Qt::UTC).toLocalTime().offsetFromUtc();
        const int last = QDateTime::fromSecsSinceEpoch(day * kDay + kDay - 1, Qt::UTC).toLocalTime().offsetFromUtc();
        found = offsets.insert(day, first == last ? first : kChanging);
    }
    if (found.value() == kChanging)
        return utc.toLocalTime();
    const QDateTime shifted = utc.addSecs(found.value());
    return QDateTime(shifted.date(), shifted.time(), Qt::LocalTime);
}

QDateTime toLocalOffset(const QDateTime &utc)
{
    if (!utc.isValid())
        return QDateTime();
    // Offsets by quarter hour of time (every zone changes on such a boundary); a phone's years
    // of messages fill some ten thousand of them.
    constexpr qint64 kQuarterHour = 15 * 60;
    static thread_local QHash<qint64, int> offsets;
    const qint64 seconds = utc.toSecsSinceEpoch();
    const qint64 bucket = seconds >= 0 ? seconds / kQuarterHour : (seconds - kQuarterHour + 1) / kQuarterHour;
    auto found = offsets.constFind(bucket);
    if (found == offsets.constEnd()) {
        if (offsets.size() > 1000000)
            offsets.clear();
        found = offsets.insert(bucket, utc.toLocalTime().offsetFromUtc());
    }
    return QDateTime::fromMSecsSinceEpoch(utc.toMSecsSinceEpoch(), Qt::OffsetFromUTC, found.value());
}

QString cellText(const QDateTime &time, bool withSeconds)
{
    if (!time.isValid())
        return QString();
    int year = 0;
    int month = 0;
    int day = 0;
    time.date().getDate(&year, &month, &day);
    if (year < 1000 || year > 9999)
        return QLocale::c().toString(time, withSeconds ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                       : QStringLiteral("yyyy-MM-dd hh:mm"));
    // Millions of cells: the digits are spelled directly rather than through a format.
    const QTime clock = time.time();
    const int parts[] = {year / 100, year % 100, month, day, clock.hour(), clock.minute(), clock.second()};
    const char separators[] = {0, '-', '-', ' ', ':', ':'};
    QString text(withSeconds ? 19 : 16, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < (withSeconds ? 7 : 6); ++i) {
        if (i > 1)
            *out++ = QLatin1Char(separators[i - 1]);
        *out++ = QLatin1Char(char('0' + parts[i] / 10));
        *out++ = QLatin1Char(char('0' + parts[i] % 10));
    }
    return text;
}

} // namespace BackupDates
