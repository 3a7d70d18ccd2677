#include "ccalendar2icstranslate.h"

#include "text/linefolding.h"
#include "text/textappender.h"
#include "text/textsink.h"
#include "text/unitscan.h"

#include "host/log.h"
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "output/cidataexporter.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <functional>

// Column of a calendar record -> the line it gives, in the order an event's lines are written.
// Column 3, the recurrence end, has no line: it sets the rule's COUNT. The alarm comes last, as
// an event's alarm components follow its properties.
namespace {
struct PropertyRow {
    int column;
    const char *prefix;
};
const PropertyRow kProperties[] = {
    {0,  "SUMMARY:"},      // title
    {5,  "LOCATION:"},     // location
    {10, "DESCRIPTION:"},  // notes
    {1,  "DTSTART:"},      // start date-time
    {4,  "DTEND:"},        // end date-time
    {2,  "RRULE:"},        // recurrence rule text
    {11, "EXDATE:"},       // removed occurrences of the series, a sort value past the cells
    {8,  "TRIGGER:"},      // alarm offset in seconds
    {-1, nullptr}
};

const QString CRLF = QStringLiteral("\r\n");
const QString EVENT_BEGIN = QStringLiteral("BEGIN:VEVENT\r\n");
const QString EVENT_END = QStringLiteral("END:VEVENT\r\n");
const QString UID_PREFIX = QStringLiteral("UID:");
const QString STAMP_PREFIX = QStringLiteral("DTSTAMP:");
// An all-day event's start and its exclusive end are dates, and so are the starts it removes.
const QString ALL_DAY_START = QStringLiteral("DTSTART;VALUE=DATE:");
const QString ALL_DAY_END = QStringLiteral("DTEND;VALUE=DATE:");
const QString ALL_DAY_EXCEPTIONS = QStringLiteral("EXDATE;VALUE=DATE:");

const char *const kHeader[] = {"BEGIN:VCALENDAR", "PRODID:-//lumetrix//Corvanta//EN",
                               "VERSION:2.0"};
const char *const kAlarm[] = {"BEGIN:VALARM", "TRIGGER:-PT%1M", "ACTION:DISPLAY",
                              "DESCRIPTION:Reminder", "END:VALARM"};

enum Column { Title = 0, Start = 1, Rule = 2, RuleEnd = 3, End = 4, Location = 5, Alarm = 8,
              Notes = 10, Exceptions = 11 };

QString joinLines(const char *const *lines, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(lines[i]);
    return out.join(CRLF);
}

QString weekdayCode(int weekday)
{
    static const char *const codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(codes[weekday - 1]) : QString();
}

int weekdayNumber(const QString &code)
{
    static const char *const codes[] = {"TU", "WE", "TH", "FR", "SA", "SU"};
    for (int i = 0; i < 6; ++i) {
        if (code == QLatin1String(codes[i]))
            return i + 2;
    }
    return 1;
}

// TEXT cannot hold control characters other than the tab; they are left out.
QString withoutControls(const QString &text)
{
    const auto control = [](QChar c) {
        return (c < QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
                && c != QLatin1Char('\r'))
            || c.unicode() == 0x7f;
    };
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!control(c))
            kept += c;
    }
    return kept;
}

// An iCalendar TEXT value; readers cut an unescaped comma or semicolon as a separator.
QString icalText(const QString &text)
{
    return TextAppender::escape<Dialects::icalendarText>(withoutControls(text));
}

// A date as iCalendar's DATE value, yyyyMMdd.
QString dateText(const QDate &date)
{
    return QLocale::c().toString(date, QStringLiteral("yyyyMMdd"));
}

// An all-day event's dates: the start's date, and as its end the day after its last day (an
// end at midnight closes the day before it); without an end the event is one day long.
QString allDayDate(const PRCalendarItem *item, bool start)
{
    const QDate first = item->sortValue(1).toDateTime().date();
    if (start)
        return dateText(first);
    const QDateTime end = item->sortValue(4).toDateTime();
    QDate last = end.isValid() ? end.date() : first;
    if (end.isValid() && end.time() == QTime(0, 0) && last > first)
        last = last.addDays(-1);
    return dateText(qMax(last, first).addDays(1));
}

// A text of the UID's hash input, its length first so that neighbours cannot run together.
void addHashedText(QByteArray &input, const QString &text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    DecimalDigits digits;
    // Most cells are ASCII: their bytes are their units, narrowed in place after the length.
    const qsizetype start = input.size();
    const QLatin1String length = spellDecimal(size, digits);
    input.append(length.data(), length.size());
    input += ':';
    const qsizetype at = input.size();
    input.resize(at + size);
    const qsizetype narrowed = UnitScan::narrowPlain<UnitScan::NonAsciiOr<>>(units, size, input.data() + at);
    if (narrowed == size)
        return;
    const QByteArray bytes = text.toUtf8();
    input.resize(start);
    const QLatin1String octets = spellDecimal(bytes.size(), digits);
    input.append(octets.data(), octets.size());
    input += ':';
    input += bytes;
}

void putDigits(QChar *out, quint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = QLatin1Char(char('0' + value % 10));
}

// A day of month as iCalendar counts it: negative from the month's end; null when the month
// has no such day.
QDate monthDayDate(int year, int month, int monthDay)
{
    const int length = QDate(year, month, 1).daysInMonth();
    const int day = monthDay < 0 ? length + monthDay + 1 : monthDay;
    return day >= 1 && day <= length ? QDate(year, month, day) : QDate();
}

QVector<QDate> weekdaysIn(const QDate &first, const QDate &last, int weekday)
{
    QVector<QDate> dates;
    // Days past an invalid date stay invalid and compare equal, so the walk would never end.
    if (!first.isValid() || !last.isValid())
        return dates;
    QDate day = first.addDays((weekday - first.dayOfWeek() + 7) % 7);
    for (; day <= last; day = day.addDays(7))
        dates << day;
    return dates;
}

QVector<QDate> withWeekday(const QVector<QDate> &dates, int weekday)
{
    if (weekday == 0)
        return dates;
    QVector<QDate> kept;
    for (const QDate &date : dates) {
        if (date.dayOfWeek() == weekday)
            kept << date;
    }
    return kept;
}

QVector<QDate> atSetPos(const QVector<QDate> &dates, int setPos)
{
    if (setPos == 0)
        return dates;
    const int index = setPos > 0 ? setPos - 1 : dates.size() + setPos;
    if (index < 0 || index >= dates.size())
        return QVector<QDate>();
    return QVector<QDate>{dates.at(index)};
}

using PeriodDates = std::function<void(qint64 period, QVector<QDate> &dates)>;

// How many occurrences a series starting at `start` has up to and including the date `end`,
// the start itself counted first as iCalendar does even when the rule would not produce it.
// `dates` gives the occurrence dates of the k-th of `periods` periods (the last one holds the
// end), ascending. Every `cycle` periods the calendar repeats (400 Gregorian years, or every
// week), so far ends cost no more than a few cycles.
qint64 countOccurrences(const QDate &start, const QDate &end, qint64 periods, qint64 cycle,
                        const PeriodDates &dates)
{
    bool startProduced = false;
    const auto inRange = [&](qint64 from, qint64 to) {
        qint64 count = 0;
        QVector<QDate> found;
        for (qint64 k = from; k < to; ++k) {
            found.clear();
            dates(k, found);
            for (const QDate &date : qAsConst(found)) {
                if (!date.isValid() || date < start || date > end)
                    continue;
                if (date == start)
                    startProduced = true;
                ++count;
            }
        }
        return count;
    };
    qint64 count;
    if (periods > 3 * cycle) {
        // The periods strictly between the first and the last lie wholly inside the series.
        const qint64 cycles = (periods - 1 - cycle) / cycle;
        const qint64 resume = cycle + cycles * cycle;
        count = inRange(0, cycle) + cycles * inRange(cycle, 2 * cycle) + inRange(resume, periods);
    } else {
        count = inRange(0, periods);
    }
    return count + (startProduced ? 0 : 1);
}

// QStringRef::toInt: the few plain digits a rule's numbers hold are read directly, anything
// else as Qt reads it.
int ruleNumber(const QStringRef &text)
{
    if (text.isEmpty() || text.size() > 9)
        return text.toInt();
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return text.toInt();
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// One "name=number" part of a rule, the number in decimal.
void appendPart(QString &rule, const char *name, qint64 number)
{
    rule += QLatin1String(name);
    if (number < 0)
        rule += QLatin1Char('-');
    const quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    int count = 1;
    for (quint64 rest = magnitude; rest >= 10; rest /= 10)
        ++count;
    QChar digits[20];
    putDigits(digits, magnitude, count);
    rule.append(digits, count);
}

qint64 gcd(qint64 a, qint64 b)
{
    while (b != 0) {
        const qint64 rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Months and years after which weekdays and month lengths repeat.
const qint64 CYCLE_MONTHS = 4800;
const qint64 CYCLE_YEARS = 400;

} // namespace

CCalendar2iCSTranslate::CCalendar2iCSTranslate(PRData *data)
    : CNoteTranslate(data)
{
    // An event reads three of its cells besides its sort values: reading every cell ahead
    // costs more than it saves.
    m_preloadCells = false;
    for (const PropertyRow *row = kProperties; row->prefix; ++row) {
        if (row->column >= m_prefixes.size())
            m_prefixes.resize(row->column + 1);
        m_prefixes[row->column] = QString::fromLatin1(row->prefix);
        m_columnOrder << row->column;
    }
}

bool CCalendar2iCSTranslate::translate(CIDataExporter *target, const QString &, int itemCount,
                                       bool allItems)
{
    const int total = m_data->count(allItems ? PRData::AllRecords : PRData::MarkedRecords);
    if (total == 0)
        return true;
    translateHeader(target);
    // One stamp for the whole document: when it was made, in UTC.
    const QDateTime made = m_exportTime.isValid() ? m_exportTime.toUTC()
                                                  : QDateTime::currentDateTimeUtc();
    m_stampText = QLocale::c().toString(made, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    m_uidSeed.clear();
    addHashedText(m_uidSeed, target->ownerName());
    addHashedText(m_uidSeed, target->kindName());
    m_uidRepeats.clear();
    m_leftOut = 0;
    // Records of other classes are passed over without counting. An event without a start
    // cannot be placed in a calendar: it is left out, but counts as handled.
    const bool walked = walkRecords(
        itemCount, itemCount, allItems,
        [&](int, PRAbstractItem *record) {
            auto *event = static_cast<PRCalendarItem *>(record);
            if (eventTime(event, Start).isValid())
                exportCalendarToIcs(target, event);
            else
                ++m_leftOut;
            return RecordResult::Written;
        },
        [](PRAbstractItem *record) { return dynamic_cast<PRCalendarItem *>(record) != nullptr; });
    if (!walked)
        return false;
    if (m_leftOut > 0)
        Log("CCalendar2iCSTranslate", 1, "%d events without a valid start left out", m_leftOut);
    translateDataAfter(target);
    reportProgress(total, itemCount);
    return true;
}

bool CCalendar2iCSTranslate::translateHeader(CIDataExporter *target)
{
    return target->exportData(joinLines(kHeader, 3) + CRLF);
}

bool CCalendar2iCSTranslate::translateDataAfter(CIDataExporter *target)
{
    return target->exportData(QStringLiteral("END:VCALENDAR") + CRLF);
}

// The event's lines are gathered first, so the event's text is made in one piece; the texts
// are kept from event to event, so their room is reused.
void CCalendar2iCSTranslate::exportCalendarToIcs(CIDataExporter *target, PRCalendarItem *item)
{
    // Each column keeps its own line, so a date-time is written over the last one's room.
    m_lines.resize(m_columnOrder.size());
    const QString uid = eventUid(item);
    for (int i = 0; i < m_columnOrder.size(); ++i) {
        EventLine &line = m_lines[i];
        line.shown = getDataTypeValue(item, m_columnOrder.at(i), line.prefix, line.value)
            && !line.value.isEmpty();
    }
    m_event.resize(0);
    {
        TextAppender event(m_event);
        event << EVENT_BEGIN << UID_PREFIX << uid << CRLF << STAMP_PREFIX << m_stampText << CRLF;
        for (const EventLine &line : qAsConst(m_lines)) {
            if (!line.shown)
                continue;
            event << line.prefix;
            event << line.value;
            event << CRLF;
        }
        event << EVENT_END;
    }
    target->exportData(LineFolding::folded(m_event, m_folded), m_scratch);
}

// The SHA-1 of the owner, the kind and the record's cells, so the same record gets the same UID
// in every export; identical records are told apart by their number among them.
QString CCalendar2iCSTranslate::eventUid(const PRCalendarItem *item)
{
    // The input is built in one string kept from event to event.
    QByteArray &input = m_uidInput;
    input.resize(0);
    input += m_uidSeed;
    for (const QString &cell : item->values())
        addHashedText(input, cell);
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha1);
    // Identical records are counted by the digest's first eight bytes: a long calendar keeps
    // one number per event rather than its text.
    quint64 key;
    std::memcpy(&key, digest.constData(), sizeof key);
    const int repeat = m_uidRepeats[key]++;
    QByteArray uid = digest.toHex();
    if (repeat > 0)
        uid += '-' + QByteArray::number(repeat + 1);
    return QString::fromLatin1(uid);
}

QDateTime CCalendar2iCSTranslate::eventTime(PRCalendarItem *item, int column)
{
    const QDateTime time = item->sortValue(column).toDateTime();
    return item->getAllDay() != 0 ? time : time.toLocalTime();
}

bool CCalendar2iCSTranslate::getDataTypeValue(PRCalendarItem *item, int column, QString &prefix,
                                              QString &value)
{
    if (column < 0 || column >= m_prefixes.size() || m_prefixes.at(column).isNull())
        return false;
    prefix = m_prefixes.at(column);
    // Columns whose line shows another text than the cell's take no copy of the cell first.
    switch (column) {
    case Start:
    case End:
        if (item->getAllDay() != 0) {
            prefix = column == Start ? ALL_DAY_START : ALL_DAY_END;
            value = allDayDate(item, column == Start);
        } else {
            stamp(eventTime(item, column), m_day, value);
        }
        break;
    case Rule:
        value = translateRepeate(item);
        m_repeats = !value.isEmpty();
        break;
    case Exceptions:
        // Only a series has occurrences to remove; the rule's line comes first.
        if (item->getAllDay() != 0)
            prefix = ALL_DAY_EXCEPTIONS;
        value = m_repeats ? exceptionDates(item) : QString();
        break;
    case Alarm: {
        prefix.clear();
        // Only a record with an alarm offset has an alarm; an offset of 0 rings at the start.
        bool isNumber = false;
        const int seconds = item->sortValue(Alarm).toInt(&isNumber);
        value = isNumber ? translateAlarm(seconds / 60) : QString();
        break;
    }
    case Title:
    case Location:
    case Notes:
        value = icalText(item->value(column));
        break;
    default:
        value = item->value(column);
        break;
    }
    return true;
}

// EXDATE takes the value type of DTSTART: dates for an all-day event, else local date-times.
QString CCalendar2iCSTranslate::exceptionDates(PRCalendarItem *item)
{
    const QVariant cell = item->sortValue(Exceptions);
    if (!cell.isValid())
        return QString();
    // A host may give a list; a phone-data file gives a date-time, or a text of several.
    const QVariantList parts = cell.userType() == QMetaType::QVariantList
            || cell.userType() == QMetaType::QStringList
        ? cell.toList() : QVariantList{cell};
    QVector<QDateTime> times;
    for (const QVariant &part : parts) {
        if (part.userType() == QMetaType::QDateTime) {
            times << part.toDateTime();
            continue;
        }
        for (const QString &text : part.toString().split(QLatin1Char(',')))
            times << QDateTime::fromString(text.trimmed(), Qt::ISODate);
    }
    const bool allDay = item->getAllDay() != 0;
    QStringList values;
    for (const QDateTime &time : qAsConst(times)) {
        if (!time.isValid())
            continue;
        QString text;
        if (allDay)
            text = dateText(time.date());
        else
            stamp(time.toLocalTime(), m_day, text);
        values << text;
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values.join(QLatin1Char(','));
}

QString CCalendar2iCSTranslate::translateAlarm(int minutes)
{
    // Most events of a calendar share their alarm; the last block is kept for the next event.
    if (m_alarm.isEmpty() || minutes != m_alarmMinutes) {
        // The trigger always lies before the start; the duration itself has no sign.
        m_alarm = joinLines(kAlarm, 5).arg(qAbs(qint64(minutes)));
        m_alarmMinutes = minutes;
    }
    return m_alarm;
}

// Four-digit years are spelled directly: the same ASCII as the C locale's format, written over
// the text's own room when it has it.
void CCalendar2iCSTranslate::stamp(const QDateTime &time, StampDay &day, QString &out)
{
    if (!time.isValid()) {
        out.clear();
        return;
    }
    const QDate date = time.date();
    if (date.toJulianDay() != day.julianDay) {
        date.getDate(&day.year, &day.month, &day.day);
        day.julianDay = date.toJulianDay();
    }
    if (day.year < 1 || day.year > 9999) {
        out = QLocale::c()
                  .toString(time, QStringLiteral("yyyyMMdd hhmmss"))
                  .trimmed()
                  .replace(QLatin1Char(' '), QLatin1Char('T'));
        return;
    }
    const QTime clock = time.time();
    out.resize(15);
    QChar *digits = out.data();
    putDigits(digits, day.year, 4);
    putDigits(digits + 4, day.month, 2);
    putDigits(digits + 6, day.day, 2);
    digits[8] = QLatin1Char('T');
    putDigits(digits + 9, clock.hour(), 2);
    putDigits(digits + 11, clock.minute(), 2);
    putDigits(digits + 13, clock.second(), 2);
}

CCalendar2iCSTranslate::RuleDetails CCalendar2iCSTranslate::parseDetails(const QString &details)
{
    RuleDetails out;
    const auto numberUpToComma = [](const QString &token) {
        const int comma = token.indexOf(QLatin1Char(','));
        return token.mid(2, comma < 0 ? -1 : comma - 2).toInt();
    };
    for (const QString &token : details.split(QLatin1Char(';'))) {
        if (token.startsWith(QLatin1Char('D'))) {
            const QString code = token.right(2);
            out.weekday = weekdayNumber(code);
            if (token.contains(QLatin1Char('+'))) {
                QString rest = token;
                rest.remove(code);
                out.setPos = rest.mid(3).toInt();
            }
        } else if (token.startsWith(QLatin1Char('S'))) {
            out.setPos = token.mid(2).toInt();
        } else if (token.startsWith(QLatin1Char('O'))) {
            out.month = numberUpToComma(token);
        } else if (token.startsWith(QLatin1Char('M'))) {
            out.monthDay = numberUpToComma(token);
        }
    }
    return out;
}

QString CCalendar2iCSTranslate::translateRepeate(PRCalendarItem *item)
{
    // Most events do not repeat: no value to convert at all.
    const QVariant ruleValue = item->sortValue(Rule);
    if (!ruleValue.isValid())
        return QString();
    const QString rule = ruleValue.toString();
    if (rule.isEmpty())
        return QString();
    // The first three of the parts between stars, read in place.
    const int firstStar = rule.indexOf(QLatin1Char('*'));
    const int secondStar = firstStar < 0 ? -1 : rule.indexOf(QLatin1Char('*'), firstStar + 1);
    if (secondStar < 0)
        return QString();
    const int thirdStar = rule.indexOf(QLatin1Char('*'), secondStar + 1);
    // An interval below 1 means every period.
    const int interval = qMax(1, ruleNumber(rule.leftRef(firstStar)));
    const int frequency = ruleNumber(rule.midRef(firstStar + 1, secondStar - firstStar - 1));
    const QString details = rule.mid(secondStar + 1,
                                     thirdStar < 0 ? -1 : thirdStar - secondStar - 1);
    // Counted in the clock the event's own lines are written in.
    const QDateTime start = eventTime(item, Start);
    const QDateTime end = item->sortValue(RuleEnd).toDateTime().isValid()
        ? eventTime(item, RuleEnd) : QDateTime();
    const int days = start.isValid() && end.isValid() ? int(start.daysTo(end)) : -1;
    const RuleDetails d = details.isEmpty() ? RuleDetails() : parseDetails(details);
    switch (frequency) {
    case 1: return getRepeateInfoByDay(days, interval);
    case 2: return getRepeateInfoByWeek(start, end, d.weekday, days, interval);
    case 3: return getRepeateInfoByMonth(start, end, d.weekday, d.monthDay, d.setPos, days,
                                         interval);
    case 4: return getRepeateInfoByYear(start, end, d.weekday, d.monthDay, d.setPos, d.month,
                                        days, interval);
    default: return QString();
    }
}

// Every rule counts its occurrences up to the end date (an end on the start's own date gives
// one); no valid end, or an end before the start, gives an open series.

QString CCalendar2iCSTranslate::getRepeateInfoByDay(int days, int interval)
{
    QString rule = QStringLiteral("FREQ=DAILY");
    if (days >= 0)
        appendPart(rule, ";COUNT=", days / interval + 1);
    if (interval >= 2)
        appendPart(rule, ";INTERVAL=", interval);
    return rule;
}

QString CCalendar2iCSTranslate::getRepeateInfoByWeek(const QDateTime &start, const QDateTime &end,
                                                     int weekday, int days, int interval)
{
    QString rule = QStringLiteral("FREQ=WEEKLY");
    if (days >= 0) {
        const QDate first = start.date();
        const QDate last = end.date();
        // Days after the Monday of the start's week (iCalendar's default week start): the k-th
        // occurrence lies k intervals of weeks and the rule's weekday after it.
        const qint64 startOffset = first.dayOfWeek() - 1;
        const qint64 endOffset = startOffset + first.daysTo(last);
        const qint64 dayOffset = (weekday != 0 ? weekday : first.dayOfWeek()) - 1;
        const qint64 step = qint64(interval) * 7;
        // The occurrences of the later weeks up to the end, the first week's when it lies from
        // the start to the end, and the start itself when the rule does not produce it.
        qint64 count = dayOffset <= endOffset ? (endOffset - dayOffset) / step : 0;
        if (dayOffset >= startOffset && dayOffset <= endOffset)
            ++count;
        if (dayOffset != startOffset)
            ++count;
        appendPart(rule, ";COUNT=", count);
    }
    if (interval > 1)
        appendPart(rule, ";INTERVAL=", interval);
    if (weekday != 0) {
        rule += QLatin1String(";BYDAY=");
        rule += weekdayCode(weekday);
    }
    return rule;
}

QString CCalendar2iCSTranslate::getRepeateInfoByMonth(const QDateTime &start,
                                                      const QDateTime &end, int weekday,
                                                      int monthDay, int setPos, int days,
                                                      int interval)
{
    QString rule = QStringLiteral("FREQ=MONTHLY");
    if (days >= 0) {
        const QDate first = start.date();
        const QDate last = end.date();
        const qint64 firstMonth = qint64(first.year()) * 12 + first.month() - 1;
        const qint64 lastMonth = qint64(last.year()) * 12 + last.month() - 1;
        const qint64 periods = (lastMonth - firstMonth) / interval + 1;
        const qint64 cycle = CYCLE_MONTHS / gcd(CYCLE_MONTHS, interval);
        const qint64 count = countOccurrences(first, last, periods, cycle,
                                              [&](qint64 k, QVector<QDate> &dates) {
            const qint64 index = firstMonth + k * interval;
            const QDate month(int(index / 12), int(index % 12) + 1, 1);
            QVector<QDate> candidates;
            if (monthDay != 0)
                candidates = withWeekday({monthDayDate(month.year(), month.month(), monthDay)},
                                         weekday);
            else if (weekday != 0)
                candidates = weekdaysIn(month, month.addDays(month.daysInMonth() - 1), weekday);
            else
                candidates << monthDayDate(month.year(), month.month(), first.day());
            candidates.removeAll(QDate());
            dates = atSetPos(candidates, setPos);
        });
        appendPart(rule, ";COUNT=", count);
    }
    if (interval > 1)
        appendPart(rule, ";INTERVAL=", interval);
    if (monthDay != 0)
        appendPart(rule, ";BYMONTHDAY=", monthDay);
    if (weekday != 0) {
        rule += QLatin1String(";BYDAY=");
        rule += weekdayCode(weekday);
    }
    if (setPos != 0)
        appendPart(rule, ";BYSETPOS=", setPos);
    return rule;
}

QString CCalendar2iCSTranslate::getRepeateInfoByYear(const QDateTime &start, const QDateTime &end,
                                                     int weekday, int monthDay, int setPos,
                                                     int month, int days, int interval)
{
    QString rule = QStringLiteral("FREQ=YEARLY");
    if (days >= 0) {
        const QDate first = start.date();
        const QDate last = end.date();
        const bool monthValid = month >= 1 && month <= 12;
        const qint64 periods = (last.year() - first.year()) / interval + 1;
        const qint64 cycle = CYCLE_YEARS / gcd(CYCLE_YEARS, interval);
        const qint64 count = countOccurrences(first, last, periods, cycle,
                                              [&](qint64 k, QVector<QDate> &dates) {
            const int year = int(first.year() + k * interval);
            const QDate january(year, 1, 1);
            if (month != 0 && !monthValid)
                return;
            QVector<QDate> candidates;
            if (monthDay != 0) {
                // Without a month the day of month stands in every month of the year.
                for (int m = monthValid ? month : 1; m <= (monthValid ? month : 12); ++m)
                    candidates << monthDayDate(year, m, monthDay);
                candidates.removeAll(QDate());
                candidates = withWeekday(candidates, weekday);
            } else if (weekday != 0) {
                const QDate from = monthValid ? QDate(year, month, 1) : january;
                const QDate to = monthValid ? from.addDays(from.daysInMonth() - 1)
                                            : QDate(year, 12, 31);
                candidates = weekdaysIn(from, to, weekday);
            } else {
                candidates << QDate(year, monthValid ? month : first.month(), first.day());
                candidates.removeAll(QDate());
            }
            dates = atSetPos(candidates, setPos);
        });
        appendPart(rule, ";COUNT=", count);
    }
    if (interval > 1)
        appendPart(rule, ";INTERVAL=", interval);
    if (monthDay != 0)
        appendPart(rule, ";BYMONTHDAY=", monthDay);
    if (weekday != 0) {
        rule += QLatin1String(";BYDAY=");
        rule += weekdayCode(weekday);
    }
    if (month != 0)
        appendPart(rule, ";BYMONTH=", month);
    if (setPos != 0)
        appendPart(rule, ";BYSETPOS=", setPos);
    return rule;
}
