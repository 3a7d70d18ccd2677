/*
 * Runs one BackupExport on a worker thread and reports through signals. The worker polls m_stop in
 * the progress function and writes m_outcome, which is meant to be read after finished(). The
 * queued onThreadFinished() joins and drops the thread; until then isRunning() is true and start()
 * does nothing.
 */
#include "exportrunner.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// A bar is a few hundred pixels wide; more updates than this would only fill the event queue.
constexpr qint64 kSteps = 1000;
constexpr qint64 kMinimumMilliseconds = 40;

} // namespace

ExportRunner::ExportRunner(QObject *parent)
    : QObject(parent)
{
}

ExportRunner::~ExportRunner()
{
    stop();
    wait();
}

bool ExportRunner::isRunning() const
{
    return m_thread != nullptr;
}

void ExportRunner::start(const IosBackup &backup, const BackupExport::Options &options, const QString &folder)
{
    if (!isRunning())
        run(std::make_unique<BackupExport>(backup), options, folder);
}

void ExportRunner::start(const BackupContents &contents, const QString &owner, const BackupExport::Options &options,
                         const QString &folder)
{
    if (!isRunning())
        run(std::make_unique<BackupExport>(contents, owner), options, folder);
}

void ExportRunner::run(std::unique_ptr<BackupExport> job, const BackupExport::Options &options, const QString &folder)
{
    m_stop = false;
    m_folder = folder;
    m_export = std::move(job);
    m_export->setOptions(options);
    auto timer = std::make_shared<QElapsedTimer>();
    auto last = std::make_shared<BackupExport::Progress>();
    timer->start();
    m_export->setProgressFunction([this, timer, last](const BackupExport::Progress &progress) {
        const bool newStep = progress.step != last->step;
        // Compares positions in thousandths: with a total of 5000, going from 10 to 14 stays at 2
        // and does not count as moved. qMax keeps the first report, when last is still blank, from
        // dividing by zero.
        const bool moved = progress.total > 0
            && progress.done * kSteps / progress.total != last->done * kSteps / qMax<qint64>(last->total, 1);
        const bool ended = progress.total > 0 && progress.done >= progress.total;
        // A new step and a step's end skip the time limit, so a quick step still shows its name
        // and completion.
        if (newStep || ended || (moved && timer->elapsed() >= kMinimumMilliseconds)) {
            *last = progress;
            timer->restart();
            emit progressed(progress.step, progress.done, progress.total);
        }
        return m_stop.load();
    });
    BackupExport *running = m_export.get();
    m_thread.reset(QThread::create([this, running, folder]() { m_outcome = running->run(folder); }));
    connect(m_thread.get(), &QThread::finished, this, &ExportRunner::onThreadFinished, Qt::QueuedConnection);
    m_thread->start();
}

void ExportRunner::stop()
{
    if (!isRunning())
        return;
    m_stop = true;
    m_export->requestStop();
}

// Leaves m_thread set, so isRunning() stays true until the queued onThreadFinished() has run.
void ExportRunner::wait()
{
    if (m_thread)
        m_thread->wait();
}

void ExportRunner::onThreadFinished()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
    emit finished();
}
