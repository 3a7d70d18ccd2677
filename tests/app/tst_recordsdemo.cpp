#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString tool()
{
    return QStringLiteral(PDEXPORT_BIN_DIR "/pdexport");
}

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

// Reads the demo's calendar with vobject and expands every rule (vobject counts DTSTART as
// the first occurrence, as RFC 5545 does): the last occurrence falls on or before the record's
// recurrence end in the sample phone file, and the rule's next one after it.
const char *const kCheck = R"(
import sys, json, datetime, vobject
from dateutil.rrule import rrulestr
ics, phone = sys.argv[1], sys.argv[2]
cal = vobject.readOne(open(ics, encoding='utf-8-sig').read())
records = json.load(open(phone, encoding='utf-8'))['recordSets']['calendar']['records']
ends = {r['values'][0]: r['sortValues'].get('3') for r in records}
for event in cal.vevent_list:
    assert len(event.valarm_list) == 1
    end = ends[event.summary.value]
    if not end:
        continue
    end = datetime.datetime.fromisoformat(end).date()
    last = list(event.getrruleset(addRDate=True))[-1]
    open_rule = ';'.join(p for p in event.rrule.value.split(';') if not p.startswith('COUNT='))
    following = rrulestr(open_rule, dtstart=event.dtstart.value).after(last)
    assert last.date() <= end < following.date(), event.summary.value
print(len(cal.vevent_list))
)";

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
    QVERIFY(testsupport::readAll(notes.filePath(QStringLiteral("Ann's notes.txt")))
                .startsWith(QByteArray("\xFF\xFE\r\0\n\0", 6)));
    // The sample's three note pictures.
    QCOMPARE(QDir(notes.filePath(QStringLiteral("Attachment"))).entryList(QDir::Files).size(), 3);
    const QString ics = dir.filePath(QStringLiteral("calendar/Ann's calendar.ics"));
    QVERIFY(testsupport::readAll(ics).startsWith("\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n"));
    QString errors;
    const QByteArray events = testsupport::runPython(
        QString::fromLatin1(kCheck), {ics, dir.filePath(QStringLiteral("sample/phone.json"))},
        &errors);
    QVERIFY2(!events.isNull(), qPrintable(errors));
    QCOMPARE(events, QByteArray("10\n"));
}

void TestRecordsDemo::cancelledExportLeavesNothing()
{
    QTemporaryDir dir;
    QCOMPARE(runTool({QStringLiteral("demo"), dir.path()}), 0);
    const QString out = dir.filePath(QStringLiteral("out"));
    QByteArray stdOut;
    QCOMPARE(runTool({QStringLiteral("records"), QStringLiteral("export"), QStringLiteral("ics"),
                      dir.filePath(QStringLiteral("sample/phone.json")),
                      QStringLiteral("calendar"), out, QStringLiteral("--owner"),
                      QStringLiteral("Ann"), QStringLiteral("--kind"), QStringLiteral("Calendar"),
                      QStringLiteral("--cancel-after"), QStringLiteral("1"),
                      QStringLiteral("--quiet")},
                     &stdOut),
             1);
    QVERIFY(stdOut.endsWith("status: 1\n"));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Calendar")));
}

QTEST_GUILESS_MAIN(TestRecordsDemo)
#include "tst_recordsdemo.moc"
