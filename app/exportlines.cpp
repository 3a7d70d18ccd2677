#include "exportlines.h"

#include "commandcontext.h"
#include "progressreporter.h"

#include <QDir>
#include <QFileInfo>

void ExportLines::follow(BackupExport &job, ProgressReporter &reporter)
{
    job.setProgressFunction([&reporter](const BackupExport::Progress &progress) {
        reporter.setLabel(progress.step);
        return ProgressReporter::callback(&reporter, int(progress.total), int(progress.done));
    });
}

void ExportLines::finish(CommandContext &context, const BackupExport &job, ProgressReporter &reporter)
{
    reporter.finish();
    reporter.setLabel(QString());
    for (const QString &warning : job.warnings())
        context.err() << "pdexport: warning: " << warning << '\n';
    context.err().flush();
}

int ExportLines::print(CommandContext &context, const BackupExport &job, BackupExport::Outcome outcome,
                        const QString &dir)
{
    // The lines name each result from the folder as it was given.
    const QString absolute = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    const auto shown = [&](const QString &path) {
        return path.startsWith(absolute) ? dir + path.mid(absolute.size()) : path;
    };
    int written = 0;
    const QList<BackupExport::Step> steps = job.steps();
    for (const BackupExport::Step &step : steps) {
        if (step.state == BackupExport::Step::Stopped || step.state == BackupExport::Step::NotRun)
            continue;
        QString line = QStringLiteral("%1 -> %2").arg(step.words, shown(step.path));
        if (step.state == BackupExport::Step::Failed) {
            // A step the library never ran (its input could not be read) has no status to show.
            line += step.status != 0 ? QStringLiteral("  (failed, status %1)").arg(step.status)
                                     : QStringLiteral("  (failed)");
        } else {
            ++written;
        }
        context.out() << line << '\n';
        context.out().flush();
    }
    if (outcome == BackupExport::Stopped && steps.isEmpty()) {
        context.tell(QStringLiteral("stopped while reading the backup; nothing was written"));
        return 1;
    }
    if (outcome == BackupExport::Stopped) {
        // Nothing listed above when no result was whole, so the line says so rather than pointing up.
        context.tell(written == 0
                         ? QStringLiteral("stopped: none of the %1 results was written; the folder was left as it was")
                               .arg(steps.size())
                         : QStringLiteral("stopped: %1 of %2 results were written whole (listed above); the others "
                                          "were left as they were")
                               .arg(written).arg(steps.size()));
        return 1;
    }
    context.out() << "summary:\n";
    for (const BackupExport::KindSummary &line : job.summary()) {
        context.out() << "  " << line.kind.leftJustified(10) << ' ' << line.counted;
        context.out() << QStringLiteral("; %1 written").arg(line.written == 1 ? QStringLiteral("1 file")
                                                                              : QStringLiteral("%1 files").arg(line.written));
        context.out() << '\n';
        for (const QString &left : line.left)
            context.out() << "    " << left << '\n';
    }
    if (!job.startPage().isEmpty())
        context.out() << "start page -> " << shown(job.startPage()) << '\n';
    return outcome == BackupExport::Done ? 0 : 1;
}
