// Reads an iCalendar file with KDE's calendar library and prints its events as JSON, one
// object each with the fields the other readers of the tests print, so all can be compared.
// Any warning the library gives while reading fails the run.

#include <KCalendarCore/Alarm>
#include <KCalendarCore/Event>
#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>
#include <KCalendarCore/Recurrence>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

// A date for an all-day event, else a floating date-time as written.
QString timeText(const QDateTime &time, bool allDay)
{
    if (!time.isValid())
        return QString();
    return allDay ? time.date().toString(Qt::ISODate)
                  : time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kcalendarread FILE.ics\n");
        return 2;
    }
    qInstallMessageHandler(collectWarnings);
    KCalendarCore::MemoryCalendar::Ptr calendar(
        new KCalendarCore::MemoryCalendar(QTimeZone::systemTimeZone()));
    KCalendarCore::ICalFormat format;
    const bool loaded = format.load(calendar, QString::fromLocal8Bit(argv[1]));
    qInstallMessageHandler(nullptr);
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (!g_warnings.isEmpty()) {
        for (const QString &warning : qAsConst(g_warnings))
            std::fprintf(stderr, "warning: %s\n", qPrintable(warning));
        return 1;
    }

    QJsonArray events;
    for (const KCalendarCore::Event::Ptr &event : calendar->rawEvents()) {
        const bool allDay = event->allDay();
        QJsonObject out;
        out.insert(QStringLiteral("uid"), event->uid());
        out.insert(QStringLiteral("summary"), event->summary());
        out.insert(QStringLiteral("location"), event->location());
        out.insert(QStringLiteral("description"), event->description());
        out.insert(QStringLiteral("allDay"), allDay);
        out.insert(QStringLiteral("start"), timeText(event->dtStart(), allDay));
        // The library gives an all-day event its last day; the file holds the day after it.
        const QDateTime end = event->hasEndDate() ? event->dtEnd() : QDateTime();
        out.insert(QStringLiteral("end"), timeText(allDay && end.isValid() ? end.addDays(1) : end,
                                                   allDay));
        QJsonArray alarms;
        for (const KCalendarCore::Alarm::Ptr &alarm : event->alarms())
            alarms.append(alarm->startOffset().asSeconds());
        out.insert(QStringLiteral("alarms"), alarms);
        QJsonArray occurrences;
        KCalendarCore::Recurrence *recurrence = event->recurrence();
        if (recurrence->recurs() && recurrence->duration() > 0) {
            const auto times = recurrence->timesInInterval(event->dtStart(),
                                                           recurrence->endDateTime());
            for (const QDateTime &time : times)
                occurrences.append(timeText(time, allDay));
        } else {
            occurrences.append(timeText(event->dtStart(), allDay));
        }
        out.insert(QStringLiteral("occurrences"), occurrences);
        events.append(out);
    }
    // By UID: the readers list the events in orders of their own.
    QList<QJsonValue> sorted(events.begin(), events.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return a.toObject().value(QStringLiteral("uid")).toString()
            < b.toObject().value(QStringLiteral("uid")).toString();
    });
    QJsonArray ordered;
    for (const QJsonValue &value : qAsConst(sorted))
        ordered.append(value);
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(QJsonDocument(ordered).toJson(QJsonDocument::Compact));
    out.write("\n");
    return 0;
}
