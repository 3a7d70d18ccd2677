/*
 * Runs the tool's demo command in a temporary folder and checks the notes and calendar documents
 * it writes, then checks that a cancelled calendar export leaves no result folder. The calendar is
 * read back by independent readers and compared with a hand-written list of expected events,
 * matched by summary. The notes are decoded and searched for picture references, each of which
 * must lead to a file. The second test needs its own demo run first, because that run writes the
 * phone file it exports from.
 */
#include "support/testsupport.h"

#include "support/calendarreaders.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString tool()
{
    return QStringLiteral(PDEXPORT_BIN_DIR "/pdexport");
}

// Returns -1 when the tool does not start or is still running after two minutes, so a hang fails
// the comparison of exit codes. Standard error is not handed back.
int runTool(const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(tool(), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitCode();
}

// What every reader must read of the sample phone's calendar, worked out from its records: the
// texts whole, the alarms the records have (none where the alarm cell is empty), the birthday
// as dates, and each series' occurrences, the start counted first.
struct DemoEvent {
    const char *summary;
    const char *location;
    const char *description;
    // The order counts, as the list is compared as a JSON array. An empty list means no alarm,
    // while {0} means one alarm at offset 0.
    QList<int> alarms;
    QStringList occurrences;
};

// Steps by calendar days, so the time of day stays the same. A start of 2026-02-01T08:00:00 with
// count 6 and step 2 gives 1, 3, 5, 7, 9 and 11 February, each at 08:00.
QStringList series(const QString &first, int count, int stepDays)
{
    const QDateTime start = QDateTime::fromString(first, Qt::ISODate);
    QStringList times;
    for (int i = 0; i < count; ++i)
        times << start.addDays(qint64(i) * stepDays).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return times;
}

const QList<DemoEvent> &demoEvents()
{
    // Series without a fixed step in days are written out. Yoga starts on a Thursday and goes on
    // each Tuesday, so its first gap is 5 days and the next 7; the book club meets on second
    // Tuesdays, with gaps of 28, 35 and 28 days; the rent falls on the 15th of each month.
    static const QList<DemoEvent> events{
        {"Budget meeting", "Room 4, 2nd floor; East wing",
         "Agenda:\n1. budget\n2. hiring, \"urgent\"", {-900}, {"2026-01-31T09:30:00"}},
        {"Stand-up", "", "", {-300}, series(QStringLiteral("2026-02-02T09:00:00"), 11, 1)},
        {"Water the plants", "", "", {}, series(QStringLiteral("2026-02-01T08:00:00"), 6, 2)},
        {"Yoga", "Studio \u03a9", "", {-1800},
         {"2026-02-05T18:00:00", "2026-02-10T18:00:00", "2026-02-17T18:00:00"}},
        {"Rent due", "", "", {-86400},
         {"2026-01-15T09:00:00", "2026-02-15T09:00:00", "2026-03-15T09:00:00",
          "2026-04-15T09:00:00", "2026-05-15T09:00:00", "2026-06-15T09:00:00"}},
        {"Book club", "Ann's place", "", {},
         {"2026-02-10T19:00:00", "2026-03-10T19:00:00", "2026-04-14T19:00:00",
          "2026-05-12T19:00:00"}},
        {"Ann's birthday \U0001F382", "", "", {0},
         {"2026-11-30", "2027-11-30", "2028-11-30", "2029-11-30", "2030-11-30"}},
        {"Every other week: review", "", "", {}, series(QStringLiteral("2026-02-06T14:00:00"), 5, 14)},
        {"Dentist (no alarm)", "Dr. Molar, 5 Tooth St.", "", {}, {"2026-03-03T11:00:00"}},
        {"Unmarked event", "", "", {}, {"2026-03-04T11:00:00"}},
    };
    return events;
}

// The files a notes document names as "Attachment/<name>", up to the closing parenthesis or
// comma of the reference.
QStringList namedPictures(const QString &text)
{
    QStringList names;
    // Repeated references are kept, so the size of the result counts references, not distinct
    // files. "(Attachment/a.jpg, Attachment/b.jpg)" gives a.jpg and b.jpg; white space ends a name
    // as well.
    const QRegularExpression reference(QStringLiteral("Attachment/([^,)\\s]+)"));
    for (auto it = reference.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

class TestRecordsDemo : public QObject
{
    Q_OBJECT

private slots:
    void demoWritesRecordDocuments();
    void cancelledExportLeavesNothing();
};

void TestRecordsDemo::demoWritesRecordDocuments()
{
    QTemporaryDir dir;
    QCOMPARE(runTool({QStringLiteral("demo"), dir.path()}), 0);
    const QDir notes(dir.filePath(QStringLiteral("notes")));
    QVERIFY(testsupport::readAll(notes.filePath(QStringLiteral("Ann's notes.csv")))
                .startsWith("\xFF\xFET\0i\0t\0l\0e\0"));
    // A little-endian UTF-16 byte order mark, then an empty first line. The length of 6 is given
    // because the text contains zero bytes.
    QVERIFY(testsupport::readAll(notes.filePath(QStringLiteral("Ann's notes.txt")))
                .startsWith(QByteArray("\xFF\xFE\r\0\n\0", 6)));
    // The sample's three note pictures.
    QCOMPARE(QDir(notes.filePath(QStringLiteral("Attachment"))).entryList(QDir::Files).size(), 3);
    const QString ics = dir.filePath(QStringLiteral("calendar/Ann's calendar.ics"));
    // The literal is split after the byte order mark because the B of BEGIN is a hexadecimal digit
    // and would be taken into the last escape.
    QVERIFY(testsupport::readAll(ics).startsWith("\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n"));
    QJsonArray events;
    QString errors;
    QVERIFY2(testsupport::readWithEveryReader(ics, events, errors), qPrintable(errors));
    // Equal counts rule out extra events, which the loop below would not notice since it looks up
    // just the expected ones.
    QCOMPARE(events.size(), demoEvents().size());
    for (const DemoEvent &expected : demoEvents()) {
        const QString summary = QString::fromUtf8(expected.summary);
        QJsonObject event;
        // Order in the file does not matter. An event that is not found leaves the object empty,
        // and the next check then names the missing summary.
        for (const QJsonValue &value : qAsConst(events)) {
            if (value.toObject().value(QStringLiteral("summary")).toString() == summary)
                event = value.toObject();
        }
        QVERIFY2(!event.isEmpty(), qPrintable(summary));
        QCOMPARE(event.value(QStringLiteral("location")).toString(),
                 QString::fromUtf8(expected.location));
        QCOMPARE(event.value(QStringLiteral("description")).toString(),
                 QString::fromUtf8(expected.description));
        QJsonArray alarms;
        for (int offset : expected.alarms)
            alarms.append(offset);
        QCOMPARE(event.value(QStringLiteral("alarms")).toArray(), alarms);
        QCOMPARE(event.value(QStringLiteral("allDay")).toBool(),
                 summary.startsWith(QLatin1String("Ann's birthday")));
        QCOMPARE(event.value(QStringLiteral("occurrences")).toArray(),
                 QJsonArray::fromStringList(expected.occurrences));
    }

    // Every picture the notes documents name is there, beside the document.
    for (const QString &name : {QStringLiteral("Ann's notes.csv"), QStringLiteral("Ann's notes.txt")}) {
        // The UTF-16 codec takes the byte order from the mark at the start of the file.
        const QString text = QTextCodec::codecForName("UTF-16")->toUnicode(
            testsupport::readAll(notes.filePath(name)));
        const QStringList pictures = namedPictures(text);
        QCOMPARE(pictures.size(), 3);
        for (const QString &picture : pictures)
            QVERIFY2(QFileInfo(notes.filePath(QStringLiteral("Attachment/") + picture)).isFile(),
                     qPrintable(name + QStringLiteral(": ") + picture));
        QVERIFY2(!text.contains(QLatin1String("never shown")), qPrintable(name));
    }
}

void TestRecordsDemo::cancelledExportLeavesNothing()
{
    QTemporaryDir dir;
    QCOMPARE(runTool({QStringLiteral("demo"), dir.path()}), 0);
    const QString out = dir.filePath(QStringLiteral("out"));
    QByteArray stdOut;
    // Cancelling at the first progress call must end with exit code 1, the last argument of this
    // comparison, and with the matching status line.
    QCOMPARE(runTool({QStringLiteral("records"), QStringLiteral("export"), QStringLiteral("ics"),
                      dir.filePath(QStringLiteral("sample/phone.json")),
                      QStringLiteral("calendar"), out, QStringLiteral("--owner"),
                      QStringLiteral("Ann"), QStringLiteral("--kind"), QStringLiteral("Calendar"),
                      QStringLiteral("--cancel-after"), QStringLiteral("1"),
                      QStringLiteral("--quiet")},
                     &stdOut),
             1);
    QVERIFY(stdOut.endsWith("status: 1\n"));
    // The name comes from --kind. The check is for this folder, not for the output folder around
    // it.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Calendar")));
}

QTEST_GUILESS_MAIN(TestRecordsDemo)
#include "tst_recordsdemo.moc"
