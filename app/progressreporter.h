#pragma once

#include <QString>

// The progress callback the tool hands to the library: a bar on a terminal, plain
// "current/total" lines otherwise, nothing when quiet. It asks the export to stop on its
// N-th call (--cancel-after N) or after Ctrl-C.
class ProgressReporter
{
public:
    enum Style { Automatic, Bar, Lines, Quiet };

    explicit ProgressReporter(Style style = Automatic, int cancelAfter = 0);
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

    // The ProgressCallback; context is a ProgressReporter.
    static bool callback(void *context, int total, int current);

    int calls() const { return m_calls; }
    bool stopRequested() const { return m_stopRequested; }
    // Ends a bar line, so later output starts on a fresh line.
    void finish();

private:
    bool report(int total, int current);

    Style m_style;
    int m_cancelAfter;
    int m_calls = 0;
    bool m_stopRequested = false;
    bool m_barDrawn = false;
};
