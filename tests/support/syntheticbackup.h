#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// An iPhone backup made on the spot: a device folder with its plists, a Manifest.db listing
// each file at xx/<SHA-1 of domain-path>, and databases created with the phone's own tables.
class SyntheticBackup
{
public:
    static const char *const kDefaultId;

    // Makes parent/<id>/ with Info.plist (iOS version given), Manifest.plist, Status.plist
    // and an empty Manifest.db.
    SyntheticBackup(const QString &parent, const QString &iosVersion = QStringLiteral("17.2"),
                    const QString &id = QLatin1String(kDefaultId), bool binaryPlists = false);

    QString folder() const { return m_folder; }
    QString error() const { return m_error; }
    bool ok() const { return m_error.isEmpty(); }

    void writePlist(const QString &name, const QVariantMap &map, bool binary);
    // Creates the database where the index says it lies, runs the statements, lists it.
    QString addDatabase(const QString &domain, const QString &relativePath, const QStringList &statements);
    // The same, with the rows of logStatements only in a write-ahead log listed beside it, as a
    // phone copies a database that is open; returns the database's path on disk.
    QString addDatabaseWithLog(const QString &domain, const QString &relativePath, const QStringList &statements,
                               const QStringList &logStatements);
    // Lists a file (and writes its bytes when given); returns its path on disk.
    QString addFile(const QString &domain, const QString &relativePath, const QByteArray *bytes);
    QString pathOf(const QString &domain, const QString &relativePath) const;

    static QString fileId(const QString &domain, const QString &relativePath);
    static QByteArray xmlPlist(const QVariant &value);
    static QByteArray binaryPlist(const QVariant &value);
    static bool exec(const QString &database, const QStringList &statements, QString *error = nullptr);
    // SHA-1 of every file under the folder, by relative path.
    static QMap<QString, QByteArray> hashes(const QString &folder);

private:
    QString m_folder;
    QString m_error;
};

// The tables the readers select, as the phone creates them (only the columns read).
namespace BackupSchemas {
extern const QStringList kAddressBook;
extern const QStringList kAddressBookImages;
extern const QStringList kCallHistory;
extern const QStringList kCalendar;
extern const QStringList kBookmarks;
extern const QStringList kHistory;
} // namespace BackupSchemas
