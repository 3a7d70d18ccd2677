/*
 * Feeds stored input files to the fuzz entry functions and fails when one crashes the program or
 * takes five seconds or more. The name of a file's folder picks the function, and each file
 * becomes a test row of its own. A new input for a known target therefore needs only a file, while
 * a new target also needs an entry in the map in replay().
 */
#include "fuzzinputs.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

// Every input that once made a reader or translator crash, hang or leak, replayed as the fuzz
// target feeds it. Files live in fuzz-regressions/<target>/.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestFuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    const QDir root(testsupport::dataPath(QStringLiteral("fuzz-regressions")));
    // Goes exactly one level down. Without NoDotAndDotDot the root itself and its parent would be
    // taken for targets.
    for (const QString &target : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(root.filePath(target));
        for (const QString &name : folder.entryList(QDir::Files))
            QTest::newRow(qPrintable(target + QLatin1Char('/') + name))
                << target << folder.filePath(name);
    }
}

void TestFuzzRegressions::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    using Replay = void (*)(const QByteArray &);
    // The keys must equal the folder names under fuzz-regressions.
    const QMap<QString, Replay> targets{{QStringLiteral("csvimport"), &fuzzinputs::csvImport},
                                        {QStringLiteral("vcardimport"), &fuzzinputs::vcardImport},
                                        {QStringLiteral("phonedata"), &fuzzinputs::phoneData},
                                        {QStringLiteral("emoji"), &fuzzinputs::emoji},
                                        {QStringLiteral("calendar"), &fuzzinputs::calendar},
                                        {QStringLiteral("plist"), &fuzzinputs::plist},
                                        {QStringLiteral("backupdb"), &fuzzinputs::backupDatabase},
                                        {QStringLiteral("messagebody"), &fuzzinputs::messageBody},
                                        {QStringLiteral("notebody"), &fuzzinputs::noteBody},
                                        {QStringLiteral("keybag"), &fuzzinputs::keybag},
                                        {QStringLiteral("encryptedfile"), &fuzzinputs::encryptedFile},
                                        {QStringLiteral("media"), &fuzzinputs::media}};
    // A folder without an entry fails under its own name. Without this check value() would return
    // a null function pointer, and the call below would crash.
    QVERIFY2(targets.contains(target), qPrintable(target));
    // Read before the timer starts, so a slow disk does not count against the limit.
    const QByteArray input = testsupport::readAll(path);
    QElapsedTimer timer;
    timer.start();
    // Nothing is returned to check: coming back at all, and in time, is the test.
    targets.value(target)(input);
    // The fuzzers allow one second; the margin covers sanitized and loaded machines.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_regressions.moc"
