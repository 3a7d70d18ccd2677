#pragma once

#include "job/backupexport.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Runs one backup export at a time on a thread of its own, so the window keeps answering.
// Progress comes back as queued signals, thinned to what a bar can show; the export object
// stays readable after finished() until the next start().
class ExportRunner : public QObject
{
    Q_OBJECT
public:
    explicit ExportRunner(QObject *parent = nullptr);
    // Stops a running export and waits for it.
    ~ExportRunner() override;

    bool isRunning() const;
    // The backup must outlive the run.
    void start(const IosBackup &backup, const BackupExport::Options &options, const QString &folder);
    // Records the window holds (a phone-data file's), which must outlive the run.
    void start(const BackupContents &contents, const QString &owner, const BackupExport::Options &options,
               const QString &folder);
    void stop();
    // Blocks until a running export has ended (a stop asked first ends it soon).
    void wait();

    const BackupExport *result() const { return m_export.get(); }
    BackupExport::Outcome outcome() const { return m_outcome; }
    QString folder() const { return m_folder; }

signals:
    void progressed(const QString &step, qint64 done, qint64 total);
    void finished();

private:
    void run(std::unique_ptr<BackupExport> job, const BackupExport::Options &options, const QString &folder);
    void onThreadFinished();

    std::unique_ptr<BackupExport> m_export;
    std::unique_ptr<QThread> m_thread;
    BackupExport::Outcome m_outcome = BackupExport::Done;
    QString m_folder;
    std::atomic<bool> m_stop{false};
};
