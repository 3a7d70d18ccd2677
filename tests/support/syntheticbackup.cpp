/*
 * Writes a phone backup folder to disk: three property lists, a Manifest.db that indexes the
 * files, and the files themselves under hashed names. The constructor must come first, as it makes
 * the folder and the Files table that addFile inserts into. addDatabase and addDatabaseWithLog go
 * through addFile for the index entry and the path, then put an SQLite file there. Property lists
 * are written as XML by a recursive function or in binary by BinaryWriter, which flattens the
 * value into numbered objects. Failures while building are kept in m_error, where a later one
 * replaces an earlier one.
 */
#include "syntheticbackup.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <QXmlStreamWriter>

#include <sqlite3.h>

#include <cstring>

const char *const SyntheticBackup::kDefaultId = "00112233445566778899aabbccddeeff00112233";

namespace BackupSchemas {

// ABMultiValueLabel and ABMultiValueEntryKey have no integer key of their own, so their rows are
// numbered by SQLite's implicit rowid. A label in ABMultiValue is such a number and not the label
// text.
const QStringList kAddressBook = {
    QStringLiteral("CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT, "
                   "Middle TEXT, FirstPhonetic TEXT, MiddlePhonetic TEXT, LastPhonetic TEXT, Organization TEXT, "
                   "Department TEXT, Note TEXT, Kind INTEGER, Birthday TEXT, JobTitle TEXT, Nickname TEXT, "
                   "Prefix TEXT, Suffix TEXT, StoreID INTEGER, PersonLink INTEGER DEFAULT -1)"),
    QStringLiteral("CREATE TABLE ABPersonLink (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, PreferredImagePersonID INTEGER "
                   "DEFAULT -1, PreferredNamePersonID INTEGER DEFAULT -1)"),
    QStringLiteral("CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER, "
                   "identifier INTEGER, label INTEGER, value TEXT)"),
    QStringLiteral("CREATE TABLE ABMultiValueLabel (value TEXT, UNIQUE(value))"),
    QStringLiteral("CREATE TABLE ABMultiValueEntry (parent_id INTEGER, key INTEGER, value TEXT, UNIQUE(parent_id, key))"),
    QStringLiteral("CREATE TABLE ABMultiValueEntryKey (value TEXT, UNIQUE(value))"),
    QStringLiteral("CREATE TABLE ABGroup (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT)"),
    QStringLiteral("CREATE TABLE ABGroupMembers (UID INTEGER PRIMARY KEY, group_id INTEGER, member_type INTEGER, "
                   "member_id INTEGER)"),
};

const QStringList kAddressBookImages = {
    QStringLiteral("CREATE TABLE ABThumbnailImage (ROWID INTEGER PRIMARY KEY, record_id INTEGER, format INTEGER, data BLOB)"),
    QStringLiteral("CREATE TABLE ABFullSizeImage (ROWID INTEGER PRIMARY KEY, record_id INTEGER, data BLOB)"),
};

// ZUNIQUE_ID is UNIQUE but may be NULL, and SQLite treats NULLs as distinct, so several calls can
// leave it out. ZADDRESS is declared BLOB, which has no conversion: a number inserted as text
// stays text.
const QStringList kCallHistory = {
    QStringLiteral("CREATE TABLE ZCALLRECORD (Z_PK INTEGER PRIMARY KEY, ZANSWERED INTEGER, ZCALLTYPE INTEGER, "
                   "ZDISCONNECTED_CAUSE INTEGER, ZORIGINATED INTEGER, ZDATE TIMESTAMP, ZDURATION FLOAT, "
                   "ZNAME VARCHAR, ZSERVICE_PROVIDER VARCHAR, ZUNIQUE_ID VARCHAR UNIQUE, ZADDRESS BLOB)"),
};

// Recurrence, ExceptionDate and Alarm point at an event by its ROWID. They are created even when
// they stay empty, because a query on a missing table is an error while one on an empty table just
// returns no rows.
const QStringList kCalendar = {
    QStringLiteral("CREATE TABLE CalendarItem (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, summary TEXT, "
                   "location_id INTEGER, description TEXT, start_date REAL, start_tz TEXT, end_date REAL, "
                   "end_tz TEXT, all_day INTEGER, calendar_id INTEGER, orig_item_id INTEGER, orig_date REAL, "
                   "availability INTEGER, birthday_id INTEGER, hidden INTEGER, has_recurrences INTEGER, "
                   "entity_type INTEGER, calendar_scale TEXT)"),
    QStringLiteral("CREATE TABLE Recurrence (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, frequency INTEGER, "
                   "interval INTEGER, week_start INTEGER, count INTEGER, cached_end_date REAL, end_date REAL, "
                   "specifier TEXT, owner_id INTEGER)"),
    QStringLiteral("CREATE TABLE ExceptionDate (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER, date REAL)"),
    QStringLiteral("CREATE TABLE Alarm (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, trigger_date REAL, "
                   "trigger_interval INTEGER, type INTEGER, calendaritem_owner_id INTEGER, calendar_owner_id INTEGER)"),
    QStringLiteral("CREATE TABLE Location (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, address TEXT)"),
    QStringLiteral("CREATE TABLE Calendar (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, store_id INTEGER, title TEXT)"),
    QStringLiteral("CREATE TABLE Store (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, disabled INTEGER)"),
};

const QStringList kBookmarks = {
    QStringLiteral("CREATE TABLE bookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, special_id INTEGER, parent INTEGER, "
                   "type INTEGER, title TEXT, url TEXT, num_children INTEGER, hidden INTEGER, order_index INTEGER, "
                   "read INTEGER, last_modified REAL, added INTEGER, deleted INTEGER, extra_attributes BLOB)"),
};

// An address can appear once in history_items, so repeated visits to a page share an item and add
// rows to history_visits. The REFERENCES clause takes effect when foreign keys are switched on for
// the connection, which exec does not do itself.
const QStringList kHistory = {
    QStringLiteral("CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE, "
                   "visit_count INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT, history_item INTEGER NOT NULL "
                   "REFERENCES history_items(id) ON DELETE CASCADE, visit_time REAL NOT NULL, title TEXT NULL, "
                   "load_successful BOOLEAN NOT NULL DEFAULT 1, redirect_source INTEGER NULL UNIQUE, "
                   "origin INTEGER NOT NULL DEFAULT 0)"),
};

} // namespace BackupSchemas

namespace {

// Seconds from the start of 1970 to the start of 2001: 31 years with 8 leap days are 11323 days of
// 86400 seconds. Binary property lists count dates from the later point.
constexpr qint64 kUnixTo2001 = 978307200;

// Chooses the element by the exact stored type and calls itself for the contents of maps and
// lists. The caller must have opened the plist element already. Dictionary keys come out sorted,
// since QVariantMap is ordered, so equal input gives equal text.
void writeXmlValue(QXmlStreamWriter &xml, const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeXmlValue(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    // toList also turns a QStringList into a list of variants, so both types share this branch.
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : value.toList())
            writeXmlValue(xml, item);
        xml.writeEndElement();
        break;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
        // Seventeen significant digits are enough for a double to be read back to exactly the same
        // value.
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::QDateTime:
        // Converted to UTC before formatting, so the text ends in Z whatever zone the value had.
        // This format has no fraction, so milliseconds are dropped here, unlike in the binary
        // form.
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        break;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    // Strings arrive here, and so does any type without a case of its own: an unsigned 5 is
    // written as the string 5, and an invalid variant as an empty string.
    default:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    }
}

// Objects of a binary plist, flattened: each object's bytes with two-byte references.
class BinaryWriter
{
public:
    // Returns the object's number, which is its position in m_objects. The value {"a": true} gives
    // object 0 for the dictionary, 1 for the key and 2 for the value, and object 0 becomes d1 00
    // 01 00 02. Equal values are not shared; each call adds a new object. References are two bytes
    // wide, so at most 65536 objects can be addressed.
    int add(const QVariant &value)
    {
        const int index = m_objects.size();
        // The slot is taken before any child is added, which makes the first value passed in
        // object 0, the one finish names as the root. Its bytes are filled in at the end by index,
        // as the list grows meanwhile.
        m_objects.append(QByteArray());
        QByteArray bytes;
        switch (value.userType()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            // {"CF$UID": n} stands for a keyed archive's reference, as the reader gives it back.
            if (map.size() == 1 && map.contains(QStringLiteral("CF$UID"))) {
                const quint64 uid = quint64(map.first().toLongLong());
                // The marker's low bits hold the byte count less one: 5 becomes 80 05 and 300
                // becomes 81 01 2c. Values above 65535 do not fit. The break leaves the whole
                // switch, so the map is not written as a dictionary as well; the XML writer has no
                // such case and does write one.
                bytes = uid < 256 ? QByteArray(1, '\x80') + bigEndian(uid, 1) : QByteArray(1, '\x81') + bigEndian(uid, 2);
                break;
            }
            // The format wants all key references first and then all value references, paired by
            // position. Both loops walk the same sorted map, so the first key matches the first
            // value.
            QList<int> keys;
            QList<int> values;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                keys.append(add(it.key()));
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                values.append(add(it.value()));
            bytes = marker(0xD, map.size());
            for (int ref : keys + values)
                bytes += reference(ref);
            break;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = value.toList();
            QList<int> refs;
            for (const QVariant &item : list)
                refs.append(add(item));
            bytes = marker(0xA, list.size());
            for (int ref : refs)
                bytes += reference(ref);
            break;
        }
        case QMetaType::Bool:
            bytes = QByteArray(1, value.toBool() ? '\x09' : '\x08');
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            // Integers take eight bytes whatever their size, 0x13 meaning two to the power of
            // three. Negative numbers go out in two's complement, -1 as eight ff bytes.
            bytes = QByteArray(1, '\x13') + bigEndian(quint64(value.toLongLong()), 8);
            break;
        case QMetaType::Double:
        case QMetaType::QDateTime: {
            const bool date = value.userType() == QMetaType::QDateTime;
            // A date is a real counted from 2001, so milliseconds are scaled to seconds and the
            // epoch is shifted: 978307260000 becomes 60. The fraction is kept.
            const double number = date ? value.toDateTime().toMSecsSinceEpoch() / 1000.0 - kUnixTo2001
                                       : value.toDouble();
            quint64 bits;
            // Copies the bit pattern of the double, since a cast would convert its value instead,
            // and bigEndian then orders the bytes.
            std::memcpy(&bits, &number, 8);
            bytes = QByteArray(1, date ? '\x33' : '\x23') + bigEndian(bits, 8);
            break;
        }
        case QMetaType::QByteArray:
            bytes = marker(0x4, value.toByteArray().size()) + value.toByteArray();
            break;
        default: {
            const QString text = value.toString();
            // Decides between one byte per character and UTF-16. The count in the second form is
            // in code units and not bytes, so a lone é is 61 00 e9, and a character outside the
            // basic plane counts as two. An empty string passes as ASCII and becomes 50.
            bool ascii = true;
            for (const QChar c : text)
                ascii = ascii && c.unicode() < 128;
            if (ascii) {
                bytes = marker(0x5, text.size()) + text.toLatin1();
            } else {
                bytes = marker(0x6, text.size());
                for (const QChar c : text)
                    bytes += bigEndian(c.unicode(), 2);
            }
            break;
        }
        }
        m_objects[index] = bytes;
        return index;
    }

    // Lays out header, objects, offset table and trailer in that order, noting where each object
    // starts as it is appended. With the eight-byte header, {"a": true} has its objects at 8, 13
    // and 15 and its table at 16. Call it after add, so that there is a root object.
    QByteArray finish() const
    {
        QByteArray out("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &object : m_objects) {
            offsets.append(quint64(out.size()));
            out += object;
        }
        const quint64 table = quint64(out.size());
        for (quint64 offset : offsets)
            out += bigEndian(offset, 4);
        // Begins the 32-byte trailer: six unused bytes, the offset width, the reference width,
        // then object count, root number and table position in eight bytes each. The 4 and the 2
        // must agree with the widths used in the table loop above and in reference.
        out += QByteArray(6, '\0');
        out += char(4);
        out += char(2);
        out += bigEndian(quint64(m_objects.size()), 8) + bigEndian(0, 8) + bigEndian(table, 8);
        return out;
    }

private:
    // Fills from the last byte backwards, so 300 in two bytes is 01 2c. Bits that do not fit the
    // width are dropped without notice, so callers have to choose a wide enough one.
    static QByteArray bigEndian(quint64 value, int bytes)
    {
        QByteArray out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xFF);
        return out;
    }
    static QByteArray reference(int index) { return bigEndian(quint64(index), 2); }
    // Counts up to 14 fit in the low half of the marker. From 15 on that half is f, and an integer
    // object with four bytes follows: a list of 20 items starts af 12 00 00 00 14.
    static QByteArray marker(int type, int count)
    {
        if (count < 15)
            return QByteArray(1, char((type << 4) | count));
        return QByteArray(1, char((type << 4) | 0xF)) + QByteArray(1, '\x12') + bigEndian(quint64(count), 4);
    }

    // Entries are appended and never moved or removed, because their position is the number other
    // objects refer to.
    QList<QByteArray> m_objects;
};

} // namespace

// SHA-1 over domain, a hyphen and the path, as 40 hex digits. The name on disk and the key in
// Manifest.db both come from here, so they cannot drift apart.
QString SyntheticBackup::fileId(const QString &domain, const QString &relativePath)
{
    return QString::fromLatin1(QCryptographicHash::hash((domain + QLatin1Char('-') + relativePath).toUtf8(),
                                                        QCryptographicHash::Sha1).toHex());
}

QByteArray SyntheticBackup::xmlPlist(const QVariant &value)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeXmlValue(xml, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray SyntheticBackup::binaryPlist(const QVariant &value)
{
    // A new writer for each value, because finish declares object 0 as the root.
    BinaryWriter writer;
    writer.add(value);
    return writer.finish();
}

// Creates the database if it does not exist. Runs the statements in order and stops at the first
// that fails; those before it stay in effect unless the list opened a transaction itself. The
// error text is set on failure alone and may be omitted.
bool SyntheticBackup::exec(const QString &database, const QStringList &statements, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(database.toUtf8().constData(), &db) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        // sqlite3_open usually hands back a handle even when it fails, and that handle needs
        // closing as well.
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    for (const QString &statement : statements) {
        char *message = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(statement.left(80), QString::fromUtf8(message));
            // The message is allocated by SQLite and has to be released with its own function,
            // after the text has been copied.
            sqlite3_free(message);
            ok = false;
            break;
        }
    }
    sqlite3_close(db);
    return ok;
}

// Maps each file's path relative to the folder to its SHA-1, so two calls can be compared to see
// whether a file was added, removed or changed. Hidden files are included, but an empty directory
// leaves no trace. A file that cannot be opened gets the digest of no data, the same as an empty
// one.
QMap<QString, QByteArray> SyntheticBackup::hashes(const QString &folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(&file);
        result.insert(QDir(folder).relativeFilePath(path), hash.result().toHex());
    }
    return result;
}

SyntheticBackup::SyntheticBackup(const QString &parent, const QString &iosVersion, const QString &id,
                                 bool binaryPlists)
    : m_folder(QDir(parent).filePath(id))
{
    // Comes before the writes below, as QFile does not create missing directories.
    QDir().mkpath(m_folder);
    // A fixed moment in UTC, used in all three property lists, so the result depends neither on
    // the clock nor on the local zone.
    const QDateTime date(QDate(2024, 3, 14), QTime(9, 26, 53), Qt::UTC);
    writePlist(QStringLiteral("Info.plist"),
               {{QStringLiteral("Device Name"), QStringLiteral("Ann's iPhone")},
                {QStringLiteral("Product Type"), QStringLiteral("iPhone14,2")},
                {QStringLiteral("Product Version"), iosVersion},
                {QStringLiteral("Last Backup Date"), date}},
               binaryPlists);
    writePlist(QStringLiteral("Manifest.plist"),
               {{QStringLiteral("IsEncrypted"), false},
                {QStringLiteral("Date"), date},
                {QStringLiteral("Lockdown"), QVariantMap{{QStringLiteral("DeviceName"), QStringLiteral("Ann's iPhone")},
                                                          {QStringLiteral("ProductVersion"), iosVersion}}}},
               binaryPlists);
    writePlist(QStringLiteral("Status.plist"),
               {{QStringLiteral("SnapshotState"), QStringLiteral("finished")},
                {QStringLiteral("IsFullBackup"), false},
                {QStringLiteral("Date"), date}},
               binaryPlists);
    QString problem;
    // CREATE TABLE fails if Files is already there, so building twice in the same folder with the
    // same id reports a problem. Each object needs a folder of its own.
    if (!exec(QDir(m_folder).filePath(QStringLiteral("Manifest.db")),
              {QStringLiteral("CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, "
                              "flags INTEGER, file BLOB)"),
               QStringLiteral("CREATE INDEX FilesDomainIdx ON Files(domain)"),
               QStringLiteral("CREATE INDEX FilesRelativePathIdx ON Files(relativePath)"),
               QStringLiteral("CREATE INDEX FilesFlagsIdx ON Files(flags)"),
               QStringLiteral("CREATE TABLE Properties (key TEXT PRIMARY KEY, value BLOB)")},
              &problem))
        m_error = problem;
}

void SyntheticBackup::writePlist(const QString &name, const QVariantMap &map, bool binary)
{
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(binary ? binaryPlist(map) : xmlPlist(map)) < 0)
        m_error = QStringLiteral("cannot write %1").arg(name);
}

// Files are spread over subfolders named after the first two digits of their id, and the full id
// is repeated as the file name.
QString SyntheticBackup::pathOf(const QString &domain, const QString &relativePath) const
{
    const QString id = fileId(domain, relativePath);
    return QDir(m_folder).filePath(id.left(2) + QLatin1Char('/') + id);
}

// Registers a file in Manifest.db and returns where it is stored. A null pointer creates the
// folder and the entry but no file, which the database functions rely on, while an empty array
// creates an empty file.
QString SyntheticBackup::addFile(const QString &domain, const QString &relativePath, const QByteArray *bytes)
{
    const QString path = pathOf(domain, relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
            m_error = QStringLiteral("cannot write %1").arg(path);
    }
    // Doubles single quotes for SQL, so Ann's becomes 'Ann''s'. The text is taken by value because
    // replace changes it in place.
    const auto quote = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    QString problem;
    // The id is the primary key, so adding the same domain and path again replaces the entry and
    // does not fail. The three texts are filled in by a single arg call, which leaves a percent
    // marker inside a path alone.
    if (!exec(QDir(m_folder).filePath(QStringLiteral("Manifest.db")),
              {QStringLiteral("INSERT OR REPLACE INTO Files VALUES (%1, %2, %3, 1, NULL)")
                   .arg(quote(fileId(domain, relativePath)), quote(domain), quote(relativePath))},
              &problem))
        m_error = problem;
    return path;
}

QString SyntheticBackup::addDatabase(const QString &domain, const QString &relativePath,
                                     const QStringList &statements)
{
    const QString path = addFile(domain, relativePath, nullptr);
    // An earlier database at this path would make the CREATE TABLE statements fail, so it goes
    // first and exec starts a new file.
    QFile::remove(path);
    QString problem;
    if (!exec(path, statements, &problem))
        m_error = problem;
    return path;
}

// Leaves the rows of statements in the main file and those of logStatements in its write-ahead log
// alone, so a reader that ignores the log misses the latter.
QString SyntheticBackup::addDatabaseWithLog(const QString &domain, const QString &relativePath,
                                            const QStringList &statements, const QStringList &logStatements)
{
    // Built elsewhere and copied while its connection is open: closing would fold the log back.
    const QString work = m_folder + QStringLiteral(".live.db");
    // The working copy sits beside the backup folder, not in it, and a leftover from an earlier
    // run would already contain the tables.
    QFile::remove(work);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(work).constData(), &db);
    QStringList all{QStringLiteral("PRAGMA journal_mode=WAL")};
    all += statements;
    // The checkpoint moves everything so far into the main file and empties the log. Automatic
    // checkpoints are turned off before the log statements run, as one of them could otherwise
    // move those rows across too.
    all += {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QStringLiteral("PRAGMA wal_autocheckpoint=0")};
    all += logStatements;
    for (const QString &statement : qAsConst(all)) {
        char *message = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            m_error = QStringLiteral("%1: %2").arg(statement.left(80), QString::fromUtf8(message));
        sqlite3_free(message);
    }
    const QString path = addFile(domain, relativePath, nullptr);
    QFile::remove(path);
    // The log has an entry and a hashed name of its own, so on disk it does not lie next to its
    // database under a matching name.
    const QString wal = addFile(domain, relativePath + QStringLiteral("-wal"), nullptr);
    // QFile::copy refuses to overwrite, so both targets have to be gone before the copies.
    QFile::remove(wal);
    if (!QFile::copy(work, path) || !QFile::copy(work + QStringLiteral("-wal"), wal))
        m_error = QStringLiteral("cannot copy %1 and its log").arg(relativePath);
    // Has to follow the copies. Closing the last connection folds the log into the working file
    // and deletes it, which leaves one file to remove.
    sqlite3_close(db);
    QFile::remove(work);
    return path;
}
