#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "output/cplainfileexporter.h"
#include "support/testsupport.h"
#include "translate/ccalendar2icstranslate.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kColumns{QStringLiteral("Title"), QStringLiteral("Start"),
                           QStringLiteral("Repeat"), QStringLiteral("Repeat end"),
                           QStringLiteral("End"), QStringLiteral("Location"),
                           QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("Alarm"),
                           QStringLiteral("9"), QStringLiteral("Notes")};

const QByteArray kHeader("\xEF\xBB\xBF"
                         "BEGIN:VCALENDAR\r\nPRODID:-//lumetrix//Corvanta//EN\r\nVERSION:2.0\r\n");

QByteArray alarm(int minutes)
{
    return "BEGIN:VALARM\r\nTRIGGER:-PT" + QByteArray::number(minutes)
        + "M\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n";
}

struct Event {
    QString title = QStringLiteral("Event");
    QString location;
    QString notes;
    QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 30));
    QDateTime end = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
    QVariant alarm;
    QString rule;
    QDateTime ruleEnd;
    int allDay = 0;
    int flags = 0;
};

void addEvent(PRData &data, const Event &event)
{
    QStringList values;
    for (int i = 0; i < 11; ++i)
        values << QString();
    values[0] = event.title;
    values[5] = event.location;
    values[10] = event.notes;
    values[1] = QStringLiteral("shown start");
    auto *item = new PRCalendarItem(values, event.allDay);
    item->setSortValue(1, event.start);
    item->setSortValue(4, event.end);
    if (event.alarm.isValid())
        item->setSortValue(8, event.alarm);
    if (!event.rule.isEmpty())
        item->setSortValue(2, event.rule);
    if (event.ruleEnd.isValid())
        item->setSortValue(3, event.ruleEnd);
    item->setFlags(event.flags);
    data.addItem(item);
}

struct Output {
    QTemporaryDir base;
    QString path;
    bool result = false;
    QByteArray bytes;
};

bool stopAtOnce(void *, int, int)
{
    return true;
}

void translate(PRData &data, Output &out, int itemCount, bool allItems,
               ProgressCallback callback = nullptr)
{
    CPlainFileExporter target(QStringLiteral(".ics"), false);
    target.setCodec(QStringLiteral("UTF-8"), true);
    QVERIFY(target.initExporter(QDir(out.base.path()), QStringLiteral("Ann"),
                                QStringLiteral("Calendar")));
    CCalendar2iCSTranslate translator(&data);
    translator.setProgressCallback(callback, nullptr);
    out.result = translator.translate(&target, QString(), itemCount, allItems);
    target.finish(out.result);
    out.path = out.base.filePath(QStringLiteral("Calendar/Ann's Calendar.ics"));
    out.bytes = testsupport::readAll(out.path);
}

QByteArray onlyEvent(const QByteArray &lines)
{
    return kHeader + "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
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

class TestCalendar2Ics : public QObject
{
    Q_OBJECT

private slots:
    void document();
    void alarms_data();
    void alarms();
    void allDayKeepsItsClock_data();
    void allDayKeepsItsClock();
    void startsOfSeveralEvents();
    void filteredCountZeroWritesNothing();
    void unmarkedSkippedAndItemCount();
    void stopLeavesNoDocument();
    void rules_data();
    void rules();
};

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
    QCOMPARE(out.bytes, onlyEvent("SUMMARY:Lunch, team; a\\b\\nnext\r\n"
                                  "LOCATION:Room 1\\nFloor 2\r\n"
                                  "DESCRIPTION:a\\nb\\nc\r\n"
                                  "DTSTART:20260131T093000\r\n"
                                  "DTEND:20260131T103000\r\n"
                                  + alarm(15)
                                  + "RRULE:FREQ=DAILY;COUNT=11\r\n"));
    QCOMPARE(testsupport::runPython(QString::fromLatin1(kExpand), {out.path}),
             QByteArray("2026-02-10 2026-02-11\n"));
    const QByteArray summary = testsupport::runPython(
        QStringLiteral("import sys, icalendar\n"
                       "event = icalendar.Calendar.from_ical(open(sys.argv[1], encoding='utf-8-sig').read())"
                       ".walk('VEVENT')[0]\n"
                       "sys.stdout.buffer.write(repr([str(event[k]) for k in "
                       "('SUMMARY', 'LOCATION', 'DESCRIPTION')]).encode())\n"),
        {out.path});
    QCOMPARE(summary, QByteArray("['Lunch, team; a\\\\b\\nnext', 'Room 1\\nFloor 2', 'a\\nb\\nc']"));
}

void TestCalendar2Ics::alarms_data()
{
    QTest::addColumn<QVariant>("offset");
    QTest::addColumn<int>("minutes");
    QTest::newRow("15 minutes before") << QVariant(-900) << 15;
    QTest::newRow("positive offset") << QVariant(900) << 15;
    QTest::newRow("no alarm") << QVariant() << 0;
    QTest::newRow("under a minute") << QVariant(-59) << 0;
    QTest::newRow("a day before") << QVariant(-86400) << 1440;
}

void TestCalendar2Ics::alarms()
{
    QFETCH(QVariant, offset);
    QFETCH(int, minutes);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.alarm = offset;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent("SUMMARY:Event\r\nDTSTART:20260101T093000\r\n"
                                  "DTEND:20260101T100000\r\n" + alarm(minutes)));
    const QByteArray trigger = testsupport::runPython(
        QStringLiteral("import sys, icalendar\n"
                       "cal = icalendar.Calendar.from_ical(open(sys.argv[1], encoding='utf-8-sig').read())\n"
                       "print(int(cal.walk('VALARM')[0].decoded('TRIGGER').total_seconds()))\n"),
        {out.path});
    QCOMPARE(trigger, QByteArray::number(-60 * minutes) + '\n');
}

void TestCalendar2Ics::allDayKeepsItsClock_data()
{
    QTest::addColumn<int>("allDay");
    QTest::addColumn<QByteArray>("start");
    // 10:30 at UTC+1 is 09:30 in the tests' local time, UTC.
    QTest::newRow("timed: local time") << 0 << QByteArray("20260131T093000");
    QTest::newRow("all-day: as given") << 1 << QByteArray("20260131T103000");
}

void TestCalendar2Ics::allDayKeepsItsClock()
{
    QFETCH(int, allDay);
    QFETCH(QByteArray, start);
    PRData data(PRData::Calendar, kColumns);
    Event event;
    event.start = QDateTime(QDate(2026, 1, 31), QTime(10, 30), Qt::OffsetFromUTC, 3600);
    event.end = QDateTime();
    event.allDay = allDay;
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    QCOMPARE(out.bytes, onlyEvent("SUMMARY:Event\r\nDTSTART:" + start + "\r\n" + alarm(0)));
}

void TestCalendar2Ics::startsOfSeveralEvents()
{
    // Days change between events and come back; years keep four digits, or more past 9999.
    const QList<QDateTime> starts{QDateTime(QDate(2026, 1, 31), QTime(23, 30)),
                                  QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
                                  QDateTime(QDate(2026, 1, 31), QTime(8, 5, 9)),
                                  QDateTime(QDate(999, 12, 31), QTime(7, 0)),
                                  QDateTime(QDate(10000, 1, 1), QTime(9, 30))};
    PRData data(PRData::Calendar, kColumns);
    for (const QDateTime &start : starts) {
        Event event;
        event.start = start;
        event.end = QDateTime();
        addEvent(data, event);
    }
    Output out;
    translate(data, out, starts.size(), true);
    QByteArray expected = kHeader;
    for (const char *start : {"20260131T233000", "20260201T000000", "20260131T080509",
                              "09991231T070000", "100000101T093000"}) {
        expected += "BEGIN:VEVENT\r\nSUMMARY:Event\r\nDTSTART:" + QByteArray(start) + "\r\n"
            + alarm(0) + "END:VEVENT\r\n";
    }
    QCOMPARE(out.bytes, expected + "END:VCALENDAR\r\n");
}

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
    QCOMPARE(out.bytes, onlyEvent("SUMMARY:first\r\nDTSTART:20260101T093000\r\n"
                                  "DTEND:20260101T100000\r\n" + alarm(0)));

    Output none;
    translate(data, none, 0, false);
    QCOMPARE(none.bytes, kHeader + "END:VCALENDAR\r\n");
}

void TestCalendar2Ics::stopLeavesNoDocument()
{
    PRData data(PRData::Calendar, kColumns);
    addEvent(data, Event());
    Output out;
    translate(data, out, 1, true, stopAtOnce);
    QVERIFY(!out.result);
    QVERIFY(!QFileInfo::exists(out.base.filePath(QStringLiteral("Calendar"))));
}

void TestCalendar2Ics::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QByteArray>("rrule");

    const QDate thu(2026, 1, 1);
    QTest::newRow("daily") << "1*1*" << thu << thu.addDays(10) << QByteArray("FREQ=DAILY;COUNT=11");
    QTest::newRow("every 2 days") << "2*1*" << thu << thu.addDays(10)
                                  << QByteArray("FREQ=DAILY;COUNT=6;INTERVAL=2");
    QTest::newRow("every 3 days") << "3*1*" << thu << thu.addDays(10)
                                  << QByteArray("FREQ=DAILY;COUNT=4;INTERVAL=3");
    QTest::newRow("interval 0 is 1") << "0*1*" << thu << thu.addDays(10)
                                     << QByteArray("FREQ=DAILY;COUNT=11");
    QTest::newRow("signed interval") << " +2*1*" << thu << thu.addDays(10)
                                     << QByteArray("FREQ=DAILY;COUNT=6;INTERVAL=2");
    QTest::newRow("interval not a number") << "x2*1*" << thu << thu.addDays(10)
                                           << QByteArray("FREQ=DAILY;COUNT=11");
    QTest::newRow("end on the start date") << "1*1*" << thu << thu << QByteArray("FREQ=DAILY;COUNT=1");
    QTest::newRow("weekly, start's weekday") << "1*2*" << thu << thu.addDays(14)
                                             << QByteArray("FREQ=WEEKLY;COUNT=3");
    QTest::newRow("weekly on Thursday, every 2") << "2*2*D=TH" << thu << thu.addDays(28)
                                                 << QByteArray("FREQ=WEEKLY;COUNT=3;INTERVAL=2;BYDAY=TH");
    QTest::newRow("weekly on an earlier weekday") << "1*2*D=TU" << thu << thu.addDays(14)
                                                  << QByteArray("FREQ=WEEKLY;COUNT=3;BYDAY=TU");
    QTest::newRow("weekly on a later weekday") << "1*2*D=SA" << thu << thu.addDays(14)
                                               << QByteArray("FREQ=WEEKLY;COUNT=3;BYDAY=SA");
    QTest::newRow("weekly on Monday, every 2") << "2*2*D=MO" << thu << thu.addDays(30)
                                               << QByteArray("FREQ=WEEKLY;COUNT=3;INTERVAL=2;BYDAY=MO");
    QTest::newRow("monthly on the 15th") << "1*3*M=15" << QDate(2026, 1, 15) << QDate(2026, 5, 20)
                                         << QByteArray("FREQ=MONTHLY;COUNT=5;BYMONTHDAY=15");
    QTest::newRow("monthly on the 31st") << "1*3*M=31" << QDate(2026, 1, 31) << QDate(2026, 6, 30)
                                         << QByteArray("FREQ=MONTHLY;COUNT=3;BYMONTHDAY=31");
    QTest::newRow("monthly, 2nd Tuesday") << "1*3*D=+2TU" << QDate(2026, 1, 13) << QDate(2026, 6, 1)
                                          << QByteArray("FREQ=MONTHLY;COUNT=5;BYDAY=TU;BYSETPOS=2");
    QTest::newRow("monthly, last Friday") << "1*3*D=FR;S=-1" << QDate(2026, 1, 30)
                                          << QDate(2026, 4, 30)
                                          << QByteArray("FREQ=MONTHLY;COUNT=4;BYDAY=FR;BYSETPOS=-1");
    QTest::newRow("every 2 months, start's day") << "2*3*" << QDate(2026, 1, 10)
                                                 << QDate(2026, 9, 9)
                                                 << QByteArray("FREQ=MONTHLY;COUNT=4;INTERVAL=2");
    QTest::newRow("yearly, March 15") << "1*4*O=3;M=15" << QDate(2026, 3, 15) << QDate(2030, 3, 14)
                                      << QByteArray("FREQ=YEARLY;COUNT=4;BYMONTHDAY=15;BYMONTH=3");
    QTest::newRow("yearly, 4th Thursday of November") << "1*4*O=11;D=+4TH" << QDate(2026, 11, 26)
                                                      << QDate(2029, 12, 1)
                                                      << QByteArray("FREQ=YEARLY;COUNT=4;BYDAY=TH;BYMONTH=11;BYSETPOS=4");
    QTest::newRow("every 2 years") << "2*4*" << QDate(2026, 6, 1) << QDate(2031, 6, 1)
                                   << QByteArray("FREQ=YEARLY;COUNT=3;INTERVAL=2");
    QTest::newRow("yearly, February 29") << "1*4*" << QDate(2028, 2, 29) << QDate(2036, 3, 1)
                                         << QByteArray("FREQ=YEARLY;COUNT=3");
    // Ends centuries away: counted through the calendar's 400-year cycle.
    QTest::newRow("weekly for a year") << "1*2*D=TU" << thu << QDate(2027, 1, 1)
                                       << QByteArray("FREQ=WEEKLY;COUNT=53;BYDAY=TU");
    QTest::newRow("31st of each month until 3300") << "1*3*M=31" << QDate(2026, 1, 31)
                                                   << QDate(3300, 1, 31)
                                                   << QByteArray("FREQ=MONTHLY;COUNT=8919;BYMONTHDAY=31");
    QTest::newRow("2nd Tuesday until 3300") << "1*3*D=+2TU" << QDate(2026, 1, 13)
                                            << QDate(3300, 1, 31)
                                            << QByteArray("FREQ=MONTHLY;COUNT=15289;BYDAY=TU;BYSETPOS=2");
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
    event.ruleEnd = QDateTime(end, QTime(0, 0));
    addEvent(data, event);
    Output out;
    translate(data, out, 1, true);
    const QByteArray day = start.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    QCOMPARE(out.bytes, onlyEvent("SUMMARY:Event\r\nDTSTART:" + day + "T093000\r\nDTEND:" + day
                                  + "T100000\r\n" + alarm(0) + "RRULE:" + rrule + "\r\n"));
    QString errors;
    const QByteArray expanded = testsupport::runPython(QString::fromLatin1(kExpand), {out.path},
                                                       &errors);
    QVERIFY2(!expanded.isNull(), qPrintable(errors));
    const QList<QByteArray> dates = expanded.trimmed().split(' ');
    QCOMPARE(dates.size(), 2);
    QVERIFY2(QDate::fromString(QString::fromLatin1(dates[0]), Qt::ISODate) <= end, expanded);
    QVERIFY2(QDate::fromString(QString::fromLatin1(dates[1]), Qt::ISODate) > end, expanded);
}

QTEST_GUILESS_MAIN(TestCalendar2Ics)
#include "tst_calendar2ics.moc"
