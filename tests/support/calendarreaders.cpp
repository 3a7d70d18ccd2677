/*
 * Reads a calendar file through separate readers and checks that they agree. The Python readers
 * get a script made of the shared part and their own; the KDE reader is a program of its own, run
 * if its path was set at build time. Both ways yield a JSON array of events, which parsed turns
 * into the caller's array. readWithEveryReader takes the first reader's events as the measure and
 * compares the others with them, allowing KDE's library one difference in counted series.
 * Complaints are appended to errors, so text from several steps can add up.
 */
#include "calendarreaders.h"

#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Shared by both Python readers: the form every reader prints.
const char *const kPythonCommon = R"(
import sys, json, datetime
def text_of(value):
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%dT%H:%M:%S')
    return value.isoformat() if value is not None else ''
def event_of(uid, summary, location, description, start, end, alarms, occurrences):
    all_day = not isinstance(start, datetime.datetime)
    if end is None:
        # Without DTEND a timed event ends at its start, an all-day one after its day.
        end = start + datetime.timedelta(days=1) if all_day else start
    if all_day:
        occurrences = [o.date() if isinstance(o, datetime.datetime) else o for o in occurrences]
    return {'uid': uid, 'summary': summary, 'location': location, 'description': description,
            'allDay': all_day, 'start': text_of(start), 'end': text_of(end),
            'alarms': [int(a.total_seconds()) for a in alarms],
            'occurrences': [text_of(o) for o in occurrences]}
def finish(events):
    events.sort(key=lambda e: e['uid'])
    print(json.dumps(events))
)";

// icalendar parses; dateutil expands. dateutil leaves out a start the rule does not produce,
// which COUNT counts first, so the rule is expanded without COUNT and the start put in front.
const char *const kIcalendar = R"(
import icalendar
from dateutil.rrule import rrulestr
cal = icalendar.Calendar.from_ical(open(sys.argv[1], encoding='utf-8-sig').read())
events = []
for event in cal.walk('VEVENT'):
    start = event.decoded('DTSTART')
    occurrences = [start]
    rule = event.get('RRULE')
    if rule is not None and 'COUNT' in rule:
        count = rule['COUNT'][0]
        first = start if isinstance(start, datetime.datetime) \
            else datetime.datetime.combine(start, datetime.time())
        open_rule = ';'.join(p for p in rule.to_ical().decode().split(';')
                             if not p.startswith('COUNT='))
        occurrences = []
        for occurrence in rrulestr(open_rule, dtstart=first):
            if not occurrences and occurrence != first:
                occurrences.append(first)
            occurrences.append(occurrence)
            if len(occurrences) >= count:
                break
        occurrences = occurrences[:count]
        # EXDATE removes starts from what COUNT gave (RFC 5545, 3.8.5.1).
        removed = set()
        exdates = event.get('EXDATE')
        for group in (exdates if isinstance(exdates, list) else [exdates] if exdates else []):
            for value in group.dts:
                removed.add(value.dt if isinstance(value.dt, datetime.datetime)
                            else datetime.datetime.combine(value.dt, datetime.time()))
        occurrences = [o for o in occurrences if o not in removed]
    events.append(event_of(
        str(event['UID']), str(event.get('SUMMARY', '')), str(event.get('LOCATION', '')),
        str(event.get('DESCRIPTION', '')), start,
        event.decoded('DTEND') if 'DTEND' in event else None,
        [alarm.decoded('TRIGGER') for alarm in event.walk('VALARM')], occurrences))
finish(events)
)";

// Runs after kPythonCommon, which imports sys and defines event_of and finish. With addRDate=True
// vobject adds the start when the rule does not produce it and counts it as the first occurrence.
// A rule without COUNT gives the start alone, since its series may have no end.
const char *const kVobject = R"(
import vobject
cal = vobject.readOne(open(sys.argv[1], encoding='utf-8-sig').read())
events = []
for event in cal.contents.get('vevent', []):
    def value(name):
        return event.contents[name][0].value if name in event.contents else ''
    start = event.dtstart.value
    occurrences = [start]
    if 'rrule' in event.contents and 'COUNT=' in event.rrule.value:
        occurrences = list(event.getrruleset(addRDate=True))
    events.append(event_of(
        value('uid'), value('summary'), value('location'), value('description'), start,
        event.dtend.value if 'dtend' in event.contents else None,
        [alarm.trigger.value for alarm in event.contents.get('valarm', [])], occurrences))
finish(events)
)";

// Accepts nothing but a JSON array and leaves events untouched otherwise. Valid JSON of another
// shape has no parse error to report, so the raw output goes into errors as well.
bool parsed(const QByteArray &output, QJsonArray &events, QString &errors)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    if (!document.isArray()) {
        errors += error.errorString() + QLatin1Char('\n') + QString::fromUtf8(output);
        return false;
    }
    events = document.array();
    return true;
}

} // namespace

namespace testsupport {

bool kcalendarReaderBuilt()
{
#ifdef PDEXPORT_KCALENDAR_READER
    // The same macro serves as a switch here and, in readCalendar, as the path of the reader
    // program.
    return true;
#else
    return false;
#endif
}

const char *readerName(CalendarReader reader)
{
    switch (reader) {
    case CalendarReader::KCalendarCore: return "KCalendarCore";
    case CalendarReader::PythonIcalendar: return "icalendar";
    case CalendarReader::Vobject: return "vobject";
    }
    // Reached for a value outside the enum; the switch has no default, so compilers can warn when
    // a new reader lacks a name.
    return "";
}

bool readCalendar(CalendarReader reader, const QString &path, QJsonArray &events,
                  QString &errors)
{
    // Cleared first, so a failed read leaves an empty array and not the events of an earlier call.
    events = QJsonArray();
    if (reader != CalendarReader::KCalendarCore) {
        const char *script = reader == CalendarReader::Vobject ? kVobject : kIcalendar;
        QString complaint;
        const QByteArray output = runPython(
            QString::fromLatin1(kPythonCommon) + QString::fromLatin1(script), {path}, &complaint);
        // Null marks a failed run here. Output that is empty but not null goes on to parsed, which
        // rejects it because it holds no array.
        if (output.isNull()) {
            errors += complaint;
            return false;
        }
        return parsed(output, events, errors);
    }
#ifdef PDEXPORT_KCALENDAR_READER
    QProcess process;
    process.start(QStringLiteral(PDEXPORT_KCALENDAR_READER), {path});
    // The order matters: exitCode means something only after a normal exit, and the waiting must
    // come before both. A program still running after 120000 ms, two minutes, counts as failed and
    // is killed when process goes out of scope.
    if (!process.waitForStarted() || !process.waitForFinished(120000)
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        errors += QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return parsed(process.readAllStandardOutput(), events, errors);
#else
    errors += QStringLiteral("KDE's calendar library was not found at build time");
    return false;
#endif
}

// Whether the events differ only where a series' start is not one of its rule's days: RFC 5545
// leaves such a series undefined, and KDE's library, unlike the Python readers, does not count
// the start as an occurrence then.
static bool sameBesidesUnsynchronizedStarts(const QJsonArray &kde, const QJsonArray &rfc)
{
    if (kde.size() != rfc.size())
        return false;
    const QString occurrences = QStringLiteral("occurrences");
    for (int i = 0; i < kde.size(); ++i) {
        QJsonObject a = kde.at(i).toObject();
        QJsonObject b = rfc.at(i).toObject();
        if (a != b) {
            const QJsonArray kdeTimes = a.value(occurrences).toArray();
            // A weekly Tuesday rule with COUNT=3 and a start on Monday 2026-01-05 gives 5, 6 and
            // 13 January in the Python readers, while KDE's list begins with the 6th. If KDE's
            // list does begin with the start, the exception does not apply and the difference
            // counts.
            if (!kdeTimes.isEmpty() && kdeTimes.first() == a.value(QStringLiteral("start")))
                return false;
            a.remove(occurrences);
            b.remove(occurrences);
            if (a != b)
                return false;
        }
    }
    return true;
}

bool readWithEveryReader(const QString &path, QJsonArray &events, QString &errors,
                         const QList<CalendarReader> &readers)
{
    // The list must not be empty, as first() is called on it. KDE's reader in first place is not
    // skipped when it was not built; readCalendar then fails.
    if (!readCalendar(readers.first(), path, events, errors))
        return false;
    for (const CalendarReader reader : readers.mid(1)) {
        if (reader == CalendarReader::KCalendarCore && !kcalendarReaderBuilt()) {
            qWarning("KDE's calendar library was not found at build time: its reader is not run");
            continue;
        }
        QJsonArray other;
        if (!readCalendar(reader, path, other, errors))
            return false;
        if (other != events
            && !(reader == CalendarReader::KCalendarCore
                 && sameBesidesUnsynchronizedStarts(other, events))) {
            // One arg call with four values fills the places in a single pass, so a %1 inside an
            // event's text is not replaced.
            errors += QStringLiteral("%1 reads\n%2\n%3 reads\n%4\n")
                          .arg(QLatin1String(readerName(reader)),
                               QString::fromUtf8(QJsonDocument(other).toJson()),
                               QLatin1String(readerName(readers.first())),
                               QString::fromUtf8(QJsonDocument(events).toJson()));
            return false;
        }
    }
    return true;
}

} // namespace testsupport
