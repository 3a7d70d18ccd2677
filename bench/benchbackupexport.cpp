#include "benchbackupexport.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "tool.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

namespace {

// Message counts, put into the scripts in place of %1.
const QList<int> kBackupSizes = {100000, 1000000};
// Number of conversations, put into the scripts in place of %2. It stays fixed while the messages
// grow: 100000 messages give 100 per conversation, 1000000 give 1000.
constexpr int kConversations = 1000;

// The stores as the phone creates them, only the tables and columns read.
const char *const kSmsSchema[] = {
    "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT NOT NULL, service TEXT NOT NULL)",
    "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, chat_identifier TEXT, display_name TEXT)",
    "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER, UNIQUE(chat_id, handle_id))",
    "CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER, message_date INTEGER DEFAULT 0, PRIMARY KEY (chat_id, message_id))",
    "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text TEXT, handle_id INTEGER DEFAULT 0, "
    "attributedBody BLOB, service TEXT, error INTEGER DEFAULT 0, date INTEGER, is_delivered INTEGER DEFAULT 0, "
    "is_from_me INTEGER DEFAULT 0, item_type INTEGER DEFAULT 0, associated_message_guid TEXT, associated_message_type INTEGER DEFAULT 0)",
    "CREATE INDEX message_idx_date ON message(date)",
    "INSERT INTO handle (ROWID, id, service) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
    "SELECT i, '+1555' || (1000000 + i), 'iMessage' FROM n",
    "INSERT INTO chat (ROWID, guid, chat_identifier, display_name) SELECT ROWID, 'chat' || ROWID, id, '' FROM handle",
    "INSERT INTO chat_handle_join SELECT ROWID, ROWID FROM handle",
    "INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me, is_delivered) "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
    "SELECT i, 'guid-' || i, 'Message number ' || i || ', see you at eight?', 1 + i % %2, "
    "CASE WHEN i % 3 = 0 THEN 'SMS' ELSE 'iMessage' END, (700000000 + i * 60) * 1000000000, i % 2, 1 FROM n",
    "INSERT INTO chat_message_join (chat_id, message_id, message_date) SELECT handle_id, ROWID, date FROM message",
};

const char *const kChatSchema[] = {
    "CREATE TABLE ZWACHATSESSION (Z_PK INTEGER PRIMARY KEY, ZLASTMESSAGEDATE TIMESTAMP, ZCONTACTJID VARCHAR, ZPARTNERNAME VARCHAR)",
    "CREATE TABLE ZWAMESSAGE (Z_PK INTEGER PRIMARY KEY, ZGROUPEVENTTYPE INTEGER, ZISFROMME INTEGER, ZMESSAGETYPE INTEGER, "
    "ZCHATSESSION INTEGER, ZGROUPMEMBER INTEGER, ZMEDIAITEM INTEGER, ZMESSAGEDATE TIMESTAMP, ZPUSHNAME VARCHAR, ZTEXT VARCHAR)",
    "CREATE TABLE ZWAMEDIAITEM (Z_PK INTEGER PRIMARY KEY, ZMEDIALOCALPATH VARCHAR, ZTITLE VARCHAR, ZXMPPTHUMBPATH VARCHAR)",
    "CREATE INDEX ZWAMESSAGE_ZCHATSESSION_INDEX ON ZWAMESSAGE (ZCHATSESSION)",
    "INSERT INTO ZWACHATSESSION WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
    "SELECT i, 800000000, (15550000000 + i) || '@s.whatsapp.net', 'Friend ' || i FROM n",
    // Current versions keep Base64 of a small record in every received message's ZPUSHNAME.
    "INSERT INTO ZWAMESSAGE (Z_PK, ZISFROMME, ZMESSAGETYPE, ZCHATSESSION, ZMESSAGEDATE, ZTEXT, ZPUSHNAME) "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
    "SELECT i, i % 2, 0, 1 + i % %2, 700000000 + i * 60.5, 'Chat message ' || i || ', on my way', "
    "CASE WHEN i % 2 = 0 THEN 'COah/ZEGIAA=' END FROM n",
};

bool exec(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An iOS backup names a stored file by the SHA-1 of its domain, a hyphen and its relative path,
// written as 40 lower-case hex digits. Domain and path must be the very strings that go into the
// Files table, or the name and the index would disagree.
QString fileId(const QString &domain, const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash((domain + QLatin1Char('-') + path).toUtf8(),
                                                        QCryptographicHash::Sha1).toHex());
}

// body goes into the dict as it stands, so it must already be well-formed key and value elements
// with special characters escaped.
void writePlist(const QString &path, const QString &body)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n").toUtf8());
}

// The device folder, its plists and index, and one store of the given statements.
QString makeBackup(const QDir &work, const QString &domain, const QString &path, const char *const *schema,
                   int statements, int messages)
{
    const QString folder = work.filePath(QStringLiteral("00112233445566778899aabbccddeeff00112233"));
    QDir().mkpath(folder);
    writePlist(folder + QStringLiteral("/Info.plist"),
               QStringLiteral("<key>Device Name</key><string>Bench</string><key>Product Version</key><string>17.2</string>"));
    writePlist(folder + QStringLiteral("/Manifest.plist"), QStringLiteral("<key>IsEncrypted</key><false/>"));
    writePlist(folder + QStringLiteral("/Status.plist"), QStringLiteral("<key>SnapshotState</key><string>finished</string>"));
    const QString id = fileId(domain, path);
    // Stored files lie in a subfolder named after the first two digits of their id. SQLite creates
    // a missing database file but no missing folder, so the folder has to come first.
    QDir().mkpath(folder + QLatin1Char('/') + id.left(2));
    sqlite3 *db = nullptr;
    sqlite3_open((folder + QLatin1Char('/') + id.left(2) + QLatin1Char('/') + id).toUtf8().constData(), &db);
    // A single transaction around the whole script spares a disk commit per statement.
    exec(db, QStringLiteral("BEGIN"));
    // Plain replacement leaves statements without a placeholder untouched. The remainder operator
    // in the scripts is written with a space after it, as in "i % 2", and so is not taken for %2,
    // while "i % %2" becomes "i % 1000".
    for (int i = 0; i < statements; ++i)
        exec(db, QString::fromLatin1(schema[i]).replace(QLatin1String("%1"), QString::number(messages))
                     .replace(QLatin1String("%2"), QString::number(kConversations)));
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    // The handle is used again for the backup's index, once the store has been closed.
    sqlite3_open((folder + QStringLiteral("/Manifest.db")).toUtf8().constData(), &db);
    exec(db, QStringLiteral("CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags INTEGER, file BLOB)"));
    exec(db, QStringLiteral("CREATE TABLE Properties (key TEXT PRIMARY KEY, value BLOB)"));
    // This row links domain and path to the stored file. The three-argument form of arg fills in
    // all values in one pass, and the quotes around them require values without an apostrophe.
    exec(db, QStringLiteral("INSERT INTO Files VALUES ('%1', '%2', '%3', 1, NULL)").arg(id, domain, path));
    sqlite3_close(db);
    return folder;
}

BenchResult exportBackup(const QString &kind, int jobs, int size, const QDir &work)
{
    const bool sms = kind == QLatin1String("messages");
    const QString folder = sms
        ? makeBackup(work, QStringLiteral("HomeDomain"), QStringLiteral("Library/SMS/sms.db"), kSmsSchema,
                     int(sizeof kSmsSchema / sizeof *kSmsSchema), size)
        : makeBackup(work, QStringLiteral("AppDomainGroup-group.net.whatsapp.WhatsApp.shared"),
                     QStringLiteral("ChatStorage.sqlite"), kChatSchema, int(sizeof kChatSchema / sizeof *kChatSchema), size);
    const QString out = work.filePath(QStringLiteral("out"));
    BenchResult result = measure(size, [&]() -> qint64 {
        QString outText;
        QString errText;
        QTextStream outStream(&outText);
        QTextStream errStream(&errText);
        CommandContext::Settings settings;
        settings.printStatus = false;
        settings.barOnlyOnTerminal = true;
        QStringList arguments{QStringLiteral("backup"), QStringLiteral("export"), folder, out, QStringLiteral("--only"), kind,
                              QStringLiteral("--quiet")};
        if (jobs > 0)
            arguments << QStringLiteral("--jobs") << QString::number(jobs);
        if (Tool::execute(arguments, outStream, errStream, settings) != 0)
            return -1;
        return folderSize(out);
    });
    // What the records alone hold: the same backup read, nothing written.
    const BenchResult records = measure(size, [&]() -> qint64 {
        IosBackup backup;
        if (!backup.open(folder))
            return -1;
        BackupReader reader(backup);
        BackupReader::Options options;
        options.kinds = QStringList{kind};
        reader.setOptions(options);
        BackupContents contents;
        reader.read(contents);
        return 0;
    });
    result.note = QStringLiteral("records %1 MB, beyond them %2 MB, reading alone %3 s")
                      .arg(records.peakMB, 0, 'f', 1).arg(result.peakMB - records.peakMB, 0, 'f', 1)
                      .arg(records.seconds, 0, 'f', 2);
    return result;
}

// jobs 0: as many steps at once as the machine has cores.
BenchCase backupCase(const QString &name, const QString &kind, int jobs)
{
    BenchCase c;
    c.name = name;
    c.sizes = kBackupSizes;
    c.hasFloor = false;
    c.run = [kind, jobs](int size, const QDir &work) { return exportBackup(kind, jobs, size, work); };
    return c;
}

} // namespace

QList<BenchCase> backupExportCases()
{
    return {backupCase(QStringLiteral("backup export messages"), QStringLiteral("messages"), 0),
            backupCase(QStringLiteral("backup export messages --jobs 1"), QStringLiteral("messages"), 1),
            backupCase(QStringLiteral("backup export whatsapp"), QStringLiteral("whatsapp"), 0),
            backupCase(QStringLiteral("backup export whatsapp --jobs 1"), QStringLiteral("whatsapp"), 1)};
}
