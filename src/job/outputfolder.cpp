/*
 * Checks output paths by asking the system. Path containment is decided on resolved paths, so
 * links and parts that do not exist yet are handled. The write check goes from stat() over
 * access() to a real trial write, because permissions alone do not reveal a full disk, and it
 * returns at the first problem found.
 */
#include "outputfolder.h"

#include "host/ccommonutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemWords(int error)
{
    return qt_error_string(error);
}

// Writes a few bytes the way an export would; 0 or the errno of the failure.
int probeWrite(int fd)
{
    const QByteArray bytes(4096, '\0');
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // A short write sets no errno, so it is reported as a full disk.
    return written == bytes.size() ? 0 : (written < 0 ? errno : ENOSPC);
}

// The path as the system resolves it, through links: its nearest existing folder resolved,
// the rest added as it is.
QString resolved(const QString &path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    QString rest;
    // With only "/out" existing, "/out/a/b" gives the rest "b", then "a/b", which is put back
    // after the resolved "/out".
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return rest.isEmpty() ? canonical : canonical + QLatin1Char('/') + rest;
}

} // namespace

bool OutputFolder::liesInside(const QString &path, const QString &folder)
{
    const QString inner = resolved(path);
    const QString outer = resolved(folder);
    // The added slash keeps "/out2" from counting as inside "/out". An empty outer would otherwise
    // match every absolute path.
    return !outer.isEmpty() && (inner == outer || inner.startsWith(outer + QLatin1Char('/')));
}

bool OutputFolder::make(const QString &path, QString &problem)
{
    return CCommonUtils::makeFolder(path, problem);
}

QString OutputFolder::writeProblem(const QString &path, bool isFolder)
{
    const QString folder = isFolder ? path : QFileInfo(path).path();
    struct stat info {};
    if (::stat(encoded(folder).constData(), &info) != 0)
        return QStringLiteral("the folder %1 cannot be reached: %2").arg(folder, systemWords(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is a file, not a folder").arg(folder);
    // If stat() fails, the file is taken as not made yet, and only the folder checks below apply.
    if (!isFolder && ::stat(encoded(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is a folder, not a file").arg(path);
        if (::access(encoded(path).constData(), W_OK) != 0)
            return QStringLiteral("cannot write %1: %2").arg(path, systemWords(errno));
        // O_NONBLOCK makes opening a pipe that has no reader fail at once instead of waiting for
        // one.
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe takes the bytes itself: try it as the export did.
            const int fd = ::open(encoded(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
            const int error = fd < 0 ? errno : probeWrite(fd);
            if (fd >= 0)
                ::close(fd);
            return error ? QStringLiteral("cannot write %1: %2").arg(path, systemWords(error))
                         : QString();
        }
    }
    if (::access(encoded(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("cannot write into %1: %2").arg(folder, systemWords(errno));
    // mkstemp() writes the final name into this buffer, which unlink() then uses.
    QByteArray probe = encoded(folder + QStringLiteral("/.pdexport-probe-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return QStringLiteral("cannot write into %1: %2").arg(folder, systemWords(errno));
    // The error is kept in a variable because close() and unlink() may change errno.
    const int error = probeWrite(fd);
    ::close(fd);
    ::unlink(probe.constData());
    return error ? QStringLiteral("cannot write into %1: %2").arg(folder, systemWords(error))
                 : QString();
}
