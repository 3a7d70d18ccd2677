#pragma once

#include "pdexport_global.h"

#include <QDateTime>
#include <QString>

// The phone counts time in seconds from 2001-01-01 UTC. Values outside the years 1600 to 3000
// (a corrupt cell, a NaN) give an invalid date-time rather than an absurd one.
namespace BackupDates {

constexpr qint64 kUnixTo2001 = 978307200;

PDEXPORT_EXPORT QDateTime fromApple(double seconds);
// A cell that may count seconds or nanoseconds from 2001 (messages from iOS 11 on); 0 is unset.
PDEXPORT_EXPORT QDateTime fromAppleSecondsOrNanoseconds(double value);
// Safari may count from 1970 on newer systems: a value past 2001 in Unix seconds is taken as that.
PDEXPORT_EXPORT QDateTime fromAppleOrUnix(double seconds);
// The time as this machine's clock shows it, the form record cells and sort values take.
PDEXPORT_EXPORT QDateTime toLocal(const QDateTime &utc);
// The same wall-clock time held as a fixed offset from UTC, for the millions of chat message
// dates: later formatting and comparing then never ask the zone again, as a local time does.
PDEXPORT_EXPORT QDateTime toLocalOffset(const QDateTime &utc);
// "yyyy-MM-dd hh:mm", the cell text of a date-time in the record tables.
PDEXPORT_EXPORT QString cellText(const QDateTime &time, bool withSeconds = false);

} // namespace BackupDates
