#include "benchbackup.h"

#include "../tests/support/backupencryptor.h"
#include "../tests/support/messagestores.h"
#include "../tests/support/syntheticbackup.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/encryptedfilereader.h"
#include "backup/iosbackup.h"
#include "backup/secretbytes.h"
#include "host/msgsession.h"
#include "host/prdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

const QString kHome = QStringLiteral("HomeDomain");

// Takes the field name with its colon, as "VmRSS:". From a line such as "VmRSS:   1234 kB" the
// name is cut off, the rest trimmed to "1234 kB" and the first word returned, here 1234. An
// unreadable file or an absent field gives 0.
qint64 residentKB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Runs one statement per row with bound values inside one transaction.
bool fill(const QString &path, const QStringList &schema, const char *insert, int rows,
          const std::function<void(sqlite3_stmt *, int)> &bind)
{
    // An empty schema is passed by later calls that add rows to tables an earlier call has already
    // made.
    if (!SyntheticBackup::exec(path, schema))
        return false;
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    // If the statement does not compile, ok is false, the loop is skipped and the statement stays
    // null, which sqlite3_finalize accepts.
    bool ok = sqlite3_prepare_v2(db, insert, -1, &statement, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < rows; ++i) {
        bind(statement, i);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        // A stepped statement must be reset before new values can be bound. Reset keeps the old
        // bindings, so bind has to set each parameter again for every row.
        sqlite3_reset(statement);
    }
    // Finalizing comes before closing, because sqlite3_close refuses a connection that still has
    // an open statement.
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

void text(sqlite3_stmt *statement, int index, const QByteArray &value)
{
    // The callers pass temporaries that are gone before the statement is stepped, so SQLite is
    // told to take its own copy.
    sqlite3_bind_text(statement, index, value.constData(), value.size(), SQLITE_TRANSIENT);
}

// size is the number of main records: people, calls or events. The rows of the dependent tables
// are derived from it. Any kind other than contacts and calls builds the calendar. A false result
// means that one of the inserts failed and the later ones were skipped.
bool generate(const QString &kind, int size, SyntheticBackup &made)
{
    if (kind == QLatin1String("contacts")) {
        const QString book = made.addFile(kHome, QStringLiteral("Library/AddressBook/AddressBook.sqlitedb"), nullptr);
        bool ok = fill(book, BackupSchemas::kAddressBook + QStringList{
                           QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_')")},
                       "INSERT INTO ABPerson (ROWID, First, Last, Organization, Birthday) VALUES (?1, ?2, ?3, ?4, ?5)", size,
                       [](sqlite3_stmt *s, int i) {
                           // Row ids start at 1, one above the loop index. The dependent tables
                           // compute their owner ids by the same rule and must change along with
                           // it.
                           sqlite3_bind_int64(s, 1, i + 1);
                           text(s, 2, "First" + QByteArray::number(i));
                           text(s, 3, "Last" + QByteArray::number(i));
                           text(s, 4, "Company " + QByteArray::number(i % 1000));
                           text(s, 5, QByteArray::number(300000000 + i * 97));
                       });
        ok = ok && fill(book, {}, "INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES (?1, ?2, ?3, ?4, ?5)",
                        size * 3, [](sqlite3_stmt *s, int i) {
                            // Three values go to each person: rows 0, 1 and 2 belong to person 1,
                            // rows 3, 4 and 5 to person 2.
                            const int person = i / 3 + 1;
                            sqlite3_bind_int64(s, 1, i + 1);
                            sqlite3_bind_int64(s, 2, person);
                            // The first two of the three values are phone numbers under property
                            // 3, the third is a mail address under property 4.
                            sqlite3_bind_int64(s, 3, i % 3 == 2 ? 4 : 3);
                            // The label follows the position within the three: 1 (Mobile), then 2
                            // (Home), and 2 again for the mail address.
                            sqlite3_bind_int64(s, 4, i % 3 + 1 > 2 ? 2 : i % 3 + 1);
                            text(s, 5, i % 3 == 2 ? "p" + QByteArray::number(person) + "@example.org"
                                                  : "+1 555 " + QByteArray::number(1000000 + i));
                        });
        const QString images = made.addFile(kHome, QStringLiteral("Library/AddressBook/AddressBookImages.sqlitedb"), nullptr);
        // A 4 KB JPEG-like blob: the reader checks the header and keeps the bytes.
        static const QByteArray photo = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(4092, 'j');
        ok = ok && fill(images, BackupSchemas::kAddressBookImages,
                        "INSERT INTO ABFullSizeImage (record_id, data) VALUES (?1, ?2)", size / 10,
                        [](sqlite3_stmt *s, int i) {
                            // Photos go to persons 1, 11, 21 and so on, which matches the size /
                            // 10 rows asked for.
                            sqlite3_bind_int64(s, 1, i * 10 + 1);
                            // The blob is a function-local static and outlives the statement, so
                            // SQLite may point at it and need not copy 4 KB per row.
                            sqlite3_bind_blob(s, 2, photo.constData(), photo.size(), SQLITE_STATIC);
                        });
        return ok;
    }
    if (kind == QLatin1String("calls")) {
        const QString path = made.addFile(kHome, QStringLiteral("Library/CallHistoryDB/CallHistory.storedata"), nullptr);
        return fill(path, BackupSchemas::kCallHistory,
                    "INSERT INTO ZCALLRECORD (Z_PK, ZANSWERED, ZCALLTYPE, ZORIGINATED, ZDATE, ZDURATION, ZUNIQUE_ID, ZADDRESS) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", size, [](sqlite3_stmt *s, int i) {
                        sqlite3_bind_int64(s, 1, i + 1);
                        // Calls 1, 5, 9 and so on are unanswered, the other three of each four are
                        // answered.
                        sqlite3_bind_int64(s, 2, i % 4 != 0);
                        sqlite3_bind_int64(s, 3, i % 10 == 0 ? 16 : 1);
                        sqlite3_bind_int64(s, 4, i % 2);
                        sqlite3_bind_double(s, 5, 600000000.0 + i * 60.5);
                        sqlite3_bind_double(s, 6, i % 600);
                        text(s, 7, "u" + QByteArray::number(i));
                        // The numbers repeat after 50000 calls, so 100000 calls use each number
                        // twice.
                        const QByteArray number = "+1555" + QByteArray::number(1000000 + i % 50000);
                        // The address is bound as a blob. number is local to this lambda, hence
                        // the copy.
                        sqlite3_bind_blob(s, 8, number.constData(), number.size(), SQLITE_TRANSIENT);
                    });
    }
    const QString path = made.addFile(kHome, QStringLiteral("Library/Calendar/Calendar.sqlitedb"), nullptr);
    bool ok = fill(path, BackupSchemas::kCalendar + QStringList{
                       QStringLiteral("INSERT INTO Calendar (ROWID, store_id, title) VALUES (1, 1, 'Home')")},
                   "INSERT INTO CalendarItem (ROWID, summary, description, start_date, start_tz, end_date, all_day, calendar_id) "
                   "VALUES (?1, ?2, ?3, ?4, 'Europe/Berlin', ?5, ?6, 1)", size, [](sqlite3_stmt *s, int i) {
                       sqlite3_bind_int64(s, 1, i + 1);
                       text(s, 2, "Event " + QByteArray::number(i));
                       text(s, 3, "Notes for event " + QByteArray::number(i));
                       sqlite3_bind_double(s, 4, 600000000.0 + i * 3600.0);
                       // The end lies 1800 seconds after the start of the same row, so an event
                       // lasts half an hour. Rows flagged as all-day keep these times too.
                       sqlite3_bind_double(s, 5, 600001800.0 + i * 3600.0);
                       sqlite3_bind_int64(s, 6, i % 20 == 0);
                   });
    ok = ok && fill(path, {}, "INSERT INTO Recurrence (frequency, interval, end_date, specifier, owner_id) VALUES (2, 1, ?1, 'D=0MO', ?2)",
                    size / 5, [](sqlite3_stmt *s, int i) {
                        sqlite3_bind_double(s, 1, 700000000.0 + i);
                        // Events 1, 6, 11 and so on repeat, one in five.
                        sqlite3_bind_int64(s, 2, i * 5 + 1);
                    });
    // Every second series has lost one occurrence, a week after its start.
    ok = ok && fill(path, {}, "INSERT INTO ExceptionDate (owner_id, date) VALUES (?1, ?2)", size / 10,
                    [](sqlite3_stmt *s, int i) {
                        // Owners 1, 11, 21 are a subset of the repeating events 1, 6, 11, 16, 21,
                        // so an exception has a series to belong to.
                        sqlite3_bind_int64(s, 1, i * 10 + 1);
                        // Repeats the start formula for the owning event and adds seven days. For
                        // i = 1 the owner is event 11, which starts at 600036000, and the lost
                        // occurrence is 600640800.
                        sqlite3_bind_double(s, 2, 600000000.0 + i * 10 * 3600.0 + 7 * 86400.0);
                    });
    // Alarms go to events 1, 3, 5 and so on, every second one.
    return ok && fill(path, {}, "INSERT INTO Alarm (trigger_interval, calendaritem_owner_id) VALUES (-900, ?1)", size / 2,
                      [](sqlite3_stmt *s, int i) { sqlite3_bind_int64(s, 1, i * 2 + 1); });
}

// sms.db with size messages in 1,000 conversations, a handle each.
bool generateMessages(int size, SyntheticBackup &made)
{
    const QString path = made.addFile(kHome, QStringLiteral("Library/SMS/sms.db"), nullptr);
    const int chats = 1000;
    bool ok = fill(path, MessageStores::kSms, "INSERT INTO handle (ROWID, id, service) VALUES (?1, ?2, 'iMessage')", chats,
                   [](sqlite3_stmt *s, int i) {
                       sqlite3_bind_int64(s, 1, i + 1);
                       text(s, 2, "+1555" + QByteArray::number(1000000 + i));
                   });
    ok = ok && fill(path, {}, "INSERT INTO chat (ROWID, guid) VALUES (?1, ?2)", chats, [](sqlite3_stmt *s, int i) {
        sqlite3_bind_int64(s, 1, i + 1);
        text(s, 2, "chat" + QByteArray::number(i));
    });
    ok = ok && fill(path, {}, "INSERT INTO chat_handle_join VALUES (?1, ?1)", chats,
                    [](sqlite3_stmt *s, int i) { sqlite3_bind_int64(s, 1, i + 1); });
    ok = ok && fill(path, {}, "INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) "
                              "VALUES (?1, ?2, ?3, ?4, 'iMessage', ?5, ?6)", size, [chats](sqlite3_stmt *s, int i) {
        sqlite3_bind_int64(s, 1, i + 1);
        text(s, 2, "m" + QByteArray::number(i));
        text(s, 3, "Message number " + QByteArray::number(i) + ", a line of ordinary length to read");
        sqlite3_bind_int64(s, 4, i % chats + 1);
        sqlite3_bind_int64(s, 5, 600000000000000000LL + qint64(i) * 60000000000LL);
        sqlite3_bind_int64(s, 6, i % 2);
    });
    return ok && fill(path, {}, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (?1, ?2)", size,
                      [chats](sqlite3_stmt *s, int i) {
                          sqlite3_bind_int64(s, 1, i % chats + 1);
                          sqlite3_bind_int64(s, 2, i + 1);
                      });
}

// Opens and reads every message of the backup; the time is the opening and the reading.
BenchResult readMessages(const QString &folder, const QByteArray &password, int size)
{
    BenchResult result;
    QElapsedTimer timer;
    timer.start();
    IosBackup backup;
    const SecretBytes secret(password.constData(), std::size_t(password.size()));
    if (!(password.isEmpty() ? backup.open(folder) : backup.open(folder, secret))) {
        result.note = backup.errorString();
        return result;
    }
    BackupContents contents;
    BackupReader reader(backup);
    BackupReader::Options options;
    options.kinds = QStringList{QStringLiteral("messages")};
    reader.setOptions(options);
    const double before = residentMB();
    result.ok = reader.read(contents);
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.peakMB = qMax(0.0, residentMB() - before);
    for (const MsgSession *session : qAsConst(contents.sessions))
        result.items += session->messages.size();
    result.ok = result.ok && result.items == size;
    result.bytes = QFileInfo(folder + QStringLiteral("/3d/3d0d7e5fb2ce288813306e4d4636395e047a3d28")).size();
    return result;
}

// Shared by the case and the line printed to stderr, so that both show the same name.
QString caseName(const QString &kind)
{
    return QStringLiteral("backup read %1").arg(kind);
}

} // namespace

namespace benchbackup {

BenchCase fileDecryptCase(const QList<int> &sizes)
{
    BenchCase c;
    c.name = QStringLiteral("backup file decrypt");
    c.sizes = sizes;
    // The floor writes the same bytes: what decrypting adds to copying a file out.
    c.hasFloor = true;
    c.run = [](int megabytes, const QDir &work) {
        BenchResult result;
        const QByteArray key = BackupEncryptor::randomBytes(32);
        const QString source = work.filePath(QStringLiteral("film.enc"));
        {
            QByteArray plaintext(megabytes * 1024 * 1024, Qt::Uninitialized);
            for (int i = 0; i < plaintext.size(); i += 4096)
                plaintext[i] = char(i / 4096);
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly) || file.write(BackupEncryptor::encryptBytes(key, plaintext)) < 0) {
                result.note = QStringLiteral("cannot write the input");
                return result;
            }
        }
        const SecretBytes secret(key.constData(), std::size_t(key.size()));
        const QString target = work.filePath(QStringLiteral("film.mov"));
        return measure(megabytes, [&]() -> qint64 {
            QFile in(source);
            QFile out(target);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
                return -1;
            EncryptedFileReader reader(secret);
            qint64 written = 0;
            const bool ok = reader.decrypt(in, [&](const char *bytes, qint64 size) {
                written += size;
                return out.write(bytes, size) == size;
            });
            return ok ? written : -1;
        });
    };
    return c;
}

BenchCase infoCase(const QList<int> &sizes)
{
    // Opening the backup and counting; the richer count joins the messages to their chats.
    const auto count = [](bool kinds) {
        return [kinds](int size, const QDir &work) {
            BenchResult result;
            SyntheticBackup made(work.path());
            if (!made.ok() || !generateMessages(size, made)) {
                result.note = QStringLiteral("cannot generate the backup");
                return result;
            }
            QElapsedTimer timer;
            timer.start();
            IosBackup backup;
            if (!backup.open(made.folder())) {
                result.note = backup.errorString();
                return result;
            }
            BackupReader reader(backup);
            const double before = residentMB();
            result.items = kinds ? reader.kindCount(QStringLiteral("messages")).items : reader.counts().value(QStringLiteral("messages"));
            result.seconds = timer.nsecsElapsed() / 1e9;
            result.peakMB = qMax(0.0, residentMB() - before);
            result.ok = result.items == size;
            return result;
        };
    };
    BenchCase c;
    c.name = QStringLiteral("backup info messages");
    c.sizes = sizes;
    c.hasFloor = false;
    c.run = count(true);
    c.peer = count(false);
    c.peerName = QStringLiteral("the plain count of the message table");
    return c;
}

BenchCase encryptedReadCase(const QList<int> &sizes)
{
    BenchCase c;
    c.name = QStringLiteral("backup read messages, encrypted");
    c.sizes = sizes;
    c.hasFloor = false;
    // A keybag of few rounds: the phone's ten million are a fixed 1.7 s, measured apart.
    c.run = [](int size, const QDir &work) {
        BenchResult result;
        SyntheticBackup made(work.path());
        BackupEncryptor encryptor;
        if (!made.ok() || !generateMessages(size, made) || !encryptor.encrypt(made.folder())) {
            result.note = QStringLiteral("cannot generate the backup");
            return result;
        }
        return readMessages(made.folder(), "correct horse", size);
    };
    c.peer = [](int size, const QDir &work) {
        BenchResult result;
        SyntheticBackup made(work.path());
        if (!made.ok() || !generateMessages(size, made)) {
            result.note = QStringLiteral("cannot generate the backup");
            return result;
        }
        return readMessages(made.folder(), QByteArray(), size);
    };
    c.peerName = QStringLiteral("the same backup unencrypted");
    return c;
}

BenchCase readCase(const QString &kind, const QList<int> &sizes)
{
    BenchCase c;
    c.name = caseName(kind);
    c.sizes = sizes;
    c.hasFloor = false;
    c.run = [kind](int size, const QDir &work) {
        BenchResult result;
        SyntheticBackup made(work.path());
        if (!made.ok() || !generate(kind, size, made)) {
            result.note = QStringLiteral("cannot generate the backup");
            return result;
        }
        IosBackup backup;
        if (!backup.open(made.folder())) {
            result.note = backup.errorString();
            return result;
        }
        BackupContents contents;
        BackupReader reader(backup);
        BackupReader::Options options;
        options.kinds = QStringList{kind};
        reader.setOptions(options);
        // The peak beyond what the finished records take: what reading itself held.
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        refs.close();
        const qint64 before = residentKB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        result.ok = reader.read(contents);
        result.seconds = timer.nsecsElapsed() / 1e9;
        const qint64 held = residentKB("VmRSS:");
        const qint64 peak = residentKB("VmHWM:");
        result.items = kind == QLatin1String("contacts") ? contents.contacts.size()
            : contents.recordSets.contains(kind) ? contents.recordSets.value(kind)->count(1) : 0;
        result.ok = result.ok && result.items == size;
        result.peakMB = qMax<qint64>(0, peak - before) / 1024.0;
        result.bytes = QFileInfo(made.folder()).size();
        result.note = QStringLiteral("records %1 MB, beyond them %2 MB, %3 bytes a record at the peak")
                          .arg((held - before) / 1024.0, 0, 'f', 1)
                          .arg(qMax<qint64>(0, peak - held) / 1024.0, 0, 'f', 1)
                          .arg(result.items > 0 ? qMax<qint64>(0, peak - before) * 1024 / result.items : 0);
        // The table has no column for it; the split is printed beside the row.
        fprintf(stderr, "%s %d: %s\n", qPrintable(caseName(kind)), size, qPrintable(result.note));
        return result;
    };
    return c;
}

} // namespace benchbackup
