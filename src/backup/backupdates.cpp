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
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

QDateTime toLocalOffset(const QDateTime &utc)
{
    if (!utc.isValid())
        return QDateTime();
    constexpr qint64 kQuarterHour = 15 * 60 * 1000;
    // Offsets by quarter hour of time; a phone's years of messages fill some ten thousand.
    static thread_local QHash<qint64, int> offsets;
    const qint64 milliseconds = utc.toMSecsSinceEpoch();
    const qint64 bucket = milliseconds >= 0 ? milliseconds / kQuarterHour : -((-milliseconds - 1) / kQuarterHour) - 1;
    auto found = offsets.constFind(bucket);
    if (found == offsets.constEnd()) {
        if (offsets.size() > 1000000)
            offsets.clear();
        found = offsets.insert(bucket, utc.toLocalTime().offsetFromUtc());
    }
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::OffsetFromUTC, found.value());
}

QString cellText(const QDateTime &time, bool withSeconds)
{
    if (!time.isValid())
        return QString();
    return QLocale::c().toString(time, withSeconds ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                   : QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace BackupDates
