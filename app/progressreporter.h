#pragma once

#include <QElapsedTimer>
#include <QString>

// The progress callback the tool hands to the library: a bar fitted to the terminal, lines when
// the whole percent changes otherwise (or one per call), nothing when quiet. It asks the export
// to stop on its N-th call (--cancel-after N) or after Ctrl-C.
class ProgressReporter
{
public:
    enum Style { Automatic, Bar, Lines, AllLines, Quiet };

    explicit ProgressReporter(Style style = Automatic, int cancelAfter = 0);
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

    // The ProgressCallback; context is a ProgressReporter.
    static bool callback(void *context, int total, int current);
    // Whether Ctrl-C was pressed since the last reporter was made.
    static bool interrupted();
    // The width of standard error's terminal; 0 when it is none.
    static int terminalWidth();

    // Words put before each bar or line from now on ("writing contacts (CSV)"); empty: none.
    void setLabel(const QString &label);

    int calls() const { return m_calls; }
    bool stopRequested() const { return m_stopRequested; }
    // The last report: items done of all.
    int lastCurrent() const { return m_current; }
    int lastTotal() const { return m_total; }
    // Ends a bar line, and prints the last report when its line was left out.
    void finish();
    // Names a step that reports no counts ("deriving the key"): on the bar's line until the
    // next report or clearStep(), as its own line with --progress, else not at all.
    void announce(const QString &step);
    void clearStep();

    // The bar or line for a report, as drawn; width is the terminal's, seconds the time so far.
    static QByteArray barLine(int total, int current, double seconds, int width);

private:
    bool report(int total, int current);
    void printLine(int total, int current);

    Style m_style;
    int m_cancelAfter;
    int m_calls = 0;
    int m_total = 0;
    int m_current = 0;
    int m_printedTotal = -1;
    int m_printedCurrent = -1;
    int m_printedPercent = -1;
    qint64 m_drawnAt = -1;
    bool m_stopRequested = false;
    bool m_barDrawn = false;
    bool m_stepShown = false;
    QByteArray m_label;
    QByteArray m_printedLabel;
    QElapsedTimer m_clock;
};
