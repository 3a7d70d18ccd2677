#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

// The events of an iCalendar file as three independent readers read it, in one form the tests
// compare: per event its uid, summary, location, description (empty when missing), allDay,
// start and end (yyyy-MM-dd for dates, yyyy-MM-ddTHH:mm:ss for floating times, end empty when
// missing), alarms (each trigger's seconds from the start) and occurrences (every date-time of
// a counted series, RFC 5545's way with the start counted first; the start alone otherwise),
// sorted by uid.
namespace testsupport {

enum class CalendarReader { KCalendarCore, PythonIcalendar, Vobject };

// Whether KDE's calendar library was found, so that its reader was built.
bool kcalendarReaderBuilt();
// Reads the events into events; false with the reader's complaint in errors when it failed.
bool readCalendar(CalendarReader reader, const QString &path, QJsonArray &events,
                  QString &errors);
const char *readerName(CalendarReader reader);
// Reads with every reader of the list (KDE's only when built) into events, as the first reads
// them; false, saying how, when one fails or they do not all read the same. Where a series'
// start is not one of its rule's days, KDE's occurrences may differ (RFC 5545 leaves that open).
bool readWithEveryReader(const QString &path, QJsonArray &events, QString &errors,
                         const QList<CalendarReader> &readers = {CalendarReader::PythonIcalendar,
                                                                 CalendarReader::Vobject,
                                                                 CalendarReader::KCalendarCore});

} // namespace testsupport
