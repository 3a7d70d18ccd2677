#pragma once

#include "pdexport_global.h"

#include <QString>

// Downloads one address into a temporary file. Needs a Q(Core)Application on the calling
// thread; without one, or on any failure, the path returned is empty.
class PDEXPORT_EXPORT NxCurlWrapper
{
public:
    explicit NxCurlWrapper(int timeoutMs = 15000);

    QString download(const QString &url, const QString &suffix);

    int timeout() const { return m_timeoutMs; }
    void setTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // Refuses larger bodies, so a hostile address cannot fill the disk.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;

private:
    int m_timeoutMs;
};
