#include "progressreporter.h"

#include <QByteArray>

#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// Only sets a flag, as little else is allowed in a signal handler; the export hears of it at its
// next progress call, when report() reads the flag.
extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
    // A second Ctrl-C ends the tool at once, as users expect of a stuck command.
    std::signal(SIGINT, SIG_DFL);
}

// Redraws closer together than this only cost time; the eye sees no difference.
constexpr qint64 kRedrawMilliseconds = 100;
constexpr int kShortestBar = 10;

QByteArray rate(double perSecond)
{
    // 12600 items a second gives "13k/s", 9999 gives "9999/s".
    if (perSecond >= 10000.0)
        return QByteArray::number(qRound64(perSecond / 1000.0)) + "k/s";
    return QByteArray::number(qRound64(perSecond)) + "/s";
}

} // namespace

ProgressReporter::ProgressReporter(Style style, int cancelAfter)
    : m_style(style)
    , m_cancelAfter(cancelAfter)
{
    if (m_style == Automatic)
        m_style = isatty(STDERR_FILENO) ? Bar : Lines;
    // Clears an interrupt seen by an earlier reporter, which would otherwise stop this one at its
    // first report.
    g_interrupted = 0;
    std::signal(SIGINT, onInterrupt);
    // A parent may hand its blocked signals on; Ctrl-C must reach the export all the same.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    m_clock.start();
}

ProgressReporter::~ProgressReporter()
{
    finish();
    std::signal(SIGINT, SIG_DFL);
}

bool ProgressReporter::interrupted()
{
    return g_interrupted != 0;
}

int ProgressReporter::terminalWidth()
{
    if (!isatty(STDERR_FILENO))
        return 0;
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    const int columns = qEnvironmentVariableIntValue("COLUMNS");
    return columns > 0 ? columns : 80;
}

bool ProgressReporter::callback(void *context, int total, int current)
{
    return static_cast<ProgressReporter *>(context)->report(total, current);
}

// With 50 of 200 at 0.1 seconds and width 40, the text " 50/200" takes 7 columns, room is 40 - 1 -
// 7 - 2 = 30, and 50 * 30 / 200 gives 7 '#' and 23 '-': 39 columns in all.
QByteArray ProgressReporter::barLine(int total, int current, double seconds, int width)
{
    QByteArray text = ' ' + QByteArray::number(current) + '/' + QByteArray::number(total);
    if (seconds >= 0.2)
        text += "  " + rate(current / seconds);
    // The last column stays free: a terminal that wraps there would start a new line.
    const int room = width - 1 - text.size() - 2;
    // Too narrow for a bar: the numbers alone, without their leading space, cut to the width; a
    // width of 0 gives an empty text.
    if (room < kShortestBar)
        return text.mid(1, qMax(0, width - 1));
    // The product is made in 64 bits so large counts do not overflow, and the bound keeps a
    // current beyond total at a full bar.
    const int filled = total > 0 ? qBound(0, int(qint64(current) * room / total), room) : 0;
    return '[' + QByteArray(filled, '#') + QByteArray(room - filled, '-') + ']' + text;
}

void ProgressReporter::setLabel(const QString &label)
{
    m_label = label.isEmpty() ? QByteArray() : label.toUtf8() + ": ";
}

void ProgressReporter::printLine(int total, int current)
{
    std::fprintf(stderr, "%s%d/%d\n", m_label.constData(), current, total);
    std::fflush(stderr);
    m_printedLabel = m_label;
    m_printedTotal = total;
    m_printedCurrent = current;
}

bool ProgressReporter::report(int total, int current)
{
    ++m_calls;
    m_total = total;
    m_current = current;
    if (m_style == Bar) {
        const qint64 now = m_clock.elapsed();
        if (m_drawnAt < 0 || now - m_drawnAt >= kRedrawMilliseconds || current >= total) {
            const int width = terminalWidth();
            const QByteArray line = m_label.left(width / 2) + barLine(total, current, now / 1000.0, width - qMin(int(m_label.size()), width / 2));
            // Erases the rest of the line, which a longer earlier report may have left.
            std::fprintf(stderr, "\r%s\033[K", line.constData());
            std::fflush(stderr);
            m_barDrawn = true;
            m_stepShown = false;
            m_drawnAt = now;
        }
    } else if (m_style == AllLines) {
        printLine(total, current);
    } else if (m_style == Lines) {
        const int percent = total > 0 ? int(qint64(current) * 100 / total) : 0;
        if (total != m_printedTotal || percent != m_printedPercent || m_label != m_printedLabel) {
            printLine(total, current);
            m_printedPercent = percent;
        }
    }
    if (g_interrupted || (m_cancelAfter > 0 && m_calls == m_cancelAfter))
        m_stopRequested = true;
    return m_stopRequested;
}

void ProgressReporter::announce(const QString &step)
{
    if (m_style == Bar) {
        std::fprintf(stderr, "\r%s\033[K", step.toLocal8Bit().constData());
        m_stepShown = true;
    } else if (m_style == AllLines) {
        std::fprintf(stderr, "%s\n", step.toLocal8Bit().constData());
    }
    std::fflush(stderr);
}

void ProgressReporter::clearStep()
{
    if (!m_stepShown)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_stepShown = false;
}

void ProgressReporter::finish()
{
    clearStep();
    if (m_barDrawn) {
        const int width = terminalWidth();
        const QByteArray line = m_label.left(width / 2)
            + barLine(m_total, m_current, m_clock.elapsed() / 1000.0, width - qMin(int(m_label.size()), width / 2));
        std::fprintf(stderr, "\r%s\033[K\n", line.constData());
        std::fflush(stderr);
        m_barDrawn = false;
    }
    if (m_style == Lines && m_calls > 0
        && (m_printedTotal != m_total || m_printedCurrent != m_current))
        printLine(m_total, m_current);
}
