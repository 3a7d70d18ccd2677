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

} // namespace testsupport
