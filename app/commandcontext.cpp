/*
 * Gives the commands their arguments, messages, progress line and exit status, and runs exports
 * through an OutputStage. format() stores the format and the key it belongs to, which runExport(),
 * failureReason() and formatListing() rely on, so it has to succeed before an export. Messages go
 * to the error stream and the status line to the output stream. fail() returns 2 for a command
 * that was refused, and reportStatus() gives 0, 1 or 130 for one that ran.
 */
#include "commandcontext.h"

#include "formatnames.h"
#include "job/outputfolder.h"
#include "job/phonedata.h"
#include "job/phonedataloader.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// The exit status of a command stopped by Ctrl-C, as shells give it (128 + SIGINT).
constexpr int kInterruptedExit = 130;

} // namespace

// The streams are used by reference and must outlive this object.
CommandContext::CommandContext(const ArgumentList &arguments, QTextStream &out, QTextStream &err)
    : m_arguments(arguments)
    , m_out(out)
    , m_err(err)
{
}

CommandContext::~CommandContext() = default;

ProgressReporter &CommandContext::progress()
{
    // Built on first use, so a command that shows no progress has no reporter; later calls return
    // the same one.
    if (!m_progress) {
        int cancelAfter = 0;
        if (isSet(QStringLiteral("--cancel-after")))
            cancelAfter = value(QStringLiteral("--cancel-after")).toInt();
        ProgressReporter::Style style = ProgressReporter::Automatic;
        // --quiet wins when --progress is given too.
        if (isSet(QStringLiteral("--quiet")))
            style = ProgressReporter::Quiet;
        else if (isSet(QStringLiteral("--progress")))
            style = ProgressReporter::AllLines;
        // Text still waiting in the stream must come out before the reporter starts writing.
        m_err.flush();
        m_progress = std::make_unique<ProgressReporter>(style, cancelAfter);
    }
    return *m_progress;
}

bool CommandContext::format(int index, DATA_FT &format, const QString &formatKey)
{
    const QString text = argument(index);
    // Set before the checks, because the error messages below already use it.
    m_formatKey = formatKey.isEmpty() ? m_command : formatKey;
    if (!FormatNames::parse(text, format)) {
        fail(QStringLiteral("unknown format \"%1\" (%2 takes: %3, or a number)")
                 .arg(text, m_formatKey, FormatNames::listing(m_formatKey)));
        return false;
    }
    // A format given by name is refused here when this key does not write it. A number passes, and
    // the export then reports the problem, which is why handles() is asked again after a run.
    if (FormatNames::isName(text) && !FormatNames::handles(m_formatKey, format)) {
        fail(QStringLiteral("%1 does not write %2 (it writes: %3)")
                 .arg(m_formatKey, FormatNames::name(format), FormatNames::listing(m_formatKey)));
        return false;
    }
    m_format = format;
    return true;
}

bool CommandContext::load(const QString &path, PhoneData &data)
{
    // A large file takes a second or more; a line says what the tool is doing meanwhile: on a
    // terminal the bytes read and checked so far, redrawn, otherwise once, the file and its size.
    constexpr qint64 kLargeFile = 16 * 1024 * 1024;
    // A file that does not exist has size 0, so it shows no progress and the loader words the
    // failure.
    const qint64 size = QFileInfo(path).size();
    const bool large = size >= kLargeFile && !isSet(QStringLiteral("--quiet"));
    const int width = ProgressReporter::terminalWidth();
    PhoneDataLoader loader;
    QElapsedTimer clock;
    bool drawn = false;
    if (large && width > 0) {
        clock.start();
        loader.setProgress([&](PhoneDataLoader::Stage stage, qint64 done, qint64 total) {
            // Lets the first report and the last one (done equals total) through, and others only
            // once 100 ms have passed since the last line.
            if (drawn && clock.elapsed() < 100 && done < total)
                return;
            clock.restart();
            drawn = true;
            const QString line = QStringLiteral("pdexport: %1 %2: %3 of %4 MB")
                .arg(stage == PhoneDataLoader::Reading ? QStringLiteral("reading")
                                                       : QStringLiteral("checking"),
                     path)
                .arg(double(done) / 1e6, 0, 'f', 1)
                .arg(double(total) / 1e6, 0, 'f', 1);
            // Goes back to the start of the line, writes over it and erases the rest. Cut to one
            // column less than the width, since a wrapped line could not be redrawn in place.
            m_err << '\r' << line.left(width - 1) << "\033[K";
            m_err.flush();
        });
    } else if (large) {
        tell(QStringLiteral("reading %1 (%2 MB)").arg(path).arg(double(size) / 1e6, 0, 'f', 1));
    }
    const bool loaded = loader.load(path, data);
    // Ends the redrawn line, so that an error message does not land on it.
    if (drawn) {
        m_err << '\n';
        m_err.flush();
    }
    if (loaded)
        return true;
    fail(loader.errorString());
    return false;
}

bool CommandContext::integerOption(const QString &option, int minimum, int &result)
{
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused and "010" is ten. On failure, result keeps its old
    // value.
    const int number = value(option).toInt(&ok, 10);
    if (!ok || number < minimum) {
        fail(QStringLiteral("%1 needs a whole number of at least %2, not \"%3\"")
                       .arg(option).arg(minimum).arg(value(option)));
        return false;
    }
    result = number;
    return true;
}

// Begins with a space because it is appended to a reason.
QString CommandContext::formatListing() const
{
    return QStringLiteral(" (%1 writes: %2)").arg(m_formatKey, FormatNames::listing(m_formatKey));
}

// The one place that words why an export failed. A problem the tool met with the output's folder
// comes first (the library then never had a place to write); then the entry class's own reason;
// then what the tool can see of the output.
QString CommandContext::failureReason(const OutputStage &stage, int status,
                                      const QString &libraryReason) const
{
    const bool handled = FormatNames::handles(m_formatKey, m_format);
    if (!stage.problem().isEmpty())
        return stage.problem();
    // If the format is not one this key writes, the library's reason gets the list of those it
    // does.
    if (!libraryReason.isEmpty())
        return handled ? libraryReason : libraryReason + formatListing();
    if (!handled)
        return QStringLiteral("%1 does not write format %2 (it writes: %3)")
            .arg(m_formatKey).arg(int(m_format)).arg(FormatNames::listing(m_formatKey));
    const QString problem = OutputFolder::writeProblem(stage.target(), stage.kindIsFolder());
    if (!problem.isEmpty())
        return problem;
    return QStringLiteral("the export into %1 failed (status %2)").arg(stage.target()).arg(status);
}

int CommandContext::runExport(OutputStage::Kind kind, const QString &target, const QString &items,
                              const ExportRun &run)
{
    // The run writes to the path the stage gives it, and the result reaches the target through
    // commit() below.
    OutputStage stage(kind, target);
    stage.prepare();
    QString reason;
    const int status = run(stage.libraryPath(), reason);
    // Said of the stage's files, the reason names the files they become.
    reason = stage.shown(reason);
    ProgressReporter &reporter = progress();
    reporter.finish();
    // A stop asked for when the work was already done leaves status 0 and counts as a finished
    // export.
    const bool stopped = reporter.stopRequested() && status != 0;
    const QString what = kind == OutputStage::File ? target : target + QLatin1Char('/');
    QString stopNote;
    // A stopped export has three ends: nothing written, so the stage is dropped; files that would
    // replace existing ones, dropped unless --keep-partial is set; otherwise the part written is
    // kept.
    if (stopped && stage.isStaged()) {
        if (stage.isEmpty()) {
            stopNote = QStringLiteral("nothing was written");
            stage.discard();
        } else if (stage.replacesFiles() && !isSet(QStringLiteral("--keep-partial"))) {
            stopNote = QStringLiteral("%1 is kept as it was (--keep-partial keeps the part written)").arg(what);
            stage.discard();
        } else {
            stopNote = QStringLiteral("%1 holds them").arg(what);
        }
    }
    bool placed = true;
    // Relies on a discarded stage no longer counting as staged or as holding files; otherwise the
    // part just given up would be committed.
    if (status == 0 || (stopped && stage.isStaged() && !stage.isEmpty()))
        placed = stage.commit();
    else
        stage.discard();

    if (stopped) {
        // Without a reason from the run, the last progress numbers are used, as in "stopped after
        // 12 of 80" followed by the items.
        const QString stop = !reason.isEmpty()
            ? reason
            : QStringLiteral("stopped after %1 of %2 %3")
                  .arg(reporter.lastCurrent()).arg(reporter.lastTotal()).arg(items);
        tell(stopNote.isEmpty() ? stop : stop + QStringLiteral("; ") + stopNote);
    } else if (status != 0 || !placed) {
        tell(failureReason(stage, status, reason));
    } else if (!reason.isEmpty()) {
        // A status of 0 with a reason: the entry class wrote nothing (a format it does not write).
        tell(reason + QStringLiteral(", so nothing was written")
             + (FormatNames::handles(m_formatKey, m_format) ? QString() : formatListing()));
    } else if (!FormatNames::handles(m_formatKey, m_format)) {
        tell(QStringLiteral("%1 does not write format %2, so nothing was written (it writes: %3)")
                 .arg(m_formatKey).arg(int(m_format)).arg(FormatNames::listing(m_formatKey)));
    }
    const int exitStatus = reportStatus(status);
    // An export that succeeded but could not be put in place must not exit with 0: it becomes 1,
    // while 130 stays 130.
    return placed ? exitStatus : qMax(exitStatus, 1);
}

int CommandContext::reportStatus(int status)
{
    if (m_progress)
        m_progress->finish();
    // Lets a command see that the status line is out, so it does not print a second one.
    m_statusReported = true;
    m_out << "status: " << status << '\n';
    m_out.flush();
    // Ctrl-C decides the exit status even when the printed status is 0; otherwise each status but
    // 0 becomes 1.
    if (ProgressReporter::interrupted())
        return kInterruptedExit;
    return status == 0 ? 0 : 1;
}

void CommandContext::tell(const QString &message)
{
    m_err << "pdexport: " << message << '\n';
    // Flushed at once, so messages keep their order with what others write to the terminal.
    m_err.flush();
}

// Returns its status so that a command can leave with "return context.fail(...)". No status line
// is printed.
int CommandContext::fail(const QString &message)
{
    m_failed = true;
    tell(message);
    return 2;
}
