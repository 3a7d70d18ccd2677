/*
 * Checks that Log writes to standard error only when PDEXPORT_LOG is set, by pointing the error
 * descriptor at a temporary file during one call.
 */
#include "host/log.h"

#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// What Log writes to standard error during one call.
QByteArray capturedLog(const char *module, int level, int count)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "cannot capture";
    // Flushed on both sides of the call, so earlier text stays out of the file and Log's own text
    // reaches it before the descriptor is restored.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    Log(module, level, "lstlstAllInfo cnt:%d", count);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The duplicated descriptor shares its offset with the file, which now stands after the
    // written text.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void silentWithoutVariable();
    void writesWithVariable();
};

void TestLog::silentWithoutVariable()
{
    qunsetenv("PDEXPORT_LOG");
    QCOMPARE(capturedLog("importFromCsv", 1, 3), QByteArray());
}

void TestLog::writesWithVariable()
{
    qputenv("PDEXPORT_LOG", "1");
    QCOMPARE(capturedLog("importFromCsv", 1, 42), QByteArray("[importFromCsv:1] lstlstAllInfo cnt:42\n"));
    qunsetenv("PDEXPORT_LOG");
}

QTEST_APPLESS_MAIN(TestLog)
#include "tst_log.moc"
