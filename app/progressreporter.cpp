#include "progressreporter.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
    // A second Ctrl-C ends the tool at once, as users expect of a stuck command.
    std::signal(SIGINT, SIG_DFL);
}

constexpr int kBarWidth = 30;

} // namespace

ProgressReporter::ProgressReporter(Style style, int cancelAfter)
    : m_style(style)
    , m_cancelAfter(cancelAfter)
{
    if (m_style == Automatic)
        m_style = isatty(STDERR_FILENO) ? Bar : Lines;
    g_interrupted = 0;
    std::signal(SIGINT, onInterrupt);
}

ProgressReporter::~ProgressReporter()
{
    finish();
    std::signal(SIGINT, SIG_DFL);
}

bool ProgressReporter::callback(void *context, int total, int current)
{
    return static_cast<ProgressReporter *>(context)->report(total, current);
}

bool ProgressReporter::report(int total, int current)
{
    ++m_calls;
    if (m_style == Bar) {
        const int filled = total > 0 ? qBound(0, current * kBarWidth / total, kBarWidth) : 0;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(kBarWidth - filled, '-');
        // Erases the rest of the line, which a longer earlier report may have left.
        std::fprintf(stderr, "\r[%s] %d/%d\033[K", bar.constData(), current, total);
        std::fflush(stderr);
        m_barDrawn = true;
    } else if (m_style == Lines) {
        std::fprintf(stderr, "%d/%d\n", current, total);
        std::fflush(stderr);
    }
    if (g_interrupted || (m_cancelAfter > 0 && m_calls == m_cancelAfter))
        m_stopRequested = true;
    return m_stopRequested;
}

void ProgressReporter::finish()
{
    if (m_barDrawn) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        m_barDrawn = false;
    }
}
