#include "backupdatabase.h"

#include "backupquery.h"
#include "encryptedfilereader.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// A phone's largest databases are some hundred megabytes; a gigabyte more is left to the disk.
constexpr qint64 kDefaultMemoryLimit = qint64(1) << 30;
std::atomic<qint64> g_memoryLimit{kDefaultMemoryLimit};

// Header bytes 18 and 19: 2 for a write-ahead-log database, 1 for a rollback journal.
constexpr int kWriteVersion = 18;
constexpr int kHeaderSize = 100;

struct SqliteFree {
    void operator()(unsigned char *bytes) const { sqlite3_free(bytes); }
};

} // namespace

BackupDatabase::BackupDatabase() = default;

BackupDatabase::~BackupDatabase()
{
    reset();
}

void BackupDatabase::reset()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_copyDir.reset();
    m_error.clear();
}

qint64 BackupDatabase::memoryLimit()
{
    return g_memoryLimit.load();
}

void BackupDatabase::setMemoryLimit(qint64 bytes)
{
    g_memoryLimit.store(bytes > 0 ? bytes : kDefaultMemoryLimit);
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
    reset();
    if (!QFile::exists(path)) {
        m_error = QStringLiteral("missing");
        return false;
    }
    if (walPath.isEmpty() || !QFile::exists(walPath))
        return openUri(uri(path, true));

    // Rows that live only in the log need SQLite's shared-memory index, which it creates
    // beside the database: so the pair is read from a private copy.
    if (!makeCopyFolder())
        return false;
    const QString copy = m_copyDir->filePath(QStringLiteral("database"));
    if (!QFile::copy(path, copy) || !QFile::copy(walPath, copy + QStringLiteral("-wal"))) {
        m_error = QStringLiteral("cannot copy the database and its log to %1").arg(m_copyDir->path());
        m_copyDir.reset();
        return false;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(copy + QStringLiteral("-wal"), QFile::ReadOwner | QFile::WriteOwner);
    return openUri(uri(copy, false));
}

bool BackupDatabase::makeCopyFolder()
{
    // QTemporaryDir makes the folder with mkdtemp (mode 0700) under TMPDIR or /tmp.
    m_copyDir = std::make_unique<QTemporaryDir>();
    if (!m_copyDir->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder: %1").arg(m_copyDir->errorString());
        m_copyDir.reset();
        return false;
    }
    QFile::setPermissions(m_copyDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

bool BackupDatabase::openDecrypted(QIODevice &source, EncryptedFileReader &reader, QIODevice *walSource,
                                   EncryptedFileReader *walReader)
{
    reset();
    const bool withLog = walSource && walReader;
    if (!withLog && source.size() <= memoryLimit()) {
        bool noMemory = false;
        if (decryptInMemory(source, reader, noMemory))
            return true;
        if (!noMemory)
            return false;
        reset();
    }
    if (!source.seek(0) || !makeCopyFolder())
        return false;
    const QString copy = m_copyDir->filePath(QStringLiteral("database"));
    const auto decryptTo = [this](QIODevice &from, EncryptedFileReader &with, const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = QStringLiteral("cannot write into %1").arg(m_copyDir->path());
            return false;
        }
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!with.decrypt(from, [&file](const char *bytes, qint64 size) { return file.write(bytes, size) == size; })) {
            m_error = with.errorString();
            return false;
        }
        return true;
    };
    if (!decryptTo(source, reader, copy)
        || (withLog && !decryptTo(*walSource, *walReader, copy + QStringLiteral("-wal")))) {
        m_copyDir.reset();
        return false;
    }
    // Without its log the copy is read as it is; with one, SQLite makes its index beside it.
    if (!openUri(uri(copy, !withLog))) {
        m_copyDir.reset();
        return false;
    }
    // SQLite holds the files open from its first read on: their names can go at once, so not
    // even a crash or a second Ctrl-C leaves plaintext behind (where the system allows it).
    const QDir folder(m_copyDir->path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
    return true;
}

bool BackupDatabase::decryptInMemory(QIODevice &source, EncryptedFileReader &reader, bool &noMemory)
{
    // The plaintext is never longer than the ciphertext; SQLite frees the buffer on close.
    const qint64 capacity = qMax<qint64>(source.size(), 1);
    std::unique_ptr<unsigned char, SqliteFree> image(static_cast<unsigned char *>(sqlite3_malloc64(quint64(capacity))));
    if (!image) {
        noMemory = true;
        m_error = QStringLiteral("not enough memory");
        return false;
    }
    qint64 size = 0;
    const bool decrypted = reader.decrypt(source, [&](const char *bytes, qint64 length) {
        if (length > capacity - size)
            return false;
        std::memcpy(image.get() + size, bytes, size_t(length));
        size += length;
        return true;
    });
    if (!decrypted) {
        m_error = reader.errorString();
        return false;
    }
    // SQLite refuses a write-ahead-log database in memory; without its log it reads the same
    // as a rollback-journal one.
    if (size >= kHeaderSize && image.get()[kWriteVersion] == 2 && image.get()[kWriteVersion + 1] == 2) {
        image.get()[kWriteVersion] = 1;
        image.get()[kWriteVersion + 1] = 1;
    }
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_error = QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    const int code = sqlite3_deserialize(m_db, "main", image.release(), size, capacity,
                                         SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (code != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    return prepare();
}

bool BackupDatabase::openUri(const QByteArray &uri)
{
    const int code = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                     nullptr);
    if (code != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    return prepare();
}

bool BackupDatabase::prepare()
{
    // The file comes from outside: its schema may not call functions or change the database.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_busy_timeout(m_db, 0);
    // A corrupt or foreign file fails here, on the first read of its schema.
    BackupQuery probe(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!probe.next()) {
        m_error = probe.errorString();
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
