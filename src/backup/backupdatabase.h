#pragma once

#include "pdexport_global.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
class EncryptedFileReader;
class QIODevice;
class QTemporaryDir;

// One of the backup's SQLite databases, opened so that nothing is ever written beside it:
// in place with immutable=1, or, when the backup lists a write-ahead log for it, as a copy of
// the database and its log in a temporary folder that goes away with this object. A database
// of an encrypted backup is decrypted into memory, or, when it is too large for that or has a
// log, into such a private folder.
class PDEXPORT_EXPORT BackupDatabase
{
public:
    BackupDatabase();
    ~BackupDatabase();
    BackupDatabase(const BackupDatabase &) = delete;
    BackupDatabase &operator=(const BackupDatabase &) = delete;

    bool open(const QString &path, const QString &walPath = QString());
    // Opens the plaintext that reader makes of source, and of walSource through walReader when
    // a log is given.
    bool openDecrypted(QIODevice &source, EncryptedFileReader &reader, QIODevice *walSource = nullptr,
                       EncryptedFileReader *walReader = nullptr);
    // Whether the open database lies in a private temporary folder (else in place or in memory).
    bool isCopied() const { return m_copyDir != nullptr; }
    bool isOpen() const { return m_db != nullptr; }
    QString errorString() const { return m_error; }
    sqlite3 *handle() const { return m_db; }

    bool hasTable(const QString &table) const;
    // The table's column names as the database spells them; empty when the table is missing.
    QStringList columns(const QString &table) const;
    // The first of the candidates the table has (compared without case), else an empty string.
    QString pickColumn(const QString &table, const QStringList &candidates) const;

    // The URI that opens path read-only; immutable when nothing may be created beside it.
    static QByteArray uri(const QString &path, bool immutable);

    // The largest decrypted database held in memory; a larger one goes to a private folder.
    static qint64 memoryLimit();
    // Sets the limit for this process (the tests reach the folder case with it); 0 restores it.
    static void setMemoryLimit(qint64 bytes);

private:
    void reset();
    bool openUri(const QByteArray &uri);
    bool makeCopyFolder();
    bool decryptInMemory(QIODevice &source, EncryptedFileReader &reader, bool &noMemory);
    // Checks the newly opened connection and makes it safe to read; closes it on failure.
    bool prepare();

    sqlite3 *m_db = nullptr;
    std::unique_ptr<QTemporaryDir> m_copyDir;
    QString m_error;
};
