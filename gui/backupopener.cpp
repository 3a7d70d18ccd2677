/*
 * Runs IosBackup::open() on a worker thread and brings its outcome back to the thread that owns
 * this object. start() lends the worker a raw pointer to m_backup; the worker fills m_refusal and
 * m_error, which are meant to be read after finished(). A queued handler then joins the thread,
 * drops a refused backup and emits finished(), after which takeBackup() hands over ownership.
 */
#include "backupopener.h"

#include "backup/secretbytes.h"

#include <QThread>

BackupOpener::BackupOpener(QObject *parent)
    : QObject(parent)
{
}

BackupOpener::~BackupOpener()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

bool BackupOpener::isRunning() const
{
    return m_thread != nullptr;
}

void BackupOpener::start(const QString &folder, SecretBytes &&password)
{
    if (isRunning())
        return;
    m_cancel = false;
    m_backup = std::make_unique<IosBackup>();
    auto secret = std::make_shared<SecretBytes>(std::move(password));
    IosBackup *backup = m_backup.get();
    m_thread.reset(QThread::create([this, backup, folder, secret]() {
        const bool opened = backup->open(
            folder,
            [secret](SecretBytes &given) {
                given = std::move(*secret);
                return true;
            },
            [this]() { return m_cancel.load(); });
        secret->clear();
        m_refusal = opened ? IosBackup::Accepted : backup->refusal();
        m_error = backup->errorString();
    }));
    connect(m_thread.get(), &QThread::finished, this, [this]() {
        m_thread->wait();
        // Dropped before finished() goes out, so that a slot may call start() again with another
        // password.
        m_thread.reset();
        if (m_refusal != IosBackup::Accepted)
            m_backup.reset();
        emit finished();
    }, Qt::QueuedConnection);
    m_thread->start();
}

void BackupOpener::cancel()
{
    m_cancel = true;
}

std::unique_ptr<IosBackup> BackupOpener::takeBackup()
{
    return std::move(m_backup);
}
