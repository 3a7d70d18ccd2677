/*
 * Opens an SQLite file read-only and answers questions about its schema. open() picks the file in
 * place or a temporary copy with its log; both ways end in openUri(), which restricts the
 * connection and probes it. After a failed open the handle is null and m_error holds the reason.
 * The schema queries use this connection, so they need a successful open() first.
 */
#include "backupdatabase.h"

#include "backupquery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

BackupDatabase::BackupDatabase() = default;

BackupDatabase::~BackupDatabase()
{
    // Runs before the members are destroyed, so the connection closes before m_copyDir removes its
    // files.
    if (m_db)
        sqlite3_close_v2(m_db);
}

QByteArray BackupDatabase::uri(const QString &path, bool immutable)
{
    QString absolute = QDir::fromNativeSeparators(QDir(path).absolutePath());
    // A drive letter needs the empty authority: file:///C:/...
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute.prepend(QLatin1Char('/'));
    QByteArray result = "file://" + QUrl::toPercentEncoding(absolute, "/");
    result += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return result;
}

bool BackupDatabase::open(const QString &path, const QString &walPath)
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_copyDir.reset();
    m_error.clear();
    if (!QFile::exists(path)) {
        m_error = QStringLiteral("missing");
        return false;
    }
    if (walPath.isEmpty() || !QFile::exists(walPath))
        return openUri(uri(path, true));

    // Rows that live only in the log need SQLite's shared-memory index, which it creates
    // beside the database: so the pair is read from a private copy.
    m_copyDir = std::make_unique<QTemporaryDir>();
    if (!m_copyDir->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder: %1").arg(m_copyDir->errorString());
        m_copyDir.reset();
        return false;
    }
    const QString copy = m_copyDir->filePath(QStringLiteral("database"));
    // SQLite finds a log by name, the database's path plus "-wal", so the copy must follow that
    // pattern.
    if (!QFile::copy(path, copy) || !QFile::copy(walPath, copy + QStringLiteral("-wal"))) {
        m_error = QStringLiteral("cannot copy the database and its log to %1").arg(m_copyDir->path());
        m_copyDir.reset();
        return false;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(copy + QStringLiteral("-wal"), QFile::ReadOwner | QFile::WriteOwner);
    // Not immutable, because SQLite would then ignore the log.
    return openUri(uri(copy, false));
}

bool BackupDatabase::openUri(const QByteArray &uri)
{
    const int code = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                     nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; closing null does nothing.
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // The file comes from outside: its schema may not call functions or change the database.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_busy_timeout(m_db, 0);
    // A corrupt or foreign file fails here, on the first read of its schema.
    BackupQuery probe(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!probe.next()) {
        m_error = probe.errorString();
        // Unlike sqlite3_close, this also works while probe still holds a statement.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool BackupDatabase::hasTable(const QString &table) const
{
    BackupQuery query(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') "
                                            "AND name = ?1 COLLATE NOCASE"));
    query.bind(1, table);
    return query.next();
}

QStringList BackupDatabase::columns(const QString &table) const
{
    QStringList names;
    BackupQuery query(*this, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    query.bind(1, table);
    while (query.next())
        names.append(query.text(0));
    return names;
}

QString BackupDatabase::pickColumn(const QString &table, const QStringList &candidates) const
{
    const QStringList present = columns(table);
    // Candidate order decides, not column order: candidates b, a with columns A, B give B.
    for (const QString &candidate : candidates) {
        for (const QString &name : present) {
            if (name.compare(candidate, Qt::CaseInsensitive) == 0)
                return name;
        }
    }
    return QString();
}
