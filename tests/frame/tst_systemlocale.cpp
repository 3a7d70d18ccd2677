/*
 * Checks the digits of dates on three routes: the shared minute formatter, the calendar export,
 * and the message export to CSV and HTML. The routes share one condition, a system locale whose
 * zero is U+0660, which main() sets up through the environment and initTestCase() confirms. Each
 * export test builds its records in memory, writes to a temporary folder and looks for exact ASCII
 * text in the result.
 */
#include "host/ccommonutils.h"
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"
#include "support/calendarreaders.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

// Lets DATA_FT be stored in a QVariant, which addColumn and QFETCH need for the "type" column.
Q_DECLARE_METATYPE(DATA_FT)

// Dates in exported files are machine text: a user whose system writes other digits must still
// get ASCII ones, or no other program reads them. This program runs under an Arabic locale.
class tst_SystemLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void minuteText();
    void calendarTimes();
    void messageDates_data();
    void messageDates();
};

void tst_SystemLocale::initTestCase()
{
    // Without this check the tests could pass under a locale with ASCII digits and prove nothing.
    // Qt Test runs initTestCase() first and skips the other tests when it fails.
    QCOMPARE(QLocale::system().zeroDigit(), QChar(0x0660));
}

void tst_SystemLocale::minuteText()
{
    // Hour 9 and minute 5 also test the padding: the added zeros must be ASCII as well.
    QCOMPARE(CCommonUtils::datetimeToMinute(QDateTime(QDate(2026, 1, 31), QTime(9, 5)), true),
             QStringLiteral("2026-01-31 09:05"));
}

void tst_SystemLocale::calendarTimes()
{
    PRData data(PRData::Calendar);
    QStringList values;
    // Fills all eleven positions, 0 to 10, with empty text; only the first then gets a value.
    for (int i = 0; i < 11; ++i)
        values << QString();
    values[0] = QStringLiteral("Event");
    // All-day events keep their times as given, so the test needs no time zone.
    auto *item = new PRCalendarItem(values, 1);
    // Both times fall on 31 January. The file shows dates alone, and DTEND is 20260201 because an
    // all-day event's end in iCalendar is the first day after it.
    item->setSortValue(1, QDateTime(QDate(2026, 1, 31), QTime(9, 30)));
    item->setSortValue(4, QDateTime(QDate(2026, 1, 31), QTime(10, 0)));
    data.addItem(item);

    QTemporaryDir dir;
    WhatsAppDataExporter exporter;
    QCOMPARE(exporter.export2(&data, dir.path(), FT_ICS, QStringLiteral("Ann"),
                              QStringLiteral("calendar"), 1, true),
             0);
    const QByteArray ics = testsupport::readAll(dir.filePath(QStringLiteral("calendar/Ann's calendar.ics")));
    // An all-day event's dates, and the stamp, in ASCII digits.
    QVERIFY2(ics.contains("\r\nDTSTART;VALUE=DATE:20260131\r\nDTEND;VALUE=DATE:20260201\r\n"),
             ics.constData());
    // The test does not control the stamp's value, so it checks only the shape: eight digits, T,
    // six digits, Z. The class [0-9] matches no Arabic digits.
    QVERIFY2(QRegularExpression(QStringLiteral("\r\nDTSTAMP:[0-9]{8}T[0-9]{6}Z\r\n"))
                 .match(QString::fromUtf8(ics))
                 .hasMatch(),
             ics.constData());
    QJsonArray events;
    QString errors;
    // Beyond the text checks, the file must also be readable by calendar readers, which fill
    // events or explain themselves in errors.
    QVERIFY2(testsupport::readWithEveryReader(dir.filePath(QStringLiteral("calendar/Ann's calendar.ics")),
                                              events, errors),
             qPrintable(errors));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("start")).toString(),
             QStringLiteral("2026-01-31"));
}

void tst_SystemLocale::messageDates_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("expected");
    // The stored 0 is 2001-01-01 00:00:00 once the 978307200-second shift is added.
    QTest::newRow("csv") << FT_CSV << QStringLiteral("out.csv") << QStringLiteral("UTF-16")
                         << QStringLiteral("\"01-01-2001 00:00:00\"");
    // The two formats differ in more than encoding: CSV writes dashes and seconds inside quotes,
    // HTML writes slashes and stops at the minute.
    QTest::newRow("html") << FT_HTML << QStringLiteral("Messages.html") << QStringLiteral("UTF-8")
                          << QStringLiteral("Date: 01/01/2001 00:00");
}

void tst_SystemLocale::messageDates()
{
    QFETCH(DATA_FT, type);
    QFETCH(QString, file);
    QFETCH(QString, codec);
    QFETCH(QString, expected);

    MsgSession session;
    auto *handle = new MsgHandle;
    // The same 1 is the handle's id, its key in the map and the message's handleId, which ties the
    // message to its address.
    handle->id = 1;
    handle->address = QStringLiteral("+15550100");
    session.handles.insert(1, handle);
    auto *message = new MsgItem;
    message->handleId = 1;
    // Second 0 is 1970 to Qt. The shift of 978307200 seconds is 11323 days, which leads to the
    // first day of 2001.
    message->date = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    message->text = QStringLiteral("hi");
    session.messages.append(message);
    const QList<const MsgSession *> sessions{&session};

    QTemporaryDir dir;
    // HTML export takes the folder and names the page itself; CSV export takes the full file path.
    const QString out = type == FT_HTML ? dir.path() : dir.filePath(file);
    QCOMPARE(SMSDataExporter(sessions, {}).export2(out, type, 0), 0);
    const QByteArray bytes = testsupport::readAll(dir.filePath(file));
    // The UTF-16 codec takes the byte order from the mark at the start of the file.
    const QString text = QTextCodec::codecForName(codec.toLatin1())->toUnicode(bytes);
    QVERIFY2(text.contains(expected), qPrintable(text));
}

// Written out instead of using a QTEST macro, because the macro's main() would create the
// application before the environment could be set.
int main(int argc, char *argv[])
{
    // The system locale is read once, on first use: set it before anything asks.
    qputenv("LC_ALL", "ar_EG.UTF-8");
    QCoreApplication app(argc, argv);
    tst_SystemLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemlocale.moc"
