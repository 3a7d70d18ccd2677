/*
 * Holds SQL scripts that create message, chat and note databases, and encoders for the binary
 * values their rows carry. A script is a list of statements in run order, tables first, to which a
 * caller appends its inserts before the database is built. Some lists are made from earlier ones
 * by index or concatenation, so the order of definitions matters. The encoders nest: varint and
 * field build the note body that gzip wraps, and archivedBody supplies the texts that editSummary
 * puts in a binary plist. whatsappSenderRecords makes the push name records that
 * whatsappSenderRows writes into SQL.
 */
#include "messagestores.h"

#include "syntheticbackup.h"

#include <QVariantList>
#include <QVariantMap>

#include <zlib.h>

namespace MessageStores {

// Positions count here: kSmsIos10 picks tables from this list by index, with message at 5 and
// attachment at 6, so a table inserted before them shifts those picks. The guid columns of chat,
// message and attachment are NOT NULL and UNIQUE, so a row must bring its own distinct guid, while
// columns such as error and item_type become 0 when left out.
const QStringList kSms = {
    QStringLiteral("CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT NOT NULL, country TEXT, "
                   "service TEXT NOT NULL, uncanonicalized_id TEXT, person_centric_id TEXT)"),
    QStringLiteral("CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, "
                   "chat_identifier TEXT, service_name TEXT, display_name TEXT)"),
    QStringLiteral("CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER, UNIQUE(chat_id, handle_id))"),
    QStringLiteral("CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER, message_date INTEGER DEFAULT 0, "
                   "PRIMARY KEY (chat_id, message_id))"),
    QStringLiteral("CREATE TABLE message_attachment_join (message_id INTEGER, attachment_id INTEGER, "
                   "UNIQUE(message_id, attachment_id))"),
    QStringLiteral("CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text TEXT, "
                   "handle_id INTEGER DEFAULT 0, attributedBody BLOB, service TEXT, error INTEGER DEFAULT 0, "
                   "date INTEGER, is_delivered INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0, "
                   "item_type INTEGER DEFAULT 0, other_handle INTEGER DEFAULT 0, group_title TEXT, "
                   "group_action_type INTEGER DEFAULT 0, share_status INTEGER DEFAULT 0, "
                   "share_direction INTEGER DEFAULT 0, associated_message_guid TEXT, "
                   "associated_message_type INTEGER DEFAULT 0, message_summary_info BLOB, date_edited INTEGER DEFAULT 0, "
                   "associated_message_emoji TEXT)"),
    QStringLiteral("CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, "
                   "filename TEXT, uti TEXT, mime_type TEXT, transfer_name TEXT, total_bytes INTEGER DEFAULT 0)"),
};

// Takes entries 0 to 4 and 6 of kSms and replaces entry 5, the message table, which here lacks
// attributedBody, message_summary_info, date_edited and the associated_message columns. An insert
// that names one of those fails on this schema. The copies are made during static initialisation,
// which runs top to bottom within a source file, so kSms must stay defined above.
const QStringList kSmsIos10 = {
    kSms.at(0), kSms.at(1), kSms.at(2), kSms.at(3), kSms.at(4),
    QStringLiteral("CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text TEXT, "
                   "handle_id INTEGER DEFAULT 0, service TEXT, error INTEGER DEFAULT 0, date INTEGER, "
                   "is_delivered INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0, item_type INTEGER DEFAULT 0, "
                   "other_handle INTEGER DEFAULT 0, group_title TEXT, group_action_type INTEGER DEFAULT 0, "
                   "share_status INTEGER DEFAULT 0, share_direction INTEGER DEFAULT 0)"),
    kSms.at(6),
};

// Rows are linked by plain integers: ZCHATSESSION and ZGROUPMEMBER in a message hold the Z_PK of a
// session and of a group member. No foreign key is declared, so a wrong number is accepted without
// an error and the row just points at nothing.
const QStringList kWhatsapp = {
    QStringLiteral("CREATE TABLE ZWACHATSESSION (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZMESSAGECOUNTER INTEGER, "
                   "ZLASTMESSAGEDATE TIMESTAMP, ZCONTACTJID VARCHAR, ZPARTNERNAME VARCHAR)"),
    QStringLiteral("CREATE TABLE ZWAMESSAGE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZGROUPEVENTTYPE INTEGER, "
                   "ZISFROMME INTEGER, ZMESSAGESTATUS INTEGER, ZMESSAGETYPE INTEGER, ZCHATSESSION INTEGER, "
                   "ZGROUPMEMBER INTEGER, ZMEDIAITEM INTEGER, ZPARENTMESSAGE INTEGER, ZMESSAGEDATE TIMESTAMP, "
                   "ZPUSHNAME VARCHAR, ZTEXT VARCHAR)"),
    QStringLiteral("CREATE TABLE ZWAMEDIAITEM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZLATITUDE FLOAT, ZLONGITUDE FLOAT, "
                   "ZMEDIALOCALPATH VARCHAR, ZTITLE VARCHAR, ZVCARDNAME VARCHAR, ZVCARDSTRING VARCHAR, "
                   "ZXMPPTHUMBPATH VARCHAR)"),
    QStringLiteral("CREATE TABLE ZWAGROUPMEMBER (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZCHATSESSION INTEGER, "
                   "ZCONTACTNAME VARCHAR, ZFIRSTNAME VARCHAR, ZMEMBERJID VARCHAR)"),
    QStringLiteral("CREATE TABLE ZWAPROFILEPUSHNAME (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZJID VARCHAR, ZPUSHNAME VARCHAR)"),
};

// Kept apart from kWhatsapp, so a chat store built from that list has no address book table.
// kWhatsappSenderBook extends this list with a row.
const QStringList kWhatsappContacts = {
    QStringLiteral("CREATE TABLE ZWAADDRESSBOOKCONTACT (Z_PK INTEGER PRIMARY KEY, ZWHATSAPPID VARCHAR, ZFULLNAME VARCHAR)"),
};

// The last statement maps entity numbers to names, and the Z_ENT of an inserted object has to
// agree with it: a note is 12 here but 7 in kNotesIos13. Rows written for one of the two lists
// therefore mean something else in the other. The map's insert must follow the creation of
// Z_PRIMARYKEY.
const QStringList kNotes = {
    QStringLiteral("CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER)"),
    QStringLiteral("CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZISPASSWORDPROTECTED INTEGER, "
                   "ZMARKEDFORDELETION INTEGER, ZMEDIA INTEGER, ZFOLDER INTEGER, ZNOTEDATA INTEGER, ZFOLDERTYPE INTEGER, "
                   "ZCREATIONDATE1 TIMESTAMP, ZCREATIONDATE3 TIMESTAMP, ZMODIFICATIONDATE1 TIMESTAMP, ZIDENTIFIER VARCHAR, "
                   "ZTYPEUTI VARCHAR, ZFILENAME VARCHAR, ZTITLE1 VARCHAR, ZTITLE2 VARCHAR)"),
    QStringLiteral("CREATE TABLE ZICNOTEDATA (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNOTE INTEGER, ZDATA BLOB)"),
    QStringLiteral("INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME) VALUES (4, 'ICAttachment'), (11, 'ICMedia'), "
                   "(14, 'ICFolder'), (12, 'ICNote'), (2, 'ICAccount')"),
};

// Reuses tables 0 and 2 of kNotes by index and replaces the object table, which has no
// ZCREATIONDATE3, and the entity numbers. An insert that sets ZCREATIONDATE3 works with kNotes and
// fails here.
const QStringList kNotesIos13 = {
    kNotes.at(0),
    QStringLiteral("CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZISPASSWORDPROTECTED INTEGER, "
                   "ZMARKEDFORDELETION INTEGER, ZMEDIA INTEGER, ZFOLDER INTEGER, ZNOTEDATA INTEGER, ZFOLDERTYPE INTEGER, "
                   "ZCREATIONDATE1 TIMESTAMP, ZMODIFICATIONDATE1 TIMESTAMP, ZIDENTIFIER VARCHAR, "
                   "ZTYPEUTI VARCHAR, ZFILENAME VARCHAR, ZTITLE1 VARCHAR, ZTITLE2 VARCHAR)"),
    kNotes.at(2),
    QStringLiteral("INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME) VALUES (5, 'ICAttachment'), (10, 'ICMedia'), "
                   "(9, 'ICFolder'), (7, 'ICNote')"),
};

// A note's text sits in ZNOTEBODY.ZCONTENT as plain characters, so rows for these tables need
// neither noteBody nor gzip.
const QStringList kLegacyNotes = {
    QStringLiteral("CREATE TABLE ZNOTE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZSTORE INTEGER, ZBODY INTEGER, "
                   "ZCREATIONDATE TIMESTAMP, ZMODIFICATIONDATE TIMESTAMP, ZTITLE VARCHAR)"),
    QStringLiteral("CREATE TABLE ZNOTEBODY (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZOWNER INTEGER, ZCONTENT VARCHAR)"),
    QStringLiteral("CREATE TABLE ZSTORE (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME VARCHAR)"),
};

namespace {

// Writes seven bits per byte, lowest group first. For 300 the low group is 0x2c, marked as 0xac
// because 2 remains after the shift, and the result is ac 02. The loop body runs before the test,
// so 0 still gives one zero byte.
QByteArray varint(quint64 value)
{
    QByteArray bytes;
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        // Tested after the shift: the high bit tells a reader that another byte follows, and must
        // stay clear on the last one.
        if (value)
            byte |= 0x80;
        bytes.append(char(byte));
    } while (value);
    return bytes;
}

// A length-delimited protobuf field: key, payload size, payload. The key is the field number
// shifted left by three with wire type 2 in the low bits, so field 5 starts with 0x2a and field 12
// with 0x62. Nested messages are made by passing the result of one call as the payload of another.
// An empty payload still gives a key and a zero length.
QByteArray field(int number, const QByteArray &bytes)
{
    return varint(quint64(number) << 3 | 2) + varint(quint64(bytes.size())) + bytes;
}

} // namespace

QByteArray archivedBody(const QByteArray &utf8)
{
    // The length counts UTF-8 bytes, not characters, and its form depends on the size. Up to 127
    // it is a single byte. From 128 it is 0x81 and two bytes, low byte first, so 300 becomes 81 2c
    // 01. From 65536 it is 0x82 and four bytes, again low byte first.
    QByteArray length;
    const int size = utf8.size();
    if (size < 0x80) {
        length.append(char(size));
    } else if (size < 0x10000) {
        length.append('\x81').append(char(size & 0xff)).append(char(size >> 8));
    } else {
        length.append('\x82');
        for (int i = 0; i < 4; ++i)
            length.append(char((size >> (8 * i)) & 0xff));
    }
    // The zero bytes are added separately because QByteArray built from a literal stops at the
    // first NUL. The byte before a class name is its length, 0x12 being 18 for NSAttributedString,
    // so changing a name means changing that byte too. A hex escape also swallows any hex digits
    // after it, which a name starting with a to f would run into.
    return QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01\x40\x84\x84\x84\x12NSAttributedString")
        + QByteArray(1, '\0') + QByteArray("\x84\x84\x08NSObject") + QByteArray(1, '\0')
        + QByteArray("\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01\x2b") + length + utf8
        + QByteArray("\x86\x84\x02iI");
}

// Compresses in a single deflate call, which works because the output buffer is sized from
// deflateBound before any data goes in.
QByteArray gzip(const QByteArray &bytes)
{
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    // zlib declares next_in without const, hence the cast; deflate just reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was allocated for the worst case, so it is cut to the bytes really produced.
    // Otherwise zero padding would follow the gzip trailer.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray noteBody(const QString &text, const QList<QPair<QString, QString>> &attachments)
{
    // An unknown run after the text checks that fields the reader does not know are skipped.
    QByteArray note = field(2, text.toUtf8()) + QByteArray("\x2a\x02\x08\x05", 4);
    // An attachment becomes one more field 5 after the text: field 1 set to 1, then field 12
    // holding the identifier in its field 1 and the type in its field 2. The runs keep the order
    // of the list.
    for (const auto &attachment : attachments)
        note += field(5, QByteArray("\x08\x01", 2)
                             + field(12, field(1, attachment.first.toUtf8()) + field(2, attachment.second.toUtf8())));
    // Two more layers go round the note: it is field 3 of the document, and the document is field
    // 2 of the outer message. The explicit sizes keep the zero byte in each two-byte prefix, which
    // a plain literal would lose.
    const QByteArray document = QByteArray("\x10\x00", 2) + field(3, note);
    return gzip(QByteArray("\x08\x00", 2) + field(2, document));
}

QByteArray editSummary(const QStringList &versions)
{
    // The "otr" entry is written in both cases, while "ec" appears when there is at least one
    // version. An empty list thus gives a summary without "ec", not one with an empty history.
    QVariantMap summary;
    summary.insert(QStringLiteral("otr"), QVariantMap{});
    if (!versions.isEmpty()) {
        QVariantList list;
        // A double, so binaryPlist stores it as a real and not as an integer. Versions are a
        // minute apart in list order: three of them get 700000000, 700000060 and 700000120.
        double date = 700000000;
        for (const QString &version : versions) {
            list.append(QVariantMap{{QStringLiteral("d"), date}, {QStringLiteral("t"), archivedBody(version.toUtf8())}});
            date += 60;
        }
        summary.insert(QStringLiteral("ec"), QVariantMap{{QStringLiteral("0"), list}});
    }
    return SyntheticBackup::binaryPlist(summary);
}

namespace {

// A protobuf field carrying bytes: its key (number, wire type 2), a one-byte length, the bytes.
QByteArray bytesField(int number, const QByteArray &bytes)
{
    // Key and length take one byte each, which holds for field numbers up to 15 and payloads up to
    // 127 bytes. Beyond that the high bit would be read as a continuation, and field above is the
    // one to use. A 23-byte JID in field 3 starts 1a 17.
    return QByteArray(1, char(number << 3 | 2)) + char(bytes.size()) + bytes;
}

// Field 1 a timestamp varint, field 4 zero; the second also names a sender's JID in field 3.
const QByteArray kTimeRecord("\x08\xe6\xa1\xfd\x91\x06\x20\x00", 8);

QByteArray jidRecord(const QByteArray &jid)
{
    // The first six bytes are the key and the five-byte varint of field 1, so the JID goes in
    // between fields 1 and 4 and the fields stay in ascending order. If kTimeRecord changes
    // length, this split has to move with it.
    return kTimeRecord.left(6) + bytesField(3, jid) + kTimeRecord.mid(6);
}

} // namespace

// Names the number of group member 3 in whatsappSenderRows, who has no contact name, first name or
// push name there. Without this row that person is known by number alone. Built from
// kWhatsappContacts at static initialisation, so it must stay below it.
const QStringList kWhatsappSenderBook = kWhatsappContacts + QStringList{
    QStringLiteral("INSERT INTO ZWAADDRESSBOOKCONTACT (ZWHATSAPPID, ZFULLNAME) VALUES ('15550166@s.whatsapp.net', 'Fay Book')")};

QList<QByteArray> whatsappSenderRecords()
{
    // whatsappSenderRows reads these by position: 0 has no JID, 1 names the member known as Dee, 2
    // the one known as Carl.
    return {kTimeRecord, jidRecord("15550122@s.whatsapp.net"), jidRecord("15550111@s.whatsapp.net")};
}

QStringList whatsappSenderRows()
{
    const QList<QByteArray> records = whatsappSenderRecords();
    const QString time = QString::fromLatin1(records.at(0).toBase64());
    const QString dee = QString::fromLatin1(records.at(1).toBase64());
    // Hex and not Base64, because it goes into an x'' literal. SQLite leaves a blob unconverted in
    // a VARCHAR column, so this one row holds raw bytes where its neighbours hold text.
    const QString carlRaw = QString::fromLatin1(records.at(2).toHex());
    // The four group members differ in where their name is found: 1 in ZCONTACTNAME, 2 in the push
    // names table, 3 in kWhatsappSenderBook, 4 nowhere. Messages 10 and 11 have no member, so the
    // JID in their record is the one link to a sender. Message 5 has the plain name Gil in that
    // column. The arg call belongs to the last statement alone and fills its three markers in one
    // pass. A session's last message date equals that of its newest message, so adding one means
    // changing both.
    return kWhatsapp + QStringList{
        QStringLiteral("INSERT INTO ZWACHATSESSION (Z_PK, ZCONTACTJID, ZPARTNERNAME, ZLASTMESSAGEDATE) VALUES "
                       "(1, '447700900123@s.whatsapp.net', 'Annie', 700000010), (2, '15550133@s.whatsapp.net', 'Cat', 700000020), "
                       "(3, '15550144@s.whatsapp.net', NULL, 700000030), (4, '15550155@s.whatsapp.net', NULL, 700000040), "
                       "(5, '15550188@s.whatsapp.net', NULL, 700000050), (6, '123-456@g.us', 'Hikers', 700000150)"),
        QStringLiteral("INSERT INTO ZWAGROUPMEMBER (Z_PK, ZCHATSESSION, ZCONTACTNAME, ZFIRSTNAME, ZMEMBERJID) VALUES "
                       "(1, 6, 'Carl', NULL, '15550111@s.whatsapp.net'), (2, 6, NULL, NULL, '15550122@s.whatsapp.net'), "
                       "(3, 6, NULL, NULL, '15550166@s.whatsapp.net'), (4, 6, NULL, NULL, '15550177@s.whatsapp.net')"),
        QStringLiteral("INSERT INTO ZWAPROFILEPUSHNAME (ZJID, ZPUSHNAME) VALUES ('447700900123@s.whatsapp.net', 'Annie push'), "
                       "('15550133@s.whatsapp.net', 'Cat push'), ('15550144@s.whatsapp.net', 'Dan'), "
                       "('15550122@s.whatsapp.net', 'Dee')"),
        QStringLiteral("INSERT INTO ZWAMESSAGE (Z_PK, ZCHATSESSION, ZISFROMME, ZMESSAGETYPE, ZMESSAGEDATE, ZTEXT, ZGROUPMEMBER, "
                       "ZGROUPEVENTTYPE, ZPUSHNAME) VALUES "
                       "(1, 1, 0, 0, 700000010, 'hi from Ann', NULL, 0, '%1'), (2, 2, 0, 0, 700000020, 'hi from Cat', NULL, 0, '%1'), "
                       "(3, 3, 0, 0, 700000030, 'hi from Dan', NULL, 0, '%2'), (4, 4, 0, 0, 700000040, 'hi from a number', NULL, 0, '%1'), "
                       "(5, 5, 0, 0, 700000050, 'hi from Gil', NULL, 0, 'Gil'), "
                       "(6, 6, 0, 0, 700000060, 'from Carl', 1, 0, '%1'), (7, 6, 0, 0, 700000070, 'from Dee', 2, 0, '%1'), "
                       "(8, 6, 0, 0, 700000080, 'from Fay', 3, 0, '%1'), (9, 6, 0, 0, 700000090, 'from a number', 4, 0, '%1'), "
                       "(10, 6, 0, 0, 700000100, 'named by its record', NULL, 0, '%2'), "
                       "(11, 6, 0, 0, 700000110, 'named by its raw record', NULL, 0, x'%3'), "
                       "(12, 6, 0, 6, 700000120, NULL, NULL, 12, '%1'), (13, 6, 0, 6, 700000130, NULL, NULL, 2, '%1'), "
                       "(14, 6, 1, 6, 700000140, NULL, NULL, 3, '%1'), (15, 6, 0, 6, 700000150, NULL, 4, 2, '%1')")
            .arg(time, dee, carlRaw)};
}

} // namespace MessageStores
