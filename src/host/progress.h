#pragma once

#include "datatypes.h"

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
        if (m_callback)
            m_stop = m_callback(m_context, total, current);
        return m_stop;
    }
    bool stopRequested() const { return m_stop; }

    ProgressCallback callback() const { return m_callback; }
    void *context() const { return m_context; }

private:
    ProgressCallback m_callback = nullptr;
    void *m_context = nullptr;
    bool m_stop = false;
};
