/*
 * Joins a running export job to the progress bar and then turns its steps into output lines. The
 * order matters: follow() before the run, finish() once it ends, then print(), so that the bar is
 * closed before result lines appear. print() walks the job's steps, counts the written ones and
 * ends with either a stop message or the summary, and its return value serves as the command's
 * status.
 */
#include "exportlines.h"

#include "commandcontext.h"
#include "progressreporter.h"

#include <QDir>
#include <QFileInfo>

void ExportLines::follow(BackupExport &job, ProgressReporter &reporter)
{
    // The function keeps a reference to reporter, so reporter must live as long as the job can
    // run. The callback takes the total before the done count.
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
        // With dir "out" and absolute "/home/u/out", the path "/home/u/out/index.html" is shown as
        // "out/index.html".
        return path.startsWith(absolute) ? dir + path.mid(absolute.size()) : path;
    };
    int written = 0;
    const QList<BackupExport::Step> steps = job.steps();
    for (const BackupExport::Step &step : steps) {
        if (step.state == BackupExport::Step::Stopped || step.state == BackupExport::Step::NotRun)
            continue;
        const QString line = BackupExport::stepLine(step, shown(step.path));
        written += step.state == BackupExport::Step::Written ? 1 : 0;
        context.out() << line << '\n';
        context.out().flush();
    }
    if (outcome == BackupExport::Stopped && steps.isEmpty()) {
        context.tell(QStringLiteral("stopped while reading the backup; nothing was written"));
        return 1;
    }
    if (outcome == BackupExport::Stopped) {
        // The total includes the steps passed over above, so the line sets results written against
        // results planned.
        context.tell(BackupExport::stoppedLine(written, steps.size()));
        return 1;
    }
    context.out() << "summary:\n";
    for (const BackupExport::KindSummary &line : job.summary()) {
        context.out() << "  " << line.kind.leftJustified(10) << ' ' << line.counted << "; "
                      << BackupExport::writtenWords(line.written) << '\n';
        for (const QString &left : line.left)
            context.out() << "    " << left << '\n';
    }
    if (!job.startPage().isEmpty())
        context.out() << "start page -> " << shown(job.startPage()) << '\n';
    return outcome == BackupExport::Done ? 0 : 1;
}
