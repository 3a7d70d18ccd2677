#include "frame/smsdataexporter.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSmsDataExporter : public QObject
{
    Q_OBJECT

private slots:
    void unhandledCodeWritesNothing_data();
    void unhandledCodeWritesNothing();
};

namespace {

bool countCall(void *context, int, int)
{
    ++*static_cast<int *>(context);
    return false;
}

} // namespace

void TestSmsDataExporter::unhandledCodeWritesNothing_data()
{
    QTest::addColumn<int>("code");
    for (int code : {int(FT_VCARD), int(FT_CSV_HOTMAIL), int(FT_CSV_OUTLOOK), int(FT_CSV_AOL),
                     int(FT_VCARD_YAHOO), int(FT_VCARD_GMAIL), int(FT_ICS), 0, 11})
        QTest::addRow("%d", code) << code;
}

void TestSmsDataExporter::unhandledCodeWritesNothing()
{
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MsgSession session;
    const QList<const MsgSession *> sessions{&session};
    SMSDataExporter entry(sessions, {});
    int calls = 0;
    entry.setProgressCallback(&countCall, &calls);
    QCOMPARE(entry.export2(dir.filePath(QStringLiteral("messages")), DATA_FT(code), 0), 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(calls, 0);
}

QTEST_GUILESS_MAIN(TestSmsDataExporter)
#include "tst_smsdataexporter.moc"
