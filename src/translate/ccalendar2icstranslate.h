#pragma once

#include "cnotetranslate.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVector>
#include <QString>

#include <limits>

class PRCalendarItem;

// Calendar events to one iCalendar document: a VEVENT per event with its UID and stamp, summary,
// location, description, start, end, a recurrence rule and its removed occurrences, and the
// alarm it has. Lines end with
// CR LF and are folded at 75 octets.
class PDEXPORT_EXPORT CCalendar2iCSTranslate : public CNoteTranslate
{
public:
    explicit CCalendar2iCSTranslate(PRData *data);

    bool translate(CIDataExporter *target, const QString &title, int itemCount,
                   bool allItems) override;

    // The moment DTSTAMP gives; without one, the time translate starts.
    void setExportTime(const QDateTime &time) { m_exportTime = time; }
    // How many events of the last translate were left out for want of a valid start.
    int eventsLeftOut() const { return m_leftOut; }

private:
    // What a rule's detail text says; 0 where it says nothing.
    struct RuleDetails {
        int weekday = 0;
        int monthDay = 0;
        int setPos = 0;
        int month = 0;
    };

    // A calendar date and its year, month and day, as last converted.
    struct StampDay {
        qint64 julianDay = std::numeric_limits<qint64>::min();
        int year = 0;
        int month = 0;
        int day = 0;
    };

    bool translateHeader(CIDataExporter *target);
    bool translateDataAfter(CIDataExporter *target);
    void exportCalendarToIcs(CIDataExporter *target, PRCalendarItem *item);
    QString eventUid(const PRCalendarItem *item);
    bool getDataTypeValue(PRCalendarItem *item, int column, QString &prefix, QString &value);
    QString translateRepeate(PRCalendarItem *item);
    // The removed occurrences (sort value 11: date-times, or a text of them joined by commas)
    // as EXDATE's value list, ascending; empty when there are none.
    QString exceptionDates(PRCalendarItem *item);
    QString translateAlarm(int minutes);
    QString getRepeateInfoByDay(int days, int interval);
    QString getRepeateInfoByWeek(const QDateTime &start, const QDateTime &end, int weekday,
                                 int days, int interval);
    QString getRepeateInfoByMonth(const QDateTime &start, const QDateTime &end, int weekday,
                                  int monthDay, int setPos, int days, int interval);
    QString getRepeateInfoByYear(const QDateTime &start, const QDateTime &end, int weekday,
                                 int monthDay, int setPos, int month, int days, int interval);

    static RuleDetails parseDetails(const QString &details);
    // Sets out to the date-time as "yyyyMMdd hhmmss" in the C locale, the space made a "T";
    // empty when it is not valid. `day` keeps the date last converted, as the events of one day
    // follow each other.
    static void stamp(const QDateTime &time, StampDay &day, QString &out);
    // The event's date-time as its lines show it: local time unless the event is all-day.
    static QDateTime eventTime(PRCalendarItem *item, int column);

    // Each column's prefix at its index; null where a column has none.
    QVector<QString> m_prefixes;
    QList<int> m_columnOrder;
    // One line of an event: its prefix and its value, and whether the event shows it.
    struct EventLine {
        QString prefix;
        QString value;
        bool shown = false;
    };

    // Room reused from event to event.
    QVector<EventLine> m_lines;
    QString m_event;
    QString m_scratch;
    StampDay m_day;
    // Whether the event being written has a rule line.
    bool m_repeats = false;
    // The alarm block last written and its minutes.
    QString m_alarm;
    int m_alarmMinutes = 0;
    QString m_folded;

    QDateTime m_exportTime;
    QString m_stampText;
    // Owner and kind, where every UID's hash input starts, and how often each UID was given.
    QByteArray m_uidSeed;
    QByteArray m_uidInput;
    QHash<quint64, int> m_uidRepeats;
    int m_leftOut = 0;
};
