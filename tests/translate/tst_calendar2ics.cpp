/*
 * Checks the calendar translator byte for byte and then through independent readers. A test fills
 * a PRData with records built from an Event, runs translate() or translateAs() to export them into
 * the temporary directory of an Output, and compares the bytes with text built by eventOf() or
 * onlyEvent(). Most tests then pass the file to readBack() and compare what the readers found with
 * readEvent(), so a mistake in the expected text alone does not go unnoticed. Recurring events are
 * also expanded by a Python script to prove their COUNT. The progress callback reports into
 * g_progress, a global that init() empties before each test.
 */
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "output/cplainfileexporter.h"
#include "support/calendarreaders.h"
#include "support/testsupport.h"
#include "translate/ccalendar2icstranslate.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The position in this list is the index used for cells and sort values: 0 title, 1 start, 2 rule,
// 3 rule end, 4 end, 5 location, 8 alarm, 10 notes. A changed order must be carried into cellsOf()
// and addEvent(), which use the bare numbers.
const QStringList kColumns{QStringLiteral("Title"), QStringLiteral("Start"),
                           QStringLiteral("Repeat"), QStringLiteral("Repeat end"),
                           QStringLiteral("End"), QStringLiteral("Location"),
                           QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("Alarm"),
                           QStringLiteral("9"), QStringLiteral("Notes")};

// The expected document opens with the UTF-8 byte order mark, which is why the Python script below
// opens the file as utf-8-sig. Lines end in CRLF as iCalendar requires.
const QByteArray kHeader("\xEF\xBB\xBF"
                         "BEGIN:VCALENDAR\r\nPRODID:-//lumetrix//Corvanta//EN\r\nVERSION:2.0\r\n");

// The trigger counts back from the start, so 15 gives "-PT15M" and 0 gives "-PT0M". Longer times
// stay in minutes: a day is 1440, not hours or days.
QByteArray alarm(int minutes)
{
    return "BEGIN:VALARM\r\nTRIGGER:-PT" + QByteArray::number(minutes)
        + "M\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n";
}

// The defaults make a plain timed event of half an hour with no place, notes, alarm or series, so
// a test sets just the fields it is about. The start and end are in local time.
struct Event {
    QString title = QStringLiteral("Event");
    QString location;
    QString notes;
    QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 30));
    QDateTime end = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
    // Seconds relative to the start; the sign makes no difference to the alarm written. An invalid
    // variant means that addEvent() stores no value, which differs from 0, an alarm at the start
    // itself.
    QVariant alarm;
    QString rule;
    // The last day on which an occurrence may fall, that day included. The clock time does not cut
    // the day short: rules() passes midnight and still expects the 09:30 occurrence of that date.
    QDateTime ruleEnd;
    // The removed starts of a series, in one of the forms the tests try: a comma-separated text, a
    // single date-time or a list of date-times.
    QVariant exceptions;
    // Non-zero makes the event all-day, which turns its times into plain dates in the document.
    int allDay = 0;
    int flags = 0;
};

// These texts are what the UID is computed from. The start cell holds a fixed text whatever
// event.start is, so two events that differ just in their times have equal cells and are told
// apart by the number that uidOf() appends.
QStringList cellsOf(const Event &event)
{
    QStringList values;
    // Eleven matches the length of kColumns; the cells not set below stay empty but still enter
    // the UID, each as "0:".
    for (int i = 0; i < 11; ++i)
        values << QString();
    values[0] = event.title;
    values[5] = event.location;
    values[10] = event.notes;
    values[1] = QStringLiteral("shown start");
    return values;
}

// Puts the event into the record the way the translator reads it: display texts as cells, typed
// values as sort values. The start and end are stored even when invalid, which is how the tests
// make events without a start or an end.
void addEvent(PRData &data, const Event &event)
{
    auto *item = new PRCalendarItem(cellsOf(event), event.allDay);
    item->setSortValue(1, event.start);
    item->setSortValue(4, event.end);
    // The optional values are stored just when present. An alarm of QVariant(QString()) is valid
    // and so does get stored, which lets alarms() test an empty cell apart from a missing one.
    if (event.alarm.isValid())
        item->setSortValue(8, event.alarm);
    if (!event.rule.isEmpty())
        item->setSortValue(2, event.rule);
    if (event.ruleEnd.isValid())
        item->setSortValue(3, event.ruleEnd);
    // Index 11 lies one past the last column, so the exceptions are a sort value without a cell
    // and do not affect the UID.
    if (event.exceptions.isValid())
        item->setSortValue(11, event.exceptions);
    item->setFlags(event.flags);
    data.addItem(item);
}

// The UID as documented: the SHA-1 of owner, kind and every cell, each text as its UTF-8 length,
// a colon and its UTF-8 bytes, in lower-case hex; "-2" on the second of identical records.
QByteArray uidOf(const Event &event, int repeat = 1, const QString &owner = QStringLiteral("Ann"),
                 const QString &kind = QStringLiteral("Calendar"))
{
    // For the default event the input begins "3:Ann8:Calendar5:Event11:shown start0:". The length
    // in front of each text fixes where it ends, so moving a character from one text to its
    // neighbour gives another digest.
    QByteArray input;
    for (const QString &text : QStringList{owner, kind} + cellsOf(event))
        input += QByteArray::number(text.toUtf8().size()) + ':' + text.toUtf8();
    const QByteArray uid = QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex();
    // The first of identical records carries the bare digest, and the number starts with the
    // second, so repeat 3 ends in "-3".
    return repeat > 1 ? uid + '-' + QByteArray::number(repeat) : uid;
}

// The moment the tests' documents are made; DTSTAMP gives it in UTC.
const QDateTime kMade(QDate(2026, 3, 1), QTime(13, 0), Qt::OffsetFromUTC, 3600);
// 13:00 at an offset of 3600 seconds is 12:00 UTC. If kMade changes, this text must change with
// it.
const QByteArray kStamp("DTSTAMP:20260301T120000Z\r\n");

// Holds the (total, current) pairs in the order of the calls. It is global because the callback is
// registered with a null context pointer and has nowhere else to write.
QList<QPair<int, int>> g_progress;

// Returning false lets the export go on; stopAtOnce() returns true to end it.
bool recordProgress(void *, int total, int current)
{
    g_progress.append({total, current});
    return false;
}

// One export and its results. The temporary directory is deleted with this object, so the file at
// path can be read just while the Output lives. Each export needs its own Output to keep its files
// apart from another's.
struct Output {
    QTemporaryDir base;
    QString path;
    // Stays false, with empty bytes, when the exporter could not be set up, because the helpers
    // return before they fill in the results.
    bool result = false;
    QByteArray bytes;
    int leftOut = 0;
};

// Asks for a stop at the first progress call, so the export is given up before it can complete.
bool stopAtOnce(void *, int, int)
{
    return true;
}

// Exports all records under a given owner and kind. An invalid made leaves the export time unset,
// and the translator then takes the current time. A failing QVERIFY returns from this helper
// alone, not from the calling test, which goes on with the untouched Output.
void translateAs(PRData &data, Output &out, const QString &owner, const QString &kind,
                 const QDateTime &made, int itemCount = 1)
{
    // The order matters: the codec is set before the exporter is initialised, finish() gets the
    // translator's result after the last write, and the file is read back after finish(). With a
    // false result finish() leaves no document behind.
    CPlainFileExporter target(QStringLiteral(".ics"), false);
    target.setCodec(QStringLiteral("UTF-8"), true);
    QVERIFY(target.initExporter(QDir(out.base.path()), owner, kind));
    CCalendar2iCSTranslate translator(&data);
    translator.setProgressCallback(recordProgress, nullptr);
    if (made.isValid())
        translator.setExportTime(made);
    out.result = translator.translate(&target, QString(), itemCount, true);
    out.leftOut = translator.eventsLeftOut();
    target.finish(out.result);
    // Passing both texts to one arg() call fills both %1 places with the kind, giving
    // "Calendar/Ann's Calendar.ics", and keeps a percent sign in the owner from being taken for a
    // place marker.
    out.path = out.base.filePath(QStringLiteral("%1/%2's %1.ics").arg(kind, owner));
    out.bytes = testsupport::readAll(out.path);
}

// The export most tests use: owner "Ann", kind "Calendar" and the time kMade, which match the
// defaults of uidOf() and the stamp in eventOf(). With allItems false, unmarked records are
// skipped; itemCount is the total reported to the progress callback and, in that filtered mode,
// also the limit.
void translate(PRData &data, Output &out, int itemCount, bool allItems,
               ProgressCallback callback = recordProgress)
{
    CPlainFileExporter target(QStringLiteral(".ics"), false);
    target.setCodec(QStringLiteral("UTF-8"), true);
    QVERIFY(target.initExporter(QDir(out.base.path()), QStringLiteral("Ann"),
                                QStringLiteral("Calendar")));
    CCalendar2iCSTranslate translator(&data);
    translator.setProgressCallback(callback, nullptr);
    translator.setExportTime(kMade);
    out.result = translator.translate(&target, QString(), itemCount, allItems);
    out.leftOut = translator.eventsLeftOut();
    target.finish(out.result);
    out.path = out.base.filePath(QStringLiteral("Calendar/Ann's Calendar.ics"));
    out.bytes = testsupport::readAll(out.path);
}

// The lines passed in must each end in CRLF and stand in the order the translator writes them,
// since the result is compared byte for byte. An event without a given property passes no line for
// it.
QByteArray eventOf(const Event &event, const QByteArray &lines, int repeat = 1)
{
    return "BEGIN:VEVENT\r\nUID:" + uidOf(event, repeat) + "\r\n" + kStamp + lines
        + "END:VEVENT\r\n";
}

// For a document with a single event. Tests with several events join kHeader, eventOf() for each
// and the closing line themselves.
QByteArray onlyEvent(const Event &event, const QByteArray &lines)
{
    return kHeader + eventOf(event, lines) + "END:VCALENDAR\r\n";
}

// What every reader must read of an event: its texts whole (each line break one LF), its times,
// its alarm where it has one, and the occurrences of its series.
QJsonObject readEvent(const Event &event, const QStringList &occurrences = QStringList(),
                      const QString &allDayEnd = QString())
{
    // CRLF has to be replaced before a lone CR; the other way round "\r\n" would turn into two
    // line breaks.
    const auto text = [](QString value) {
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return value;
    };
    // An all-day date is taken from the value as it stands, while a timed start is first converted
    // to local time. Converting the date too could move it to the neighbouring day when the value
    // has a UTC offset.
    const auto time = [&](const QDateTime &value) {
        if (!value.isValid())
            return QString();
        return event.allDay ? value.date().toString(Qt::ISODate)
                            : value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    };
    // toInt() fails for a missing value and for an empty text, so both give an empty list, while 0
    // succeeds and gives an alarm. Dividing by 60 drops part minutes: -59 becomes 0, and both -900
    // and 900 become -900.
    QJsonArray alarms;
    bool hasAlarm = false;
    const int offset = event.alarm.toInt(&hasAlarm);
    if (hasAlarm)
        alarms.append(-60 * qAbs(offset / 60));
    // An empty occurrence list stands for an event without a series, whose one occurrence is its
    // start. For an all-day event the end comes from the caller, as it may differ from event.end,
    // for instance when that is missing.
    return QJsonObject{
        {QStringLiteral("uid"), QString::fromLatin1(uidOf(event))},
        {QStringLiteral("summary"), text(event.title)},
        {QStringLiteral("location"), text(event.location)},
        {QStringLiteral("description"), text(event.notes)},
        {QStringLiteral("allDay"), event.allDay != 0},
        {QStringLiteral("start"), time(event.start)},
        // Without an end a timed event ends at its start (RFC 5545, 3.6.1).
        {QStringLiteral("end"), event.allDay ? allDayEnd
                                             : time(event.end.isValid() ? event.end : event.start)},
        {QStringLiteral("alarms"), alarms},
        {QStringLiteral("occurrences"),
         QJsonArray::fromStringList(occurrences.isEmpty() ? QStringList{time(event.start)}
                                                          : occurrences)}};
}

// The events in the readers' order.
QJsonArray byUid(QList<QJsonObject> events)
{
    // UIDs begin with a digest, so their order has nothing to do with the order of the records in
    // the document. Without the sort, comparing several events would depend on chance.
    std::sort(events.begin(), events.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("uid")).toString() < b.value(QStringLiteral("uid")).toString();
    });
    QJsonArray out;
    for (const QJsonObject &event : qAsConst(events))
        out.append(event);
    return out;
}

// Every line of the document at most 75 octets, and none starting inside a UTF-8 sequence.
bool linesFolded(const QByteArray &bytes)
{
    // Splitting at LF leaves the CR on each line, so 75 octets of text show up as 76 here. The
    // text after the final CRLF is empty, and the size check keeps at(0) off it. A byte whose top
    // two bits are 10 continues a UTF-8 character.
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.size() > 76 || (!line.isEmpty() && (uchar(line.at(0)) & 0xc0) == 0x80))
            return false;
    }
    return true;
}

// The events every reader reads of the document, which must all be the same.
QJsonArray readBack(const Output &out,
                    const QList<testsupport::CalendarReader> &readers = {
                        testsupport::CalendarReader::PythonIcalendar,
                        testsupport::CalendarReader::Vobject,
                        testsupport::CalendarReader::KCalendarCore})
{
    // The line lengths are checked before the readers run, because readers may accept overlong
    // lines without complaint. Each failure prints its reason as a warning.
    QJsonArray events;
    QString errors;
    if (!linesFolded(out.bytes))
        qWarning("a line is longer than 75 octets or starts inside a character");
    else if (!testsupport::readWithEveryReader(out.path, events, errors, readers))
        qWarning("%s", qPrintable(errors));
    else
        return events;
    // A marker that equals no expected result, so the caller's QCOMPARE fails. An empty array
    // would not do, since that is the right answer for a calendar without events.
    return QJsonArray{QStringLiteral("not read")};
}

// Parses the document with Python's icalendar; for every event with a rule, expands the rule
// with dateutil and prints the dates of the last occurrence and of the one after it.
// COUNT counts DTSTART first even where the rule would not produce it (RFC 5545, 3.8.5.3);
// dateutil leaves such a start out, so the rule is expanded without COUNT and the start added.
const char *const kExpand = R"(
import sys, icalendar
from dateutil.rrule import rrulestr
cal = icalendar.Calendar.from_ical(open(sys.argv[1], encoding='utf-8-sig').read())
for event in cal.walk('VEVENT'):
    start = event.decoded('DTSTART')
    if 'RRULE' not in event:
        print('summary=%s' % event.get('SUMMARY'))
        continue
    rule = event['RRULE']
    count = rule['COUNT'][0]
    open_rule = ';'.join(part for part in rule.to_ical().decode().split(';')
                         if not part.startswith('COUNT='))
    dates = []
    for occurrence in rrulestr(open_rule, dtstart=start):
        dates.append(occurrence)
        if len(dates) > count + 1:
            break
    if dates[0] != start:
        dates.insert(0, start)
    print('%s %s' % (dates[count - 1].date().isoformat(), dates[count].date().isoformat()))
)";

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and fetches the columns by name and type, so both
// must agree between the pair.
class TestCalendar2Ics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void document();
    void textEscaping_data();
    void textEscaping();
    void folding_data();
    void folding();
    void alarms_data();
    void alarms();
    void allDayKeepsItsClock_data();
    void allDayKeepsItsClock();
    void allDayEnds_data();
    void allDayEnds();
    void allDaySeries();
    void uids_data();
    void uids();
    void stampIsExportTime();
    void eventsWithoutStartLeftOut();
    void startsOfSeveralEvents();
    void filteredCountZeroWritesNothing();
    void unmarkedSkippedAndItemCount();
    void stopLeavesNoDocument();
    void rules_data();
    void rules();
    void exceptions_data();
    void exceptions();
};

// Qt Test calls this before each test function and before each data row, so progress from an
// earlier run cannot leak into a comparison.
void TestCalendar2Ics::init()
{
    g_progress.clear();
}

// One event with all the usual properties fixes their order in the document. The daily series runs
// from 31 January to 10 February, both included: one day in January and ten in February make
// COUNT=11.
void TestCalendar2Ics::document()
{
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.title = QStringLiteral("Lunch, team; a\\b\nnext");
    event.location = QStringLiteral("Room 1\r\nFloor 2");
    event.notes = QStringLiteral("a\nb\r\nc");
    event.start = QDateTime(QDate(2026, 1, 31), QTime(9, 30));
    event.end = QDateTime(QDate(2026, 1, 31), QTime(10, 30));
    event.alarm = -900;
    event.rule = QStringLiteral("1*1*");
    event.ruleEnd = QDateTime(QDate(2026, 2, 10), QTime(9, 30));
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QVERIFY(out.result);
    // The alarm follows the rule: an event's alarms come after its properties.
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Lunch\\, team\\; a\\\\b\\nnext\r\n"
                                         "LOCATION:Room 1\\nFloor 2\r\n"
                                         "DESCRIPTION:a\\nb\\nc\r\n"
                                         "DTSTART:20260131T093000\r\n"
                                         "DTEND:20260131T103000\r\n"
                                         "RRULE:FREQ=DAILY;COUNT=11\r\n"
                                         + alarm(15)));
    // The script prints the date of the last counted occurrence and of the one that would follow.
    // The last must be the rule's end date and the next must lie beyond it.
    QCOMPARE(testsupport::runPython(QString::fromLatin1(kExpand), {out.path}),
             QByteArray("2026-02-10 2026-02-11\n"));
    QStringList days;
    for (int day = 0; day < 11; ++day)
        days << event.start.addDays(day).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QCOMPARE(readBack(out), QJsonArray{readEvent(event, days)});
}

// Each row gives the raw location, the line expected in the document and the text a reader should
// get back. The last differs from the first where line breaks are unified or characters dropped.
void TestCalendar2Ics::textEscaping_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("read");
    QTest::newRow("commas and semicolons")
        << "Room 4, 2nd floor; East wing" << QByteArray("LOCATION:Room 4\\, 2nd floor\\; East wing")
        << "Room 4, 2nd floor; East wing";
    QTest::newRow("backslashes doubled") << "C:\\path\\to" << QByteArray("LOCATION:C:\\\\path\\\\to")
                                         << "C:\\path\\to";
    // CR, LF and CRLF each become a single "\\n" in the document; treating CRLF as two characters
    // would give an empty line between c and d.
    QTest::newRow("every line break") << "a\rb\nc\r\nd" << QByteArray("LOCATION:a\\nb\\nc\\nd")
                                      << "a\nb\nc\nd";
    // The text is a backslash followed by the letter n. The backslash must be doubled, or a reader
    // would take the pair for an escaped line break.
    QTest::newRow("backslash before n") << "\\n" << QByteArray("LOCATION:\\\\n") << "\\n";
    QTest::newRow("colons and quotes stay") << "10:30 \"urgent\""
                                            << QByteArray("LOCATION:10:30 \"urgent\"")
                                            << "10:30 \"urgent\"";
    // The literals are split after the hex escapes because c and d are hex digits: written
    // together, "\x01c" would be one escape and the letter would be lost.
    QTest::newRow("tab stays, other controls left out")
        << QStringLiteral("a\tb\x01" "c\x7f" "d") << QByteArray("LOCATION:a\tbcd") << "a\tbcd";
}

void TestCalendar2Ics::textEscaping()
{
    QFETCH(QString, location);
    QFETCH(QByteArray, line);
    QFETCH(QString, read);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.location = location;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Event\r\n" + line + "\r\n"
                                         "DTSTART:20260101T093000\r\nDTEND:20260101T100000\r\n"));
    // readEvent() knows just the raw location, so the row's own reading replaces it. The UID keeps
    // being computed from the raw cell, control characters included.
    QJsonObject expected = readEvent(event);
    expected.insert(QStringLiteral("location"), read);
    // icalendar 4 turns an escaped backslash before an n into a line break.
    QList<testsupport::CalendarReader> readers{testsupport::CalendarReader::Vobject,
                                               testsupport::CalendarReader::KCalendarCore};
    if (read != QLatin1String("\\n"))
        readers.prepend(testsupport::CalendarReader::PythonIcalendar);
    QCOMPARE(readBack(out, readers), QJsonArray{expected});
}

// The rows sit at the edges of the limit, and the expected breaks follow from counting octets
// rather than characters. Qt strings are given as characters and the expected lines as UTF-8
// bytes.
void TestCalendar2Ics::folding_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("lines");
    const QByteArray a(1, 'a');
    const QByteArray e("\xC3\xA9");          // é, two octets
    const QByteArray han("\xE4\xB8\xAD");    // 中, three octets
    const QByteArray cake("\xF0\x9F\x8E\x82"); // 🎂, four octets
    // "SUMMARY:" takes 8 of a line's 75 octets; a continuation's space takes 1.
    QTest::newRow("75 octets stay one line") << QString(67, QLatin1Char('a'))
                                             << "SUMMARY:" + a.repeated(67);
    // 8 + 68 = 76 octets is one too many, so 67 letters stay and the last one moves to a
    // continuation line.
    QTest::newRow("76 octets fold") << QString(68, QLatin1Char('a'))
                                    << "SUMMARY:" + a.repeated(67) + "\r\n " + a;
    // The first line takes 67 letters and a continuation 74 after its space; 67 + 74 = 141 leaves
    // 9 for the third line.
    QTest::newRow("two continuations") << QString(150, QLatin1Char('a'))
                                       << "SUMMARY:" + a.repeated(67) + "\r\n " + a.repeated(74)
                                              + "\r\n " + a.repeated(9);
    // 33 letters fill 8 + 66 = 74 octets. The 34th would reach 76 and may not be split, so the
    // line ends one octet short.
    QTest::newRow("two-octet letters") << QString(50, QChar(0xE9))
                                       << "SUMMARY:" + e.repeated(33) + "\r\n " + e.repeated(17);
    // 22 letters make 8 + 66 = 74 octets, and one more would make 77, so the remaining 8 go to the
    // next line.
    QTest::newRow("three-octet letters") << QString(30, QChar(0x4E2D))
                                         << "SUMMARY:" + han.repeated(22) + "\r\n " + han.repeated(8);
    // 16 emoji make 8 + 64 = 72 octets and a 17th would make 76. Each emoji is a surrogate pair in
    // the QString, so the count must not be taken from its length.
    QTest::newRow("four-octet emoji") << QString::fromUtf8(cake.repeated(20))
                                      << "SUMMARY:" + cake.repeated(16) + "\r\n " + cake.repeated(4);
    // Folding counts the escaped text; unfolding joins a split escape again.
    QTest::newRow("escapes") << QString(40, QLatin1Char(','))
                             << "SUMMARY:" + QByteArray("\\,").repeated(33) + "\\\r\n ,"
                                    + QByteArray("\\,").repeated(6);
}

// The exact bytes prove where the line is broken; reading the title back proves that unfolding
// restores it without stray spaces.
void TestCalendar2Ics::folding()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, lines);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.title = title;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent(event, lines + "\r\n"
                                         "DTSTART:20260101T093000\r\nDTEND:20260101T100000\r\n"));
    QCOMPARE(readBack(out), QJsonArray{readEvent(event)});
}

// Offsets are in seconds and the blocks in whole minutes. The sign is ignored, so 900 gives the
// same reminder before the start as -900.
void TestCalendar2Ics::alarms_data()
{
    QTest::addColumn<QVariant>("offset");
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("15 minutes before") << QVariant(-900) << alarm(15);
    QTest::newRow("positive offset") << QVariant(900) << alarm(15);
    QTest::newRow("at the start") << QVariant(0) << alarm(0);
    // Part minutes are dropped, not rounded: 59 seconds become 0 minutes, and the alarm is still
    // written.
    QTest::newRow("under a minute") << QVariant(-59) << alarm(0);
    QTest::newRow("a day before") << QVariant(-86400) << alarm(1440);
    QTest::newRow("no alarm") << QVariant() << QByteArray();
    // A stored but empty text is no number and must not be read as 0, which would add an alarm at
    // the start.
    QTest::newRow("empty alarm cell") << QVariant(QString()) << QByteArray();
}

// The alarm block is expected after DTEND as the last part of the event, and an empty block means
// that no VALARM is written at all.
void TestCalendar2Ics::alarms()
{
    QFETCH(QVariant, offset);
    QFETCH(QByteArray, block);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.alarm = offset;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Event\r\nDTSTART:20260101T093000\r\n"
                                         "DTEND:20260101T100000\r\n" + block));
    QCOMPARE(readBack(out), QJsonArray{readEvent(event)});
}

// Neither event has an end. The timed one then gets no DTEND line, while the all-day one gets the
// day after its start.
void TestCalendar2Ics::allDayKeepsItsClock_data()
{
    QTest::addColumn<int>("allDay");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("end");
    // 10:30 at UTC+1 is 09:30 in the tests' local time, UTC.
    QTest::newRow("timed: local time") << 0 << QByteArray("DTSTART:20260131T093000\r\n")
                                       << QString();
    QTest::newRow("all-day: its date as given")
        << 1 << QByteArray("DTSTART;VALUE=DATE:20260131\r\nDTEND;VALUE=DATE:20260201\r\n")
        << "2026-02-01";
}

void TestCalendar2Ics::allDayKeepsItsClock()
{
    QFETCH(int, allDay);
    QFETCH(QByteArray, lines);
    QFETCH(QString, end);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    // The value carries its own UTC offset, which is what sets the two rows apart: a timed start
    // is converted to local time, an all-day start is not.
    event.start = QDateTime(QDate(2026, 1, 31), QTime(10, 30), Qt::OffsetFromUTC, 3600);
    event.end = QDateTime();
    event.allDay = allDay;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Event\r\n" + lines));
    QCOMPARE(readBack(out), QJsonArray{readEvent(event, {}, end)});
}

// Whatever the stored end, DTEND must lie at least one day after DTSTART. 30 November is the last
// day of its month, so each end computed from it also crosses into December.
void TestCalendar2Ics::allDayEnds_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("readEnd");
    const QDate day(2026, 11, 30);
    const QByteArray start("DTSTART;VALUE=DATE:20261130\r\nDTEND;VALUE=DATE:");
    // The end is exclusive: the day after the last day.
    QTest::newRow("ends at the next midnight") << day.startOfDay() << day.addDays(1).startOfDay()
                                               << start + "20261201\r\n" << "2026-12-01";
    // An end within a day counts that whole day, so 23:59:59 on the 30th gives the same date as
    // the midnight that follows it.
    QTest::newRow("ends before midnight") << day.startOfDay() << QDateTime(day, QTime(23, 59, 59))
                                          << start + "20261201\r\n" << "2026-12-01";
    // The 30th, the 1st and the 2nd are covered; an end at midnight of the 3rd is already
    // exclusive and gets no further day.
    QTest::newRow("three days") << day.startOfDay() << day.addDays(3).startOfDay()
                                << start + "20261203\r\n" << "2026-12-03";
    // Taken literally this event would last no time, so it is given its one day.
    QTest::newRow("ends at its start") << day.startOfDay() << day.startOfDay() << start + "20261201\r\n"
                                       << "2026-12-01";
    QTest::newRow("no end: one day") << day.startOfDay() << QDateTime() << start + "20261201\r\n"
                                     << "2026-12-01";
    QTest::newRow("end before the start: one day") << day.startOfDay() << day.addDays(-2).startOfDay()
                                                   << start + "20261201\r\n" << "2026-12-01";
    QTest::newRow("over the year's end")
        << QDate(2026, 12, 31).startOfDay() << QDate(2027, 1, 1).startOfDay()
        << QByteArray("DTSTART;VALUE=DATE:20261231\r\nDTEND;VALUE=DATE:20270101\r\n")
        << "2027-01-01";
}

// The readers must report the same exclusive end date as the document, which is why the row
// carries it separately from the stored end.
void TestCalendar2Ics::allDayEnds()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QByteArray, lines);
    QFETCH(QString, readEnd);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.start = start;
    event.end = end;
    event.allDay = 1;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Event\r\n" + lines));
    QCOMPARE(readBack(out), QJsonArray{readEvent(event, {}, readEnd)});
}

void TestCalendar2Ics::allDaySeries()
{
    // A yearly birthday keeps its count; its occurrences are dates.
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.title = QStringLiteral("Birthday");
    event.start = QDate(2026, 11, 30).startOfDay();
    event.end = QDate(2026, 12, 1).startOfDay();
    // The rule's text puts the day before the month, as the RRULE does. From 2026 to 2030 there
    // are five birthdays, the one on the end date included.
    event.rule = QStringLiteral("1*4*M=30;O=11");
    event.ruleEnd = QDate(2030, 11, 30).startOfDay();
    event.alarm = 0;
    event.allDay = 1;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Birthday\r\n"
                                         "DTSTART;VALUE=DATE:20261130\r\n"
                                         "DTEND;VALUE=DATE:20261201\r\n"
                                         "RRULE:FREQ=YEARLY;COUNT=5;BYMONTHDAY=30;BYMONTH=11\r\n"
                                         + alarm(0)));
    QCOMPARE(readBack(out), QJsonArray{readEvent(event,
                                                 {"2026-11-30", "2027-11-30", "2028-11-30",
                                                  "2029-11-30", "2030-11-30"},
                                                 "2026-12-01")});
}

// Owner and kind both enter the digest, so the same record exported for another person or under
// another kind gets another UID.
void TestCalendar2Ics::uids_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Ann's calendar") << "Ann" << "Calendar";
    QTest::newRow("another owner") << "Bo" << "Calendar";
    QTest::newRow("another kind") << "Ann" << "Work";
    // The digit at the end of "Ann1" runs into the next length: the input starts
    // "4:Ann18:Calendar". The leading 4 settles that the 1 belongs to the owner.
    QTest::newRow("owner and kind run together otherwise") << "Ann1" << "Calendar";
}

// A stable UID lets a calendar program recognise an event it has already imported, so it must
// depend on the record and not on the time of the export.
void TestCalendar2Ics::uids()
{
    QFETCH(QString, owner);
    QFETCH(QString, kind);
    // Two exports at different times give each record the same UID; the stamp is each export's.
    PRData data(PRData::Calendar, kColumns);
    Event first;
    addEvent(data, first);
    Event second;
    // The location is one of the hashed cells, so this one difference is enough for a separate UID
    // without a number.
    second.location = QStringLiteral("Room 2");
    addEvent(data, second);
    for (const QDateTime &made : {QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC),
                                  QDateTime(QDate(2027, 7, 4), QTime(8, 5, 9), Qt::UTC)}) {
        Output out;
        translateAs(data, out, owner, kind, made, 2);
        // The search text joins the UID line and the stamp, so a count of 1 proves both that the
        // UID occurs once and that this export's stamp follows it directly.
        const QByteArray stamp = "DTSTAMP:" + made.toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1();
        QCOMPARE(out.bytes.count("UID:" + uidOf(first, 1, owner, kind) + "\r\n" + stamp), 1);
        QCOMPARE(out.bytes.count("UID:" + uidOf(second, 1, owner, kind) + "\r\n" + stamp), 1);
    }
    QVERIFY(uidOf(first, 1, owner, kind) != uidOf(second, 1, owner, kind));
}

// With no export time set, the stamp must fall between two readings of the clock taken around the
// export, each widened by a second.
void TestCalendar2Ics::stampIsExportTime()
{
    PRData data(PRData::Calendar, kColumns);
    addEvent(data, Event());
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Output out;
    translateAs(data, out, QStringLiteral("Ann"), QStringLiteral("Calendar"), QDateTime());
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    const int at = out.bytes.indexOf("\r\nDTSTAMP:");
    QVERIFY(at > 0);
    // The searched text is 10 characters long: CRLF and "DTSTAMP:". The stamp itself has 16: eight
    // for the date, T, six for the time and Z.
    const QByteArray stamp = out.bytes.mid(at + 10, 16);
    QCOMPARE(stamp.right(1), QByteArray("Z"));
    QDateTime made = QDateTime::fromString(QString::fromLatin1(stamp.left(15)),
                                           QStringLiteral("yyyyMMddTHHmmss"));
    // The parsed value counts as local time at first. This relabels it as UTC without shifting the
    // clock, which is what the Z in the stamp means.
    made.setTimeSpec(Qt::UTC);
    // The stamp has whole seconds, so the milliseconds are taken off the lower bound; otherwise a
    // stamp from the same second could seem too early.
    QVERIFY2(made >= before.addMSecs(-before.time().msec()) && made <= after, stamp);
}

// An event without a start is dropped and counted in eventsLeftOut(), while the export still
// succeeds and the events around it are written unchanged.
void TestCalendar2Ics::eventsWithoutStartLeftOut()
{
    PRData data(PRData::Calendar, kColumns);
    Event first;
    first.title = QStringLiteral("first");
    addEvent(data, first);
    Event noStart;
    noStart.title = QStringLiteral("no start");
    noStart.start = QDateTime();
    addEvent(data, noStart);
    Event last;
    last.title = QStringLiteral("last");
    addEvent(data, last);
    Output out;
    translate(data, out, 3, true);
    QVERIFY(out.result);
    QCOMPARE(out.leftOut, 1);
    const QByteArray times("DTSTART:20260101T093000\r\nDTEND:20260101T100000\r\n");
    QCOMPARE(out.bytes, kHeader + eventOf(first, "SUMMARY:first\r\n" + times)
                 + eventOf(last, "SUMMARY:last\r\n" + times) + "END:VCALENDAR\r\n");
    // The event left out still counts as handled.
    QCOMPARE(g_progress, (QList<QPair<int, int>>{{3, 0}, {3, 1}, {3, 2}, {3, 3}}));
    // The document keeps the order of the records, but the readers' results come sorted by UID, so
    // the expected events are sorted alike.
    QCOMPARE(readBack(out), byUid({readEvent(first), readEvent(last)}));
}

// The starts jump back and forth between days, so a date text carried over from an earlier event
// would show. Year 999 is padded to 0999, and 10000 keeps its five digits.
void TestCalendar2Ics::startsOfSeveralEvents()
{
    // Days change between events and come back; years keep four digits, or more past 9999.
    const QList<QDateTime> starts{QDateTime(QDate(2026, 1, 31), QTime(23, 30)),
                                  QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
                                  QDateTime(QDate(2026, 1, 31), QTime(8, 5, 9)),
                                  QDateTime(QDate(999, 12, 31), QTime(7, 0)),
                                  QDateTime(QDate(10000, 1, 1), QTime(9, 30))};
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.end = QDateTime();
    for (const QDateTime &start : starts) {
        event.start = start;
        addEvent(data, event);
    }
    Output out;
    translate(data, out, starts.size(), true);
    // The records' cells are alike: the UIDs tell them apart by number.
    QByteArray expected = kHeader;
    int repeat = 0;
    // These texts stand in the same order as the starts above. The repeat number rises with each,
    // so the first UID has no suffix and the others end in "-2" to "-5".
    for (const char *start : {"20260131T233000", "20260201T000000", "20260131T080509",
                              "09991231T070000", "100000101T093000"}) {
        expected += eventOf(event, "SUMMARY:Event\r\nDTSTART:" + QByteArray(start) + "\r\n",
                            ++repeat);
    }
    QCOMPARE(out.bytes, expected + "END:VCALENDAR\r\n");
}

// The record is not marked and allItems is false, so nothing is selected. The export succeeds and
// the file exists, but it holds no bytes, not even the byte order mark or the calendar's frame.
void TestCalendar2Ics::filteredCountZeroWritesNothing()
{
    PRData data(PRData::Calendar, kColumns);
    addEvent(data, Event());
    Output out;
    translate(data, out, 1, false);
    QVERIFY(out.result);
    QVERIFY(QFileInfo::exists(out.path));
    QCOMPARE(out.bytes, QByteArray());
}

// Covers the filtered mode with a limit of one: the unmarked event is skipped, the first marked
// one is written, and the event after it is no longer reached.
void TestCalendar2Ics::unmarkedSkippedAndItemCount()
{
    PRData data(PRData::Calendar, kColumns);
    Event skipped;
    skipped.title = QStringLiteral("skipped");
    addEvent(data, skipped);
    // A record of another class is passed over and does not count either.
    auto *plain = new PRAbstractItem({QStringLiteral("not an event")});
    plain->setFlags(PRAbstractItem::Marked);
    data.addItem(plain);
    Event first;
    first.title = QStringLiteral("first");
    first.flags = PRAbstractItem::Marked;
    addEvent(data, first);
    Event partly;
    partly.title = QStringLiteral("partly");
    partly.flags = PRAbstractItem::PartlyMarked;
    addEvent(data, partly);
    Output out;
    translate(data, out, 1, false);
    QCOMPARE(out.bytes, onlyEvent(first, "SUMMARY:first\r\nDTSTART:20260101T093000\r\n"
                                         "DTEND:20260101T100000\r\n"));
    QCOMPARE(readBack(out), QJsonArray{readEvent(first)});

    // With marked events present but a limit of 0, the frame is still written and the calendar is
    // empty. This differs from the case where nothing is marked, which leaves a file of no bytes.
    Output none;
    translate(data, none, 0, false);
    QCOMPARE(none.bytes, kHeader + "END:VCALENDAR\r\n");
    QCOMPARE(readBack(none), QJsonArray());
}

// A stopped export returns false, and finish() then removes what was begun. The folder for the
// kind must be gone as well, not just the document.
void TestCalendar2Ics::stopLeavesNoDocument()
{
    PRData data(PRData::Calendar, kColumns);
    addEvent(data, Event());
    Output out;
    translate(data, out, 1, true, stopAtOnce);
    QVERIFY(!out.result);
    QVERIFY(!QFileInfo::exists(out.base.filePath(QStringLiteral("Calendar"))));
}

// A rule reads interval*kind*parts, where the kind is 1 for daily, 2 weekly, 3 monthly and 4
// yearly. The parts are D for the weekday, M the day of the month, O the month and S the position,
// joined by semicolons. COUNT includes the start and each occurrence up to and including the end
// date.
void TestCalendar2Ics::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QByteArray>("rrule");

    const QDate thu(2026, 1, 1);
    QTest::newRow("daily") << "1*1*" << thu << thu.addDays(10) << QByteArray("FREQ=DAILY;COUNT=11");
    // The 1st, 3rd, 5th, 7th, 9th and 11th make six. INTERVAL is written just when it is above 1.
    QTest::newRow("every 2 days") << "2*1*" << thu << thu.addDays(10)
                                  << QByteArray("FREQ=DAILY;COUNT=6;INTERVAL=2");
    QTest::newRow("every 3 days") << "3*1*" << thu << thu.addDays(10)
                                  << QByteArray("FREQ=DAILY;COUNT=4;INTERVAL=3");
    // An interval of 0 would never advance, so it is taken as 1; text that is no number gets the
    // same treatment below.
    QTest::newRow("interval 0 is 1") << "0*1*" << thu << thu.addDays(10)
                                     << QByteArray("FREQ=DAILY;COUNT=11");
    QTest::newRow("signed interval") << " +2*1*" << thu << thu.addDays(10)
                                     << QByteArray("FREQ=DAILY;COUNT=6;INTERVAL=2");
    QTest::newRow("interval not a number") << "x2*1*" << thu << thu.addDays(10)
                                           << QByteArray("FREQ=DAILY;COUNT=11");
    // The end date is included, so a series that ends on its first day still has that one
    // occurrence.
    QTest::newRow("end on the start date") << "1*1*" << thu << thu << QByteArray("FREQ=DAILY;COUNT=1");
    QTest::newRow("weekly, start's weekday") << "1*2*" << thu << thu.addDays(14)
                                             << QByteArray("FREQ=WEEKLY;COUNT=3");
    QTest::newRow("weekly on Thursday, every 2") << "2*2*D=TH" << thu << thu.addDays(28)
                                                 << QByteArray("FREQ=WEEKLY;COUNT=3;INTERVAL=2;BYDAY=TH");
    // 1 January is a Thursday. The start counts although it is no Tuesday, and the 6th and 13th
    // follow before the end on the 15th, which makes 3.
    QTest::newRow("weekly on an earlier weekday") << "1*2*D=TU" << thu << thu.addDays(14)
                                                  << QByteArray("FREQ=WEEKLY;COUNT=3;BYDAY=TU");
    QTest::newRow("weekly on a later weekday") << "1*2*D=SA" << thu << thu.addDays(14)
                                               << QByteArray("FREQ=WEEKLY;COUNT=3;BYDAY=SA");
    // Weeks are counted from the one holding the start, whose Monday, 29 December, is already
    // past. The next week in step has Monday the 12th, then comes the 26th; with the start that
    // makes 3 by 31 January.
    QTest::newRow("weekly on Monday, every 2") << "2*2*D=MO" << thu << thu.addDays(30)
                                               << QByteArray("FREQ=WEEKLY;COUNT=3;INTERVAL=2;BYDAY=MO");
    QTest::newRow("monthly on the 15th") << "1*3*M=15" << QDate(2026, 1, 15) << QDate(2026, 5, 20)
                                         << QByteArray("FREQ=MONTHLY;COUNT=5;BYMONTHDAY=15");
    // Months without a 31st are skipped, not moved to their last day: 31 January, March and May
    // make three by the end of June.
    QTest::newRow("monthly on the 31st") << "1*3*M=31" << QDate(2026, 1, 31) << QDate(2026, 6, 30)
                                         << QByteArray("FREQ=MONTHLY;COUNT=3;BYMONTHDAY=31");
    // A number in front of the weekday becomes BYSETPOS, so "+2TU" is written as TU with position
    // 2. The row below gives the position as a part of its own, and -1 counts from the month's
    // end.
    QTest::newRow("monthly, 2nd Tuesday") << "1*3*D=+2TU" << QDate(2026, 1, 13) << QDate(2026, 6, 1)
                                          << QByteArray("FREQ=MONTHLY;COUNT=5;BYDAY=TU;BYSETPOS=2");
    QTest::newRow("monthly, last Friday") << "1*3*D=FR;S=-1" << QDate(2026, 1, 30)
                                          << QDate(2026, 4, 30)
                                          << QByteArray("FREQ=MONTHLY;COUNT=4;BYDAY=FR;BYSETPOS=-1");
    // 10 January, March, May and July count; 10 September falls one day after the end.
    QTest::newRow("every 2 months, start's day") << "2*3*" << QDate(2026, 1, 10)
                                                 << QDate(2026, 9, 9)
                                                 << QByteArray("FREQ=MONTHLY;COUNT=4;INTERVAL=2");
    // The occurrence of 15 March 2030 misses the end by a day, so 2026 to 2029 make four. The
    // parts come out in a fixed order, whatever their order in the rule.
    QTest::newRow("yearly, March 15") << "1*4*O=3;M=15" << QDate(2026, 3, 15) << QDate(2030, 3, 14)
                                      << QByteArray("FREQ=YEARLY;COUNT=4;BYMONTHDAY=15;BYMONTH=3");
    QTest::newRow("yearly, 4th Thursday of November") << "1*4*O=11;D=+4TH" << QDate(2026, 11, 26)
                                                      << QDate(2029, 12, 1)
                                                      << QByteArray("FREQ=YEARLY;COUNT=4;BYDAY=TH;BYMONTH=11;BYSETPOS=4");
    QTest::newRow("every 2 years") << "2*4*" << QDate(2026, 6, 1) << QDate(2031, 6, 1)
                                   << QByteArray("FREQ=YEARLY;COUNT=3;INTERVAL=2");
    // Years without a 29 February are skipped, which leaves 2028, 2032 and 2036.
    QTest::newRow("yearly, February 29") << "1*4*" << QDate(2028, 2, 29) << QDate(2036, 3, 1)
                                         << QByteArray("FREQ=YEARLY;COUNT=3");
    // Ends centuries away: counted through the calendar's 400-year cycle.
    QTest::newRow("weekly for a year") << "1*2*D=TU" << thu << QDate(2027, 1, 1)
                                       << QByteArray("FREQ=WEEKLY;COUNT=53;BYDAY=TU");
    // Seven months a year have a 31st. The 1274 years from 2026 to 3299 give 8918, and 31 January
    // 3300 is one more.
    QTest::newRow("31st of each month until 3300") << "1*3*M=31" << QDate(2026, 1, 31)
                                                   << QDate(3300, 1, 31)
                                                   << QByteArray("FREQ=MONTHLY;COUNT=8919;BYMONTHDAY=31");
    // Twelve a year for 1274 years make 15288, and January 3300 adds the last.
    QTest::newRow("2nd Tuesday until 3300") << "1*3*D=+2TU" << QDate(2026, 1, 13)
                                            << QDate(3300, 1, 31)
                                            << QByteArray("FREQ=MONTHLY;COUNT=15289;BYDAY=TU;BYSETPOS=2");
    // From 2028 to 3696 there are 418 years divisible by 4. Twelve of them are century years not
    // divisible by 400, such as 2100, and have no leap day, which leaves 406.
    QTest::newRow("leap days until 3700") << "1*4*O=2;M=29" << QDate(2028, 2, 29) << QDate(3700, 3, 1)
                                          << QByteArray("FREQ=YEARLY;COUNT=406;BYMONTHDAY=29;BYMONTH=2");
}

void TestCalendar2Ics::rules()
{
    QFETCH(QString, rule);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QByteArray, rrule);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.start = QDateTime(start, QTime(9, 30));
    event.end = QDateTime(start, QTime(10, 0));
    event.rule = rule;
    // The end is given at midnight although the event starts at 09:30, so the count has to compare
    // dates; comparing the full times would lose an occurrence on the end date.
    event.ruleEnd = QDateTime(end, QTime(0, 0));
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    const QByteArray day = start.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Event\r\nDTSTART:" + day + "T093000\r\nDTEND:"
                                             + day + "T100000\r\nRRULE:" + rrule + "\r\n"));
    QString errors;
    const QByteArray expanded = testsupport::runPython(QString::fromLatin1(kExpand), {out.path},
                                                       &errors);
    // A null result means that the script did not run through, and the message then shows its
    // error output.
    QVERIFY2(!expanded.isNull(), qPrintable(errors));
    const QList<QByteArray> dates = expanded.trimmed().split(' ');
    QCOMPARE(dates.size(), 2);
    // The two checks together pin the count from both sides: a COUNT one too high would put the
    // last date past the end, and one too low would leave the next date within it.
    QVERIFY2(QDate::fromString(QString::fromLatin1(dates[0]), Qt::ISODate) <= end, expanded);
    QVERIFY2(QDate::fromString(QString::fromLatin1(dates[1]), Qt::ISODate) > end, expanded);
    // Every reader expands the series to COUNT occurrences, the last of them the one above.
    const QJsonArray events = readBack(out);
    QCOMPARE(events.size(), 1);
    const QJsonArray occurrences = events.at(0).toObject().value(QStringLiteral("occurrences")).toArray();
    // Takes the digits between "COUNT=", six characters long, and the next semicolon or the end:
    // "FREQ=DAILY;COUNT=6;INTERVAL=2" gives 6.
    const int count = rrule.mid(rrule.indexOf("COUNT=") + 6).split(';').first().toInt();
    QCOMPARE(occurrences.size(), count);
    // The first ten characters of an occurrence are its date; the rest is the clock time, which
    // the script does not print.
    QCOMPARE(occurrences.last().toString().left(10), QString::fromLatin1(dates[0]));
}

// The columns hold the stored exceptions, the EXDATE line expected and the starts left over. The
// series keeps COUNT=4 in each row with a rule, because removed starts are still counted by the
// rule and taken out afterwards.
void TestCalendar2Ics::exceptions_data()
{
    QTest::addColumn<int>("allDay");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QVariant>("exceptions");
    QTest::addColumn<QByteArray>("exdate");
    QTest::addColumn<QStringList>("occurrences");
    // Weekly on Tuesdays from 6 January 2026 to the 27th: COUNT=4, the 6th, 13th, 20th and 27th.
    const QString weekly = QStringLiteral("1*2*D=TU");
    // Pads the day to two digits, so at(6) is "2026-01-06T09:30:00", the form in which the readers
    // report a local time.
    const auto at = [](int day) { return QStringLiteral("2026-01-%1T09:30:00").arg(day, 2, 10, QLatin1Char('0')); };
    QTest::newRow("two removed, as the text a phone-data file holds") << 0 << weekly
        << QVariant(at(13) + ',' + at(20)) << QByteArray("EXDATE:20260113T093000,20260120T093000\r\n")
        << QStringList{at(6), at(27)};
    QTest::newRow("one removed, a date-time") << 0 << weekly
        << QVariant(QDateTime(QDate(2026, 1, 20), QTime(9, 30))) << QByteArray("EXDATE:20260120T093000\r\n")
        << QStringList{at(6), at(13), at(27)};
    QTest::newRow("a list of date-times") << 0 << weekly
        << QVariant(QVariantList{QDateTime(QDate(2026, 1, 27), QTime(9, 30))})
        << QByteArray("EXDATE:20260127T093000\r\n") << QStringList{at(6), at(13), at(20)};
    // The starts come out sorted and without repeats, the blank after a comma does no harm, and
    // "soon" is dropped without spoiling its neighbours.
    QTest::newRow("unsorted and repeated; a part that is no time left out") << 0 << weekly
        << QVariant(at(20) + QStringLiteral(", ") + at(13) + ',' + at(20) + QStringLiteral(",soon"))
        << QByteArray("EXDATE:20260113T093000,20260120T093000\r\n") << QStringList{at(6), at(27)};
    // An EXDATE without a value would be invalid, so the whole line is left out when no part can
    // be read as a time.
    QTest::newRow("nothing valid: no line") << 0 << weekly << QVariant(QStringLiteral("soon"))
        << QByteArray() << QStringList{at(6), at(13), at(20), at(27)};
    // The removed starts must have the same value type as DTSTART, so for an all-day series they
    // are written as dates.
    QTest::newRow("all-day: dates") << 1 << weekly << QVariant(QStringLiteral("2026-01-13T00:00:00"))
        << QByteArray("EXDATE;VALUE=DATE:20260113\r\n")
        << QStringList{"2026-01-06", "2026-01-20", "2026-01-27"};
    QTest::newRow("no rule: nothing to remove") << 0 << QString() << QVariant(at(13)) << QByteArray()
        << QStringList{at(6)};
}

void TestCalendar2Ics::exceptions()
{
    QFETCH(int, allDay);
    QFETCH(QString, rule);
    QFETCH(QVariant, exceptions);
    QFETCH(QByteArray, exdate);
    QFETCH(QStringList, occurrences);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.allDay = allDay;
    event.start = allDay ? QDate(2026, 1, 6).startOfDay() : QDateTime(QDate(2026, 1, 6), QTime(9, 30));
    event.end = allDay ? QDate(2026, 1, 7).startOfDay() : QDateTime(QDate(2026, 1, 6), QTime(10, 0));
    event.rule = rule;
    // Set even in the row without a rule, so that row also shows that an end alone makes no
    // series.
    event.ruleEnd = QDate(2026, 1, 27).startOfDay();
    event.exceptions = exceptions;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    const QByteArray times = allDay ? QByteArray("DTSTART;VALUE=DATE:20260106\r\nDTEND;VALUE=DATE:20260107\r\n")
                                    : QByteArray("DTSTART:20260106T093000\r\nDTEND:20260106T100000\r\n");
    // One fixed text is enough, since each row either has the weekly Tuesday rule or none.
    const QByteArray rrule = rule.isEmpty() ? QByteArray() : QByteArray("RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=TU\r\n");
    QCOMPARE(out.bytes, onlyEvent(event, "SUMMARY:Event\r\n" + times + rrule + exdate));
    // Every reader expands the series without the removed starts.
    QCOMPARE(readBack(out), QJsonArray{readEvent(event, occurrences, QStringLiteral("2026-01-07"))});
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file has to be included
// at the end because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCalendar2Ics)
#include "tst_calendar2ics.moc"
