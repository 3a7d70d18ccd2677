#pragma once

#include "cnotetranslate.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class PRCalendarItem;

// Calendar events to one iCalendar document: a VEVENT per event with summary, location,
// description, start, end, an alarm and a recurrence rule. Lines end with CR LF.
class PDEXPORT_EXPORT CCalendar2iCSTranslate : public CNoteTranslate
{
public:
    explicit CCalendar2iCSTranslate(PRData *data);

    bool translate(CIDataExporter *target, const QString &title, int itemCount,
                   bool allItems) override;

private:
    // What a rule's detail text says; 0 where it says nothing.
    struct RuleDetails {
        int weekday = 0;
        int monthDay = 0;
        int setPos = 0;
        int month = 0;
    };

    bool translateHeader(CIDataExporter *target);
    bool translateDataAfter(CIDataExporter *target);
    void exportCalendarToIcs(CIDataExporter *target, PRCalendarItem *item);
    bool getDataTypeValue(PRCalendarItem *item, int column, QString &prefix, QString &value);
    QString translateRepeate(PRCalendarItem *item);
    QString translateAlarm(int minutes);
    QString getRepeateInfoByDay(int days, int interval);
    QString getRepeateInfoByWeek(const QDateTime &start, const QDateTime &end, int weekday,
                                 int days, int interval);
    QString getRepeateInfoByMonth(const QDateTime &start, const QDateTime &end, int weekday,
                                  int monthDay, int setPos, int days, int interval);
    QString getRepeateInfoByYear(const QDateTime &start, const QDateTime &end, int weekday,
                                 int monthDay, int setPos, int month, int days, int interval);

    static RuleDetails parseDetails(const QString &details);
    // The event's date-time as its lines show it: local time unless the event is all-day.
    static QDateTime eventTime(PRCalendarItem *item, int column);

    QMap<int, QString> m_prefixes;
    QList<int> m_columnOrder;
    // Room reused from event to event.
    QString m_event;
    QString m_scratch;
    // The alarm block last written and its minutes.
    QString m_alarm;
    int m_alarmMinutes = 0;
};
