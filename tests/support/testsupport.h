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
