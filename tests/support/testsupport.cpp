/*
 * Reads and writes whole files, runs child processes to their end while collecting their output,
 * and switches the time zone for a scope. Failures come back as values (an empty array, false, an
 * exit code of -1).
 */
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <time.h>

namespace testsupport {

QString dataPath(const QString &name)
{
    return QStringLiteral(PDEXPORT_TEST_DATA "/") + name;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The flush brings out a write error here, where it can still be returned; on closing in the
    // destructor it would go unnoticed.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray runPython(const QString &script, const QStringList &arguments, QString *errorOutput)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return QByteArray();
    if (errorOutput)
        *errorOutput = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray out = process.readAllStandardOutput();
    // Null is the sign of failure, so a script that succeeds without printing must give an empty
    // array that is not null.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

ScopedTimeZone::ScopedTimeZone(const QByteArray &zone)
    : m_previous(qgetenv("TZ"))
    , m_hadZone(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // An empty TZ is not the same as an unset one, so the two are restored differently.
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

ToolRun runTool(const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"), arguments);
    ToolRun run;
    // A tool that could not start also ends here, as waitForFinished() then returns false.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace testsupport
