#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace testsupport {

// A folder where writing more than `bytes` fails the way a full disk does. Mounts a tmpfs of
// that size when the process may mount; otherwise limits the size of every file the process
// writes (RLIMIT_FSIZE), which fails writes beyond it with EFBIG instead of ENOSPC.
class SmallDisk
{
public:
    explicit SmallDisk(int bytes = 64 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    bool isTmpfs() const { return m_mounted; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    bool m_mounted = false;
    bool m_limited = false;
    struct rlimit m_oldLimit {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace testsupport
