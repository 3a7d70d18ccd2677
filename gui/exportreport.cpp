#include "exportreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExportReport", text);
}

QString stepLine(const BackupExport::Step &step)
{
    QString line = QStringLiteral("%1 -> %2").arg(step.words, QDir::toNativeSeparators(step.path));
    if (step.state == BackupExport::Step::Failed) {
        line += step.status != 0 ? QStringLiteral("  (failed, status %1)").arg(step.status)
                                 : QStringLiteral("  (failed)");
        if (!step.problem.isEmpty())
            line += QStringLiteral("\n  ") + step.problem;
    } else if (step.state == BackupExport::Step::Stopped) {
        line += tr("  (stopped, nothing of it kept)");
    }
    return line;
}

QString summaryLine(const BackupExport::KindSummary &kind)
{
    QString line = kind.items > 0
        ? tr("%1: %2 read (%3 messages), %4 written").arg(kind.kind).arg(kind.read).arg(kind.items).arg(kind.written)
        : tr("%1: %2 read, %3 written").arg(kind.kind).arg(kind.read).arg(kind.written);
    for (const QString &left : kind.left)
        line += QStringLiteral("\n  ") + left;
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
    for (const BackupExport::Step &step : result.steps()) {
        if (step.state != BackupExport::Step::NotRun)
            lines << stepLine(step);
    }
    for (const QString &warning : result.warnings())
        lines << tr("warning: %1").arg(warning);
    const QList<BackupExport::KindSummary> summary = result.summary();
    if (!summary.isEmpty()) {
        lines << QString();
        for (const BackupExport::KindSummary &kind : summary)
            lines << summaryLine(kind);
    }
    lines << QString();
    switch (outcome) {
    case BackupExport::Done:
        lines << tr("Done: every result was written.");
        break;
    case BackupExport::SomeFailed:
        lines << tr("Done, but some results failed; the others were written.");
        break;
    case BackupExport::Stopped:
        lines << tr("Stopped. The finished results are kept whole; nothing half-written was left.");
        break;
    default:
        break;
    }
    if (!result.startPage().isEmpty())
        lines << tr("Start page: %1").arg(QDir::toNativeSeparators(result.startPage()));
    return lines.join(QLatin1Char('\n'));
}
