/*
 * Builds the text shown when an export ends, line by line from what BackupExport recorded.
 * Outcomes that came to nothing return early with the error; a stopped export returns after its
 * steps and a stop line; the others go on to the summary, the start page and a closing sentence.
 * An empty string in the list becomes a blank line between the parts.
 */
#include "exportreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

// ExportReport is no QObject and has no tr() of its own, so its texts are looked up here under its
// name as the context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ExportReport", text);
}

// One result as the tool's line names it, with why a failed one failed.
QString stepLine(const BackupExport::Step &step)
{
    QString line = BackupExport::stepLine(step, QDir::toNativeSeparators(step.path));
    if (step.state == BackupExport::Step::Failed && !step.problem.isEmpty())
        line += QStringLiteral("\n    ") + step.problem;
    return line;
}

QString summaryLine(const BackupExport::KindSummary &kind)
{
    // Without the tool's column padding, which a proportional font would not line up.
    QString line = QStringLiteral("  %1: %2; %3").arg(kind.kind, kind.counted, BackupExport::writtenWords(kind.written));
    for (const QString &left : kind.left)
        line += QStringLiteral("\n    ") + left;
    return line;
}

} // namespace

QString ExportReport::text(const BackupExport &result, BackupExport::Outcome outcome)
{
    QStringList lines;
    if (outcome == BackupExport::CannotWrite || outcome == BackupExport::ReadFailed
        || outcome == BackupExport::NothingMatched) {
        lines << result.errorString();
        if (outcome != BackupExport::NothingMatched)
            lines << tr("Nothing was written.");
        return lines.join(QLatin1Char('\n'));
    }
    for (const QString &warning : result.warnings())
        lines << tr("warning: %1").arg(warning);
    // As the tool prints them: what was written, and what failed; a stopped step left nothing.
    const QList<BackupExport::Step> steps = result.steps();
    int written = 0;
    int failed = 0;
    for (const BackupExport::Step &step : steps) {
        if (step.state == BackupExport::Step::Written || step.state == BackupExport::Step::Failed)
            lines << stepLine(step);
        // Steps in other states add no line but still count in steps.size(), so the totals named
        // below can exceed the lines listed.
        written += step.state == BackupExport::Step::Written ? 1 : 0;
        failed += step.state == BackupExport::Step::Failed ? 1 : 0;
    }
    if (outcome == BackupExport::Stopped) {
        // The tool's line, begun as a sentence.
        QString stopped = BackupExport::stoppedLine(written, steps.size());
        // Relies on stoppedLine() returning some text, as an empty string has no first character
        // to change.
        stopped[0] = stopped.at(0).toUpper();
        lines << QString() << stopped + QLatin1Char('.');
        return lines.join(QLatin1Char('\n'));
    }
    const QList<BackupExport::KindSummary> summary = result.summary();
    if (!summary.isEmpty()) {
        lines << QString() << tr("summary:");
        for (const BackupExport::KindSummary &kind : summary)
            lines << summaryLine(kind);
    }
    if (!result.startPage().isEmpty())
        lines << tr("start page -> %1").arg(QDir::toNativeSeparators(result.startPage()));
    lines << QString();
    // Other outcomes have returned by now, so the remaining case is some failures: with 2 failed
    // of 12 steps it says "2 of 12 results failed".
    if (outcome == BackupExport::Done)
        lines << tr("Done: every result was written.");
    else
        lines << tr("Done, but %1 of %2 results failed; the others were written.").arg(failed).arg(steps.size());
    return lines.join(QLatin1Char('\n'));
}
