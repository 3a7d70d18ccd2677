/*
 * Feeds arbitrary bytes to the program's parsers, decoders and converters, one function per
 * target. Most results are thrown away, because rejecting bad input is a proper outcome; what
 * counts is that the code neither crashes nor hangs. Where a rule must hold for any input, the
 * function checks it and calls abort(), which the fuzzer reports as a finding. Readers that need a
 * path get the bytes through files in temporary folders. Some targets spend the first byte on
 * choosing a mode, and some wrap the input in valid gzip or encryption so that it reaches the code
 * behind that layer.
 */
#include "fuzzinputs.h"

#include "backup/backupcontents.h"
#include "backup/backupdatabase.h"
#include "backup/backupkeybag.h"
#include "backup/backupquery.h"
#include "backup/encryptedfilereader.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "backup/propertylist.h"
#include "backup/secretbytes.h"
#include "contacts/csv/importfromcsv.h"
#include "emoji/emojihelper.h"
#include "host/ioscontact.h"
#include "backup/messagebody.h"
#include "backup/notebody.h"
#include "host/prcalendaritem.h"
#include "media/mediaentry.h"
#include "media/mediamarkup.h"
#include "host/prdata.h"
#include "output/cplainfileexporter.h"
#include "job/phonedata.h"
#include "job/phonedataloader.h"
#include "text/textappender.h"
#include "text/textlinks.h"
#include "translate/ccalendar2icstranslate.h"
#ifdef PDEXPORT_HAVE_VCARD
#include "contacts/vcard/importfromvcard.h"
#endif

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include <openssl/evp.h>

namespace {

// The readers take a path, so every input goes through one file in a private folder.
QString inputFile(const QString &name, const QByteArray &input)
{
    // Static, so one folder serves the whole process and is removed at exit. Each input truncates
    // and replaces the file of the same name.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(input);
    return path;
}

// Every database the backup reader opens, by domain and path.
const char *const kBackupDatabases[][2] = {
    {"HomeDomain", "Library/AddressBook/AddressBook.sqlitedb"},
    {"HomeDomain", "Library/AddressBook/AddressBookImages.sqlitedb"},
    {"HomeDomain", "Library/CallHistoryDB/CallHistory.storedata"},
    {"HomeDomain", "Library/Calendar/Calendar.sqlitedb"},
    {"HomeDomain", "Library/Safari/Bookmarks.db"},
    {"HomeDomain", "Library/Safari/History.db"},
};

// A device folder whose index lists each database; made once, the databases rewritten per input.
QStringList backupDatabasePaths(QString &folder)
{
    static QTemporaryDir root;
    static QStringList paths;
    // Set before the early return, because the caller needs the folder on every call and not just
    // on the one that creates it.
    folder = root.filePath(QStringLiteral("00112233445566778899aabbccddeeff00112233"));
    if (!paths.isEmpty())
        return paths;
    QDir().mkpath(folder);
    sqlite3 *db = nullptr;
    sqlite3_open(QDir(folder).filePath(QStringLiteral("Manifest.db")).toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags INTEGER, file BLOB)",
                 nullptr, nullptr, nullptr);
    for (const auto &entry : kBackupDatabases) {
        // A backup names a file by the SHA-1 of "domain-path" in hex and keeps it in a subfolder
        // named after the first two digits, so an id starting ab12 lies at ab/ab12 and so on. The
        // index row and the path on disk must agree on this, or the reader will not find the
        // database.
        const QString id = QString::fromLatin1(QCryptographicHash::hash(
            QByteArray(entry[0]) + '-' + entry[1], QCryptographicHash::Sha1).toHex());
        const QByteArray insert = QStringLiteral("INSERT INTO Files VALUES ('%1', '%2', '%3', 1, NULL)")
                                      .arg(id, QLatin1String(entry[0]), QLatin1String(entry[1])).toUtf8();
        sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr);
        QDir(folder).mkpath(id.left(2));
        paths.append(QDir(folder).filePath(id.left(2) + QLatin1Char('/') + id));
    }
    sqlite3_close(db);
    return paths;
}

// The known groups, by name and id, that both contact importers are given.
const QMap<QString, qint64> kGroups{{QStringLiteral("Family"), 1}, {QStringLiteral("Work"), 2}};

} // namespace

namespace fuzzinputs {

void startApplication()
{
    // Makes a second call harmless, as Qt allows only one application object.
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "pdexport_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

void csvImport(const QByteArray &input)
{
    importFromCsv reader(inputFile(QStringLiteral("contacts.csv"), input), kGroups);
    QList<IosContact *> contacts;
    // The return value is ignored. Contacts appended before a failure are still in the list and
    // are deleted below.
    reader.importContacts(contacts, FT_CSV, 0);
    qDeleteAll(contacts);
}

// Does nothing in a build without vCard support.
void vcardImport(const QByteArray &input)
{
#ifdef PDEXPORT_HAVE_VCARD
    importFromVcard reader(inputFile(QStringLiteral("contacts.vcf"), input), kGroups);
    QList<IosContact *> contacts;
    reader.importContacts(contacts, FT_VCARD, 0);
    qDeleteAll(contacts);
#else
    Q_UNUSED(input)
#endif
}

void phoneData(const QByteArray &input)
{
    PhoneData phone;
    PhoneDataLoader loader;
    loader.load(inputFile(QStringLiteral("phone.json"), input), phone);
}

void emoji(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    // The lowest bit of the first byte chooses the table-cell form; the rest is taken as UTF-16.
    const bool inTableCell = input.at(0) & 1;
    // An odd last byte is dropped: 8 bytes of input leave 7 for text, which makes 3 code units.
    // memcpy is used because the text starts at an odd offset, and any values get through, lone
    // surrogates included.
    QString text(int((input.size() - 1) / 2), Qt::Uninitialized);
    memcpy(text.data(), input.constData() + 1, size_t(text.size()) * 2);
    EmojiHelper *helper = EmojiHelper::getInstance();
    helper->emojiImageName(text, QStringLiteral("#FFFFFF"), inTableCell);
    helper->getInfoLists(text);
    // The same text as a page's message: every link it makes is a web or mail address.
    QString page;
    {
        TextAppender out(page);
        TextLinks::write(out, text);
    }
    const QLatin1String open("<a href=\"");
    // Checks every link in the page, moving on one character past each match. A target with any
    // other scheme aborts.
    for (int at = page.indexOf(open); at >= 0; at = page.indexOf(open, at + 1)) {
        const QStringView href = QStringView(page).mid(at + open.size());
        if (!href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !href.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
            && !href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            abort();
    }
}

void calendar(const QByteArray &input)
{
    static QTemporaryDir folder;
    // The input is read as lines: 0 is a text, 1 to 3 are ISO times, 4 and 5 are numbers and 6
    // fills the first column. Missing lines come back empty from value(), so short inputs work and
    // give invalid times or zeros.
    const QList<QByteArray> lines = input.split('\n');
    const auto line = [&](int index) { return QString::fromUtf8(lines.value(index)); };
    const auto time = [&](int index) { return QDateTime::fromString(line(index), Qt::ISODate); };

    QStringList values;
    for (int column = 0; column < 11; ++column)
        values << QString();
    values[0] = line(6);
    auto *item = new PRCalendarItem(values, line(5).toInt());
    // These two times are set even when invalid, so the translator also meets events without
    // usable dates. The fields below are set only when their line holds something usable.
    item->setSortValue(1, time(1));
    item->setSortValue(4, time(2));
    if (!line(0).isEmpty())
        item->setSortValue(2, line(0));
    if (time(3).isValid())
        item->setSortValue(3, time(3));
    if (!line(4).isEmpty())
        item->setSortValue(8, line(4).toLongLong());
    PRData records(PRData::Calendar);
    records.addItem(item);

    CPlainFileExporter target(QStringLiteral(".ics"), false);
    target.setCodec(QStringLiteral("UTF-8"), true);
    if (!target.initExporter(QDir(folder.path()), QStringLiteral("Ann"), QStringLiteral("Calendar")))
        return;
    CCalendar2iCSTranslate translator(&records);
    translator.translate(&target, QStringLiteral("Calendar"), 1, true);
    // Rolled back, so every input starts from an empty folder.
    target.finish(false);
}

void messageBody(const QByteArray &input)
{
    MessageBody::Status status = MessageBody::Empty;
    const QString text = MessageBody::decode(input, &status);
    // The rule checked is that text comes back only with the status Decoded.
    if (status != MessageBody::Decoded && !text.isEmpty())
        abort();
}

void media(const QByteArray &input)
{
    static const char *const names[] = {"IMG_0001.HEIC", "Audio Message.caf", "IMG_0002.MOV", "voice.amr",
                                        "IMG_0003.JPG", "picture.tiff", "attachment"};
    // A new folder for each input, so that a file left by an earlier one cannot satisfy the
    // existence check below.
    QTemporaryDir dir;
    // The length of the input picks the name, so no byte of the content is spent on the choice: 9
    // bytes give 9 % 7 = 2, IMG_0002.MOV. Content and file ending are thus free to disagree.
    const QString file = dir.filePath(QLatin1String(names[size_t(input.size()) % (sizeof names / sizeof *names)]));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(input) != input.size())
        return;
    // Closing flushes the bytes to disk before prepare() opens the file by its path.
    out.close();
    // Small bounds keep each input within the fuzzer's time; the paths through are the same.
    MediaEntry::Options options;
    options.filmSide = 64;
    // Equals 16384, that is four seconds of a 64 x 64 picture.
    options.filmPixelSeconds = 64.0 * 64 * 4;
    options.maxSeconds = 4;
    const MediaEntry::Result result = MediaEntry::prepare(file, dir.filePath(QStringLiteral("page/image")),
                                                          QStringLiteral("m"), options);
    // Something is shown, or a line says why not; what is shown is there.
    if (result.problem.isEmpty() && result.shown.isEmpty() && result.poster.isEmpty())
        abort();
    if (!result.shown.isEmpty() && !QFileInfo::exists(result.shown))
        abort();
    // Both texts must stay on a single line.
    if (result.problem.contains(QLatin1Char('\n')) || result.note.contains(QLatin1Char('\n')))
        abort();
    // The markup is thrown away; building it from whatever result came out is the test.
    MediaMarkup::html(result, {dir.filePath(QStringLiteral("page")), QString()}, 250);
}

void noteBody(const QByteArray &input)
{
    // The raw bytes go in first, which mostly tries the gzip checks. The same bytes are then
    // packed as valid gzip, so the decoder gets through to the content.
    NoteBody::decode(input);
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format. Level 1 is the fastest.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH below has
    // room to complete.
    QByteArray packed(int(deflateBound(&stream, uLong(input.size()))), '\0');
    // next_in may be declared without const, but deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(int(stream.total_out));
    deflateEnd(&stream);
    const NoteBody body = NoteBody::decode(packed);
    // The wrapper is known to be well formed, so blaming it is an error. Other statuses are
    // allowed, as the content is arbitrary.
    if (body.status == NoteBody::NotGzip || body.status == NoteBody::BadGzip)
        abort();
}

} // namespace fuzzinputs

namespace fuzzinputs {

void plist(const QByteArray &input)
{
    QString problem;
    PropertyList::parse(input, &problem);
}

void backupDatabase(const QByteArray &input)
{
    QString folder;
    // The same bytes are written to all six databases, so each reader meets them whichever schema
    // they hold. The call also fills in folder, which is opened after the loop.
    for (const QString &path : backupDatabasePaths(folder)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(input);
    }
    IosBackup backup;
    if (!backup.open(folder))
        return;
    BackupReader reader(backup);
    reader.counts();
    BackupContents contents;
    reader.read(contents);
}

} // namespace fuzzinputs

namespace fuzzinputs {

void keybag(const QByteArray &input)
{
    BackupKeybag bag;
    if (!bag.parse(input))
        return;
    // The phone's ten million rounds would take the fuzzer's whole second per input.
    if (bag.iterations() > 64 || bag.passwordIterations() > 64)
        return;
    // An input gets past unlock only if its keys were wrapped under this password.
    const SecretBytes password("fuzz", 4);
    if (bag.unlock(password) == BackupKeybag::Unlocked) {
        for (const BackupKeybag::ClassEntry &entry : bag.classes()) {
            SecretBytes key;
            // Each class's own wrapped key serves as the value to unwrap; whether it succeeds does
            // not matter.
            bag.unwrapWithClass(entry.protectionClass, entry.wrappedKey, key);
        }
    }
}

void encryptedFile(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const SecretBytes key("0123456789abcdef0123456789abcdef", 32);
    const QByteArray rest = input.mid(1);
    // An even first byte treats the rest as ciphertext and decrypts it under both paddings. An odd
    // one treats it as a plain database, encrypts it here and opens it through the decrypting
    // reader.
    if ((static_cast<unsigned char>(input.at(0)) & 1) == 0) {
        for (const EncryptedFileReader::Padding padding : {EncryptedFileReader::Pkcs7, EncryptedFileReader::WholePages}) {
            EncryptedFileReader reader(key, padding);
            QByteArray plaintext;
            // CBC decryption gives as many bytes as it takes in, and removing padding can only
            // shorten them, so longer output is an error.
            if (reader.decrypt(rest, plaintext) && plaintext.size() > rest.size())
                abort();
        }
        return;
    }
    // Whole blocks only: the index is encrypted without a pad of its own.
    const QByteArray plaintext = rest.left(rest.size() - rest.size() % 16);
    // The same length as the plaintext, as no padding is added: 37 bytes of input are cut to 32
    // and give 32 of cipher.
    QByteArray cipher(plaintext.size(), '\0');
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    const unsigned char iv[16] = {};
    int length = 0;
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv);
    // With padding off, EncryptUpdate writes out every whole block at once, so no final call is
    // needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(cipher.data()), &length,
                      reinterpret_cast<const unsigned char *>(plaintext.constData()), plaintext.size());
    EVP_CIPHER_CTX_free(context);
    QBuffer source;
    source.setData(cipher);
    source.open(QIODevice::ReadOnly);
    EncryptedFileReader reader(key, EncryptedFileReader::WholePages);
    BackupDatabase database;
    if (!database.openDecrypted(source, reader))
        return;
    BackupQuery tables(database, QStringLiteral("SELECT name FROM sqlite_master"));
    while (tables.next()) {
        // Table names come from the input, so a double quote inside one is doubled to stay within
        // the quoted name: a"b becomes "a""b".
        BackupQuery rows(database, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(tables.text(0).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        // Stepping the query is what makes SQLite walk the table's pages through the decrypted
        // data.
        rows.next();
    }
}

} // namespace fuzzinputs
