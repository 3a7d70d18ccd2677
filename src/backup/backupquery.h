#pragma once

#include "pdexport_global.h"

#include <QByteArray>
#include <QString>

class BackupDatabase;
struct sqlite3_stmt;

// One prepared statement over a backup database. Any failure (a corrupt page, a missing
// table) ends the rows and is kept in errorString(); cells of the wrong type convert as
// SQLite converts them, and text that is not UTF-8 keeps replacement characters.
class PDEXPORT_EXPORT BackupQuery
{
public:
    BackupQuery(const BackupDatabase &database, const QString &sql);
    ~BackupQuery();
    BackupQuery(const BackupQuery &) = delete;
    BackupQuery &operator=(const BackupQuery &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    void bind(int index, const QString &value);
    void bind(int index, qint64 value);

    // The next row; false at the end and after an error.
    bool next();
    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
    bool m_done = false;
};
