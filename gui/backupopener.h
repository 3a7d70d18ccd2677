#pragma once

#include "backup/iosbackup.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class SecretBytes;

// Opens an encrypted backup with its password on a thread of its own: the key derivation
// takes seconds, and the window answers meanwhile. The password is wiped as soon as the
// opening has used it.
class BackupOpener : public QObject
{
    Q_OBJECT
public:
    explicit BackupOpener(QObject *parent = nullptr);
    // Waits for an opening still under way.
    ~BackupOpener() override;

    bool isRunning() const;
    void start(const QString &folder, SecretBytes &&password);
    // The opening goes on to its end (the derivation cannot be cut short), then stops.
    void cancel();

    // After finished(): the backup when it opened, else null, with the refusal and its words.
    std::unique_ptr<IosBackup> takeBackup();
    IosBackup::Refusal refusal() const { return m_refusal; }
    QString errorString() const { return m_error; }

signals:
    void finished();

private:
    std::unique_ptr<IosBackup> m_backup;
    std::unique_ptr<QThread> m_thread;
    IosBackup::Refusal m_refusal = IosBackup::Encrypted;
    QString m_error;
    std::atomic<bool> m_cancel{false};
};
