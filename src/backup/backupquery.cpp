/*
 * Runs one SQL statement: the constructor prepares it, bind() fills parameters, next() steps, and
 * the column getters read the current row. Errors land in m_error, so a loop over next() simply
 * ends and the caller then asks failed(). The getters don't check the statement, so call them only
 * after next() returned true.
 */
#include "backupquery.h"

#include "backupdatabase.h"

#include <sqlite3.h>

BackupQuery::BackupQuery(const BackupDatabase &database, const QString &sql)
{
    if (!database.handle()) {
        m_error = QStringLiteral("database not open");
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(database.handle(), text.constData(), text.size(), &m_statement, nullptr)
        != SQLITE_OK) {
        // Copied before the finalize, as later SQLite calls may overwrite the message.
        m_error = QString::fromUtf8(sqlite3_errmsg(database.handle()));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

BackupQuery::~BackupQuery()
{
    sqlite3_finalize(m_statement);
}

void BackupQuery::bind(int index, const QString &value)
{
    if (!m_statement)
        return;
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with this call.
    sqlite3_bind_text(m_statement, index, text.constData(), text.size(), SQLITE_TRANSIENT);
}

void BackupQuery::bind(int index, qint64 value)
{
    if (m_statement)
        sqlite3_bind_int64(m_statement, index, value);
}

bool BackupQuery::next()
{
    if (!m_statement || m_done)
        return false;
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    // Stepping a finished statement again would restart it from the first row.
    m_done = true;
    if (code != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    return false;
}

bool BackupQuery::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 BackupQuery::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double BackupQuery::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString BackupQuery::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    // Asked after the text, the size counts its UTF-8 bytes, embedded NULs included.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

QByteArray BackupQuery::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    if (!bytes)
        return QByteArray();
    return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
}
