#include "exportreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExportReport", text);
}

// One result as the tool's line names it.
QString stepLine(const BackupExport::Step &step)
{
    QString line = QStringLiteral("%1 -> %2").arg(step.words, QDir::toNativeSeparators(step.path));
    if (step.state == BackupExport::Step::Failed) {
        line += step.status != 0 ? QStringLiteral("  (failed, status %1)").arg(step.status)
                                 : QStringLiteral("  (failed)");
        if (!step.problem.isEmpty())
            line += QStringLiteral("\n    ") + step.problem;
    }
    return line;
}

QString summaryLine(const BackupExport::KindSummary &kind)
{
    const QString files = kind.written == 1 ? tr("1 file") : tr("%1 files").arg(kind.written);
    // Without the tool's column padding, which a proportional font would not line up.
    QString line = QStringLiteral("  %1: %2; %3").arg(kind.kind, kind.counted, tr("%1 written").arg(files));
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
        written += step.state == BackupExport::Step::Written ? 1 : 0;
        failed += step.state == BackupExport::Step::Failed ? 1 : 0;
    }
    if (outcome == BackupExport::Stopped) {
        lines << QString()
              << (written == 0
                      ? tr("Stopped: none of the %1 results was written; the folder was left as it was.").arg(steps.size())
                      : tr("Stopped: %1 of %2 results were written whole (listed above); the others were left as they were.")
                            .arg(written).arg(steps.size()));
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
    if (outcome == BackupExport::Done)
        lines << tr("Done: every result was written.");
    else
        lines << tr("Done, but %1 of %2 results failed; the others were written.").arg(failed).arg(steps.size());
    return lines.join(QLatin1Char('\n'));
}
