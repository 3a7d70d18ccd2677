#pragma once

#include "datatypes.h"

#include <QString>

// The host's progress callback beside its context, and the answer of its latest call.
class HostProgress
{
public:
    void set(ProgressCallback callback, void *context)
    {
        m_callback = callback;
        m_context = context;
    }
    // Calls the callback when one is set and keeps its answer; true asks the export to stop.
    bool report(int total, int current)
    {
        m_total = total;
        m_current = current;
        if (m_callback)
            m_stop = m_callback(m_context, total, current);
        return m_stop;
    }
    bool stopRequested() const { return m_stop; }
    // The reason of a stop, counted by the latest report: "stopped after 2 of 32 contacts".
    QString stoppedAfter(const char *items) const
    {
        return QStringLiteral("stopped after %1 of %2 %3")
            .arg(m_current).arg(m_total).arg(QLatin1String(items));
    }

    ProgressCallback callback() const { return m_callback; }
    void *context() const { return m_context; }

private:
    ProgressCallback m_callback = nullptr;
    void *m_context = nullptr;
    bool m_stop = false;
    int m_total = 0;
    int m_current = 0;
};
