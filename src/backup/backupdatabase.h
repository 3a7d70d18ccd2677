#pragma once

#include "pdexport_global.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
class QTemporaryDir;

// One of the backup's SQLite databases, opened so that nothing is ever written beside it:
// in place with immutable=1, or, when the backup lists a write-ahead log for it, as a copy of
// the database and its log in a temporary folder that goes away with this object.
class PDEXPORT_EXPORT BackupDatabase
{
public:
    BackupDatabase();
    ~BackupDatabase();
    BackupDatabase(const BackupDatabase &) = delete;
    BackupDatabase &operator=(const BackupDatabase &) = delete;

    bool open(const QString &path, const QString &walPath = QString());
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

private:
    bool openUri(const QByteArray &uri);

    sqlite3 *m_db = nullptr;
    std::unique_ptr<QTemporaryDir> m_copyDir;
    QString m_error;
};
