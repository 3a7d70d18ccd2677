/*
 * Gives the tests file access, Python scripts, runs of the built pdexport tool and temporary
 * environment settings. runTool waits for the tool and collects its exit code and both output
 * streams, while startTool returns at once with a process id. Failures come back as values, such
 * as a null array, false, 0 or an exitCode of -1. The scoped classes change the environment of the
 * whole process, which child processes started meanwhile inherit, so two objects for the same
 * variable must be destroyed in reverse order of creation.
 */
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <vector>

extern char **environ;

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
    // The flush hands Qt's buffer to the system here, so a failed write shows in the result
    // instead of being lost when the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray runPython(const QString &script, const QStringList &arguments, QString *errorOutput)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return QByteArray();
    // Stored before the exit code is checked, so the caller gets the error text of a script that
    // failed.
    if (errorOutput)
        *errorOutput = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray out = process.readAllStandardOutput();
    // Null means failure to callers, so a script that succeeds without printing gives an empty
    // array that is not null.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

int startTool(const QStringList &arguments, int errorFd, const QString &outputPath, int inputFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added, before the tool starts.
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const QByteArray output = outputPath.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(outputPath);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray program = PDEXPORT_BIN_DIR "/pdexport";
    // Owns the bytes that argv points into, so it must stay alive and unchanged until posix_spawn
    // returns.
    QList<QByteArray> words{program};
    for (const QString &argument : arguments)
        words.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (const QByteArray &word : qAsConst(words))
        argv.push_back(const_cast<char *>(word.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Nothing here waits for the child; the caller has to reap it.
    return result == 0 ? int(pid) : 0;
}

QStringList entriesBelow(const QString &folder)
{
    QStringList found;
    // Links to folders are listed but not entered, and the order of entries is unspecified.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    return found;
}

// Keeps the name pointer, not a copy, so the string must outlive the object. m_had tells a
// variable that was unset from one that was empty.
ScopedVariable::ScopedVariable(const char *name, const QByteArray &value)
    : m_name(name)
    , m_previous(qgetenv(name))
    , m_had(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedVariable::~ScopedVariable()
{
    if (m_had)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

ScopedTimeZone::ScopedTimeZone(const QByteArray &zone)
    : m_previous(qgetenv("TZ"))
    , m_hadZone(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    // Makes the C library read TZ again; the destructor does the same after restoring it.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

ToolRun runTool(const QStringList &arguments, const QString &workingDirectory, const QByteArray *input)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"), arguments);
    ToolRun run;
    if (input) {
        if (!process.waitForStarted())
            return run;
        process.write(*input);
        // Gives the tool an end of file, without which reading its input to the end would never
        // finish.
        process.closeWriteChannel();
    }
    // After a timeout of two minutes or a crash, partial output is dropped and exitCode stays -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace testsupport
