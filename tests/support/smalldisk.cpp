/*
 * Tries a tmpfs mount over a fresh temporary folder first and falls back to a process-wide file
 * size limit; the destructor undoes whichever of the two took hold.
 */
#include "smalldisk.h"

#include <QByteArray>

#include <csignal>
#include <sys/mount.h>

namespace testsupport {

SmallDisk::SmallDisk(int bytes)
{
    if (!m_dir.isValid())
        return;
    const QByteArray target = m_dir.path().toLocal8Bit();
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0) {
        m_mounted = true;
        m_valid = true;
        return;
    }
    if (::getrlimit(RLIMIT_FSIZE, &m_oldLimit) != 0)
        return;
    // Only the soft limit is lowered. The hard one keeps its value, so the destructor can raise
    // the soft limit again without privileges.
    struct rlimit limit = m_oldLimit;
    limit.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    // Past the limit the kernel raises SIGXFSZ, which would end the test program.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_limited = true;
    m_valid = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
    }
}

} // namespace testsupport
