#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers the test programs share.
namespace testsupport {

QString dataPath(const QString &name);
QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

// Runs /usr/bin/python3 (where Debian's modules live) with a script and arguments; returns its
// standard output, or a null array when it could not run or failed.
QByteArray runPython(const QString &script, const QStringList &arguments = QStringList(),
                     QString *errorOutput = nullptr);

// What one run of the pdexport tool gave; exitCode stays -1 when it did not finish normally.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs the built tool with the arguments, in workingDirectory when one is given; input, when
// given, is its standard input (a pipe, never a terminal).
ToolRun runTool(const QStringList &arguments, const QString &workingDirectory = QString(),
                const QByteArray *input = nullptr);
// Starts the built tool with standard error on the descriptor errorFd, standard output into
// the file outputPath (or /dev/null when it is empty) and standard input from inputFd (or
// /dev/null when it is -1); the process id, or 0 when it could not start.
int startTool(const QStringList &arguments, int errorFd, const QString &outputPath = QString(), int inputFd = -1);

// Every file and folder below folder, by path relative to it.
QStringList entriesBelow(const QString &folder);

// Sets an environment variable (a null value unsets it) for the enclosing scope.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_had;
};

// Runs the enclosing scope in another local time zone (a TZ value), then restores the old one.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone;
};

} // namespace testsupport
