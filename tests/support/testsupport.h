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
// Runs the built tool with the arguments, in workingDirectory when one is given.
ToolRun runTool(const QStringList &arguments, const QString &workingDirectory = QString());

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
