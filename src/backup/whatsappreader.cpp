/*
 * Turns the ChatStorage.sqlite of two app folders in an iOS backup into chat items with messages,
 * sender names, reactions and media. One Reading object handles one database: names, members and
 * reactions are loaded into hashes first, because chats and messages are then resolved against
 * them. Messages are collected per chat in stored order and handed to the chat's item by date at
 * the end. The chats that qualify go into one record set shared by both folders. A stop during the
 * message pass drops the chats and ends the read. Counting uses separate queries and builds no
 * items.
 */
#include "whatsappreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"
#include "protobuffields.h"

#include "host/prdata.h"
#include "host/prwhatsappitem.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace {

// The app's message types and the chat record's; content says where the text comes from.
enum Content { TextContent, CaptionContent, CardContent, PlaceContent, EventContent, DeletedContent, CallContent };

// Maps a number from ZMESSAGETYPE to the record's type and to the rule by which readMessages picks
// the text.
struct TypeRow {
    int stored;
    MsgType type;
    Content content;
    bool file;              // the message carries a media file
};

// Several numbers may share a type, as 1 and 15 both give a picture. A number that is not listed
// becomes a plain text message without a file, so it still shows its ZTEXT.
const TypeRow kTypes[] = {
    {0, MsgText, TextContent, false},
    {7, MsgText, TextContent, false},
    {1, MsgPicture, CaptionContent, true},
    {15, MsgPicture, CaptionContent, true},
    {2, MsgVideo, CaptionContent, true},
    {11, MsgVideo, CaptionContent, true},
    {3, MsgAudio, CaptionContent, true},
    {4, MsgContactCard, CardContent, false},
    {5, MsgLocation, PlaceContent, false},
    {6, MsgGroupEvent, EventContent, false},
    {10, MsgGroupEvent, EventContent, false},
    {8, MsgDocument, CaptionContent, true},
    {14, MsgText, DeletedContent, false},
    {59, MsgGroupEvent, CallContent, false},
};

// Group events by their stored number; "%1" is the member, unknown the notice without one.
struct EventRow {
    int stored;
    const char *text;
    const char *unknown;
};

// Matched against ZGROUPEVENTTYPE. An event not listed here keeps the message's own text, so
// adding a row replaces that text with the notice.
const EventRow kEvents[] = {
    {12, "%1 created the group", "The group was created"},
    {2, "%1 joined", "A member joined"},
    {3, "%1 left", "A member left"},
    {7, "%1 was removed", "A member was removed"},
    {4, "%1 changed the group picture", "The group picture was changed"},
    {5, "%1 deleted the group picture", "The group picture was deleted"},
};

// The two apps keep the same database in their own shared folders.
const char *const kDomains[] = {"AppDomainGroup-group.net.whatsapp.WhatsApp.shared",
                                "AppDomainGroup-group.net.whatsapp.WhatsAppSMB.shared"};

const QString kKind = QStringLiteral("whatsapp");
const QString kFile = QStringLiteral("ChatStorage.sqlite");
const QString kContactsFile = QStringLiteral("ContactsV2.sqlite");
// Stands between cards stored together in one ZVCARDSTRING; readMessages turns it into a line
// break so that one .vcf holds them all.
const QString kCardSeparator = QStringLiteral("_$!<VCard-Separator>!$_");

// Gives an expression for a SELECT list: alias and column, say m.ZTEXT, or the literal NULL when
// the table lacks the column. The result columns thus keep their positions whatever the schema,
// and code that reads them by index just meets a null.
QString column(const BackupDatabase &database, const QString &table, const QString &alias, const char *name)
{
    const QString found = database.pickColumn(table, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : alias + QLatin1Char('.') + found;
}

QString jidNumber(const QString &jid)
{
    if (!jid.endsWith(QLatin1String("@s.whatsapp.net")))
        return QString();
    const QString digits = jid.section(QLatin1Char('@'), 0, 0);
    for (const QChar c : digits) {
        if (!c.isDigit())
            return QString();
    }
    return digits.isEmpty() ? QString() : QLatin1Char('+') + digits;
}

// One reaction of a message's receipt record: its sender's JID (empty: the phone's owner),
// the emoji (empty: taken back) and its time.
struct Reaction {
    QString sender;
    QString emoji;
    quint64 time = 0;
};

QString protobufText(const char *data, qint64 size)
{
    return BackupReader::withoutNul(QString::fromUtf8(data, int(size)));
}

// The reactions standing in a receipt record, oldest first: field 7 holds one each, its field 1
// the sender (2), the emoji (3) and the time in milliseconds (4). The latest of each sender
// counts; one taken back is gone. Bytes of another layout give none.
QList<Reaction> receiptReactions(const QByteArray &receipt)
{
    // One entry per sender, found by a linear search on the sender's JID.
    QList<Reaction> latest;
    ProtobufFields fields(receipt.constData(), receipt.constData() + receipt.size());
    quint64 field = 0;
    int wireType = 0;
    const char *data = nullptr;
    qint64 size = 0;
    quint64 value = 0;
    while (fields.next(field, wireType, data, size, value)) {
        const char *entry = nullptr;
        qint64 entrySize = 0;
        // Only length-delimited fields (wire type 2) can hold a nested message; a field 7 without
        // a field 1 inside is passed over.
        if (field != 7 || wireType != 2 || !ProtobufFields(data, data + size).find(1, entry, entrySize))
            continue;
        Reaction reaction;
        ProtobufFields parts(entry, entry + entrySize);
        // This loop reuses the outer loop's variables, so entry and entrySize must have been taken
        // from them before it starts.
        while (parts.next(field, wireType, data, size, value)) {
            if (field == 2 && wireType == 2)
                reaction.sender = protobufText(data, size);
            else if (field == 3 && wireType == 2)
                reaction.emoji = protobufText(data, size);
            else if (field == 4 && wireType == 0)
                reaction.time = value;
        }
        // An earlier entry of the same sender is replaced when the new time is equal or later:
        // times 100 and then 90 keep the first, 100 and then 100 keep the second. An entry without
        // a time counts as 0.
        const auto same = std::find_if(latest.begin(), latest.end(),
                                       [&reaction](const Reaction &other) { return other.sender == reaction.sender; });
        if (same == latest.end())
            latest.append(reaction);
        else if (reaction.time >= same->time)
            *same = reaction;
    }
    // Reactions taken back are removed only after the loop, because their empty emoji must first
    // displace the sender's older one. A heart at 100 and an empty emoji at 200 leave nothing;
    // skipping the empty one at once would have kept the heart.
    latest.erase(std::remove_if(latest.begin(), latest.end(), [](const Reaction &each) { return each.emoji.isEmpty(); }),
                 latest.end());
    // The sort is stable, so reactions with equal times stay in the order their senders first
    // appeared.
    std::stable_sort(latest.begin(), latest.end(), [](const Reaction &a, const Reaction &b) { return a.time < b.time; });
    return latest;
}

// Bytes that read whole as protobuf fields numbered from 1: a record, not a name.
bool isRecord(const QByteArray &bytes)
{
    ProtobufFields fields(bytes.constData(), bytes.constData() + bytes.size());
    quint64 field = 0;
    int wireType = 0;
    const char *data = nullptr;
    qint64 size = 0;
    quint64 value = 0;
    int count = 0;
    while (fields.next(field, wireType, data, size, value)) {
        // Protobuf has no field number 0, so meeting one shows that the bytes are something else.
        if (field == 0)
            return false;
        ++count;
    }
    // The end of the loop alone proves nothing: the reader must also have reached the last byte,
    // and at least one field must have been seen, so empty input is no record.
    return count > 0 && fields.atEnd();
}

// What a message's own push name column holds. Current versions keep Base64 of a small record
// there, never a name: its field 3, when there, is the sender's JID. Older ones keep the name.
struct StoredPushName {
    QString name;
    QString jid;
};

// Sorts the value into one of three cases: text whose Base64 holds a whole record, other text,
// which is taken as the name, and bytes that are no text, which are read as a record directly. At
// most one of name and jid is set; both stay empty for empty input or a record without a JID.
StoredPushName storedPushName(const QByteArray &stored)
{
    StoredPushName result;
    if (stored.isEmpty())
        return result;
    const QString text = QString::fromUtf8(stored);
    // fromUtf8 replaces invalid bytes, so text that does not encode back to the same bytes was not
    // UTF-8. Control characters rule out a name as well.
    const bool isText = text.toUtf8() == stored
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    QByteArray record;
    // Padded Base64 has a length divisible by four, but so has many a name. "Anna" decodes without
    // error to the bytes 02 79 DA, and only isRecord turns it down, since its first tag has field
    // number 0; it therefore stays a name.
    if (isText && stored.size() % 4 == 0) {
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(stored, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && isRecord(*decoded))
            record = *decoded;
    }
    if (record.isEmpty() && isText) {
        result.name = BackupReader::withoutNul(text.trimmed());
        return result;
    }
    // Bytes that are no text are never a name either; a record may still name its sender.
    if (record.isEmpty())
        record = stored;
    const char *data = nullptr;
    qint64 size = 0;
    if (ProtobufFields(record.constData(), record.constData() + record.size()).find(3, data, size)) {
        const QString jid = protobufText(data, size);
        // Field 3 is believed to be a sender only when it looks like a JID, so other content there
        // is dropped rather than shown.
        if (jid.contains(QLatin1Char('@')))
            result.jid = jid;
    }
    return result;
}

struct Member {
    QString jid;
    QString name;
};

// Lives from readChats, which creates it with its item, to the end of run, which either adds the
// item to the set or deletes it.
struct Chat {
    PRWhatsappItem *item = nullptr;
    bool group = false;
    // The partner of a one-to-one chat as the phone shows them, and their number.
    QString partner;
    QString number;
    // Counts the messages kept after the date filter, not the rows stored for the chat.
    qint64 count = 0;
    QDateTime last;
    // Messages as read, in stored order, with the dates they are then put in order by.
    QVector<PRWhatsappMsg *> pending;
    // Holds one date for each entry of pending at the same index; the final sort relies on both
    // growing together.
    QVector<double> dates;
};

// Holds the state for one database in one domain. A new object is made for each domain, so row
// keys that occur in both databases cannot mix; the contents and the record set are what the two
// share.
class Reading
{
public:
    Reading(BackupReader &reader, BackupContents &contents, const QString &domain, PRData &set)
        : m_reader(reader), m_contents(contents), m_domain(domain), m_set(set)
    {
    }

    // False when stopped.
    bool run(const BackupDatabase &db);

private:
    void readNames(const BackupDatabase &db);
    void readMembers(const BackupDatabase &db);
    void readReactions(const BackupDatabase &db);
    QString reactorName(const QString &jid) const;
    bool readChats(const BackupDatabase &db);
    bool readMessages(const BackupDatabase &db);
    QString senderName(const Chat &chat, qint64 member, const BackupQuery &query, int pushColumn) const;
    QString copyFile(const QString &path, bool *refused);
    void report();

    BackupReader &m_reader;
    BackupContents &m_contents;
    const QString m_domain;
    PRData &m_set;
    QHash<QString, QString> m_pushNames;     // by JID
    QHash<QString, QString> m_bookNames;     // the app's address book, by JID
    QHash<qint64, Member> m_members;
    QHash<QString, QString> m_memberNames;   // by JID
    QHash<qint64, QString> m_reactionLines;  // by message
    // By session, the name and the number of each member in turn, with empty strings kept so that
    // numbers stay at odd positions.
    QHash<qint64, QStringList> m_sessionMembers;
    QHash<qint64, Chat> m_chats;
    // Chat keys in the order they were read, since iterating over the hash m_chats would give no
    // fixed order.
    QList<qint64> m_order;
    QSet<qint64> m_sessionIds;
    int m_orphans = 0;
    int m_badDates = 0;
    int m_missing = 0;
    int m_refused = 0;
};

// Fills two sources of names, the push names in the chat database and the address book in a file
// of its own. Both are optional: without the table, column or file the hash stays empty, and
// lookups fall through to the next source.
void Reading::readNames(const BackupDatabase &db)
{
    if (db.hasTable(QStringLiteral("ZWAPROFILEPUSHNAME"))
        && !db.pickColumn(QStringLiteral("ZWAPROFILEPUSHNAME"), {QStringLiteral("ZJID")}).isEmpty()
        && !db.pickColumn(QStringLiteral("ZWAPROFILEPUSHNAME"), {QStringLiteral("ZPUSHNAME")}).isEmpty()) {
        BackupQuery query(db, QStringLiteral("SELECT ZJID, ZPUSHNAME FROM ZWAPROFILEPUSHNAME"));
        while (query.next())
            m_pushNames.insert(query.text(0), BackupReader::withoutNul(query.text(1).trimmed()));
    }
    const IosBackup::File file = m_reader.backup().file(m_domain, kContactsFile);
    if (!file.exists())
        return;
    std::unique_ptr<BackupDatabase> book = m_reader.openDatabase(file, kKind, {QStringLiteral("ZWAADDRESSBOOKCONTACT")}, m_contents);
    if (!book || book->pickColumn(QStringLiteral("ZWAADDRESSBOOKCONTACT"), {QStringLiteral("ZWHATSAPPID")}).isEmpty()
        || book->pickColumn(QStringLiteral("ZWAADDRESSBOOKCONTACT"), {QStringLiteral("ZFULLNAME")}).isEmpty())
        return;
    BackupQuery query(*book, QStringLiteral("SELECT ZWHATSAPPID, ZFULLNAME FROM ZWAADDRESSBOOKCONTACT"));
    while (query.next()) {
        QString jid = query.text(0);
        // An id stored without its domain gets the one for persons, so that the key matches the
        // full JIDs found in the other tables.
        if (!jid.contains(QLatin1Char('@')))
            jid += QStringLiteral("@s.whatsapp.net");
        m_bookNames.insert(jid, BackupReader::withoutNul(query.text(1).trimmed()));
    }
}

// Must run after readNames, whose two hashes are among the sources for a member's name. Without
// the table or its JID column there are no members, and senders are then named by other means.
void Reading::readMembers(const BackupDatabase &db)
{
    const QString table = QStringLiteral("ZWAGROUPMEMBER");
    if (!db.hasTable(table) || db.pickColumn(table, {QStringLiteral("ZMEMBERJID")}).isEmpty())
        return;
    BackupQuery query(db, QStringLiteral("SELECT g.Z_PK, %1, g.ZMEMBERJID, %2, %3 FROM ZWAGROUPMEMBER g ORDER BY g.Z_PK")
                              .arg(column(db, table, QStringLiteral("g"), "ZCHATSESSION"),
                                   column(db, table, QStringLiteral("g"), "ZCONTACTNAME"),
                                   column(db, table, QStringLiteral("g"), "ZFIRSTNAME")));
    while (query.next()) {
        Member member;
        member.jid = query.text(2);
        const QString number = jidNumber(member.jid);
        // The candidates stand in order of preference, and the first that is not empty wins: the
        // stored contact name, the contact matched by number, the stored first name, the push
        // name, the app's address book.
        for (const QString &candidate : {BackupReader::withoutNul(query.text(3).trimmed()), m_reader.matcher().nameFor(number),
                                         BackupReader::withoutNul(query.text(4).trimmed()), m_pushNames.value(member.jid),
                                         m_bookNames.value(member.jid)}) {
            if (!candidate.isEmpty() && member.name.isEmpty())
                member.name = candidate;
        }
        // The number comes last. A JID that yields no number leaves the name empty, and senderName
        // then goes on to its other sources.
        if (member.name.isEmpty())
            member.name = number;
        m_members.insert(query.integer(0), member);
        if (!member.name.isEmpty())
            m_memberNames.insert(member.jid, member.name);
        // A member without a session can still name a sender through m_members; it is only left
        // out of the session's list.
        if (!query.isNull(1)) {
            QStringList &list = m_sessionMembers[query.integer(1)];
            list << member.name << number;
        }
    }
}

// Prepares the finished reaction lines of a message, such as an emoji followed by "by Ann", for
// readMessages to append. Runs after readMembers because reactorName looks at the members' names
// first.
void Reading::readReactions(const BackupDatabase &db)
{
    // Where the app keeps reactions is not established: each message's receipt record, linked
    // from either side. Without one of the two links there are none to show.
    const QString info = QStringLiteral("ZWAMESSAGEINFO");
    if (!db.hasTable(info) || db.pickColumn(info, {QStringLiteral("ZRECEIPTINFO")}).isEmpty())
        return;
    QString sql;
    // The link held by the info table is preferred, as it needs no join. Both queries give the
    // message's key in column 0, which readMessages looks up, and the receipt in column 1.
    if (!db.pickColumn(info, {QStringLiteral("ZMESSAGE")}).isEmpty())
        sql = QStringLiteral("SELECT i.ZMESSAGE, i.ZRECEIPTINFO FROM ZWAMESSAGEINFO i WHERE i.ZRECEIPTINFO IS NOT NULL");
    else if (!db.pickColumn(QStringLiteral("ZWAMESSAGE"), {QStringLiteral("ZMESSAGEINFO")}).isEmpty()
             && !db.pickColumn(info, {QStringLiteral("Z_PK")}).isEmpty())
        sql = QStringLiteral("SELECT m.Z_PK, i.ZRECEIPTINFO FROM ZWAMESSAGE m JOIN ZWAMESSAGEINFO i ON i.Z_PK = m.ZMESSAGEINFO "
                             "WHERE i.ZRECEIPTINFO IS NOT NULL");
    else
        return;
    BackupQuery query(db, sql);
    while (query.next()) {
        QStringList lines;
        for (const Reaction &reaction : receiptReactions(query.blob(1)))
            lines.append(QStringLiteral("%1 by %2").arg(reaction.emoji, reactorName(reaction.sender)));
        // Messages without reactions get no entry, so readMessages can skip the lookup altogether
        // when the hash is empty.
        if (!lines.isEmpty())
            m_reactionLines.insert(query.integer(0), lines.join(QLatin1Char('\n')));
    }
}

// Falls back step by step from the member's name to the contact, the push name, the address book,
// the number and at last the JID itself, so the result is not empty. Also used by senderName for a
// JID found in a stored record.
QString Reading::reactorName(const QString &jid) const
{
    if (jid.isEmpty())
        return QStringLiteral("You");
    const QString number = jidNumber(jid);
    for (const QString &candidate : {m_memberNames.value(jid), m_reader.matcher().nameFor(number), m_pushNames.value(jid),
                                     m_bookNames.value(jid), number}) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return jid;
}

// The sender of an incoming message: in a group the member, else the JID its stored record
// names; in a one-to-one chat the partner. Empty when nothing names them. The stored record is
// looked at only when nothing else names the sender.
QString Reading::senderName(const Chat &chat, qint64 member, const BackupQuery &query, int pushColumn) const
{
    const auto found = m_members.constFind(member);
    if (found != m_members.constEnd() && !found->name.isEmpty())
        return found->name;
    if (!chat.group && !chat.partner.isEmpty())
        return chat.partner;
    const StoredPushName stored = storedPushName(query.blob(pushColumn));
    if (!chat.group) {
        // In a one-to-one chat the push name goes before the number. A JID from the record is not
        // used here, because the chat itself already says who the partner is.
        for (const QString &candidate : {stored.name, chat.number}) {
            if (!candidate.isEmpty())
                return candidate;
        }
        return QString();
    }
    if (!stored.jid.isEmpty())
        return reactorName(stored.jid);
    // May be empty; a group notice then uses its wording without a member.
    return stored.name;
}

// Creates a Chat for each conversation that passes the filters. False means that required columns
// are missing, not that the user stopped; run answers true in that case, so the other app's folder
// is still read.
bool Reading::readChats(const BackupDatabase &db)
{
    const QString table = QStringLiteral("ZWACHATSESSION");
    if (!m_reader.requireColumns(db, table, {QStringLiteral("Z_PK"), QStringLiteral("ZCONTACTJID")}, kKind, m_contents))
        return false;
    BackupQuery query(db, QStringLiteral("SELECT s.Z_PK, s.ZCONTACTJID, %1, %2 FROM ZWACHATSESSION s ORDER BY s.Z_PK")
                              .arg(column(db, table, QStringLiteral("s"), "ZPARTNERNAME"),
                                   column(db, table, QStringLiteral("s"), "ZLASTMESSAGEDATE")));
    while (query.next()) {
        const QString jid = query.text(1);
        // Noted before the filters below, so that readMessages can tell messages of a chat left
        // out on purpose from those whose session does not exist.
        m_sessionIds.insert(query.integer(0));
        // Status updates and broadcast lists are not conversations.
        if (jid.endsWith(QLatin1String("@status")) || jid.endsWith(QLatin1String("@broadcast")))
            continue;
        const qint64 id = query.integer(0);
        const QString partner = BackupReader::withoutNul(query.text(2).trimmed());
        const bool group = jid.endsWith(QLatin1String("@g.us"));
        QString phone;
        if (group) {
            QStringList numbers;
            const QStringList members = m_sessionMembers.value(id);
            // Starting at 1 in steps of 2 picks the numbers: the list "Ann", "+15550100", "Bob",
            // "" gives just +15550100. Empty and repeated numbers are skipped.
            for (int i = 1; i < members.size(); i += 2) {
                if (!members.at(i).isEmpty() && !numbers.contains(members.at(i)))
                    numbers.append(members.at(i));
            }
            phone = numbers.join(QLatin1Char(','));
        } else {
            phone = jidNumber(jid);
        }
        // Looked up only for one-to-one chats, since a group's phone holds several numbers joined
        // by commas.
        const QString contact = group ? QString() : m_reader.matcher().nameFor(phone);
        const QString name = contact.isEmpty() ? partner : contact;
        // The filter is also given the names and numbers of the members, so a group can be asked
        // for by someone in it.
        if (!m_reader.isConversationWanted(QStringList{partner, name, phone, jid} + m_sessionMembers.value(id)))
            continue;
        QString picture;
        const QString digits = jid.section(QLatin1Char('@'), 0, 0);
        // The part before the @ goes into a path pattern, so it is used only when it is not empty
        // and pathInDomain returns it unchanged.
        if (!digits.isEmpty() && BackupReader::pathInDomain(digits) == digits) {
            const QList<IosBackup::File> pictures = m_reader.backup().files(m_domain, QStringLiteral("Media/Profile/%1-%").arg(digits));
            if (!pictures.isEmpty())
                picture = m_reader.copyToMedia(pictures.last(), pictures.last().relativePath);
        }
        Chat chat;
        chat.group = group;
        chat.number = phone;
        // The name shown for incoming messages: the contact, else the stored partner name, else
        // the push name.
        chat.partner = name.isEmpty() ? m_pushNames.value(jid) : name;
        // The six values follow the column order set up in WhatsappReader::read. Positions 3 and
        // 4, last message and count, stay empty until run fills them in after the messages are
        // read.
        chat.item = new PRWhatsappItem({partner.isEmpty() ? (phone.isEmpty() ? jid : phone) : partner, name, phone,
                                        QString(), QString(), picture});
        chat.item->setFlags(PRAbstractItem::Marked);
        chat.last = BackupDates::fromApple(query.real(3));
        // A missing date must stay invalid, so that the first valid message date takes its place
        // in readMessages.
        if (query.isNull(3))
            chat.last = QDateTime();
        m_chats.insert(id, chat);
        m_order.append(id);
    }
    return true;
}

// Returns the path of the copy, or an empty string when the path is unusable, the file is not
// listed or the copy failed. The refused flag singles out a failed copy, except when the reason is
// that the file is not in the backup, which counts as missing.
QString Reading::copyFile(const QString &path, bool *refused)
{
    *refused = false;
    const QString inside = BackupReader::pathInDomain(path);
    if (inside.isEmpty())
        return QString();
    // Media/a.jpg is sought as Message/Media/a.jpg first and then as it stands.
    for (const QString &place : {QStringLiteral("Message/") + inside, inside}) {
        const IosBackup::File file = m_reader.backup().file(m_domain, place);
        if (!file.isListed())
            continue;
        QString problem;
        const QString copy = m_reader.copyToMedia(file, inside, &problem);
        if (copy.isEmpty() && problem != QLatin1String("is not in the backup"))
            *refused = true;
        // The first place that is listed decides, even when its copy failed; the second is not
        // tried after it.
        return copy;
    }
    return QString();
}

// False when stopped. When required columns are missing it returns true, so the chats already read
// are kept without messages.
bool Reading::readMessages(const BackupDatabase &db)
{
    const QString table = QStringLiteral("ZWAMESSAGE");
    if (!m_reader.requireColumns(db, table, {QStringLiteral("ZCHATSESSION"), QStringLiteral("ZMESSAGEDATE"),
                                             QStringLiteral("ZMESSAGETYPE")}, kKind, m_contents))
        return true;
    const QString media = QStringLiteral("ZWAMEDIAITEM");
    const bool haveMedia = db.hasTable(media);
    const auto mediaColumn = [&](const char *name) {
        return haveMedia ? column(db, media, QStringLiteral("i"), name) : QStringLiteral("NULL");
    };
    // A LEFT JOIN keeps messages that have no media item; an inner join would lose the plain text
    // ones.
    const QString join = haveMedia && !db.pickColumn(table, {QStringLiteral("ZMEDIAITEM")}).isEmpty()
        ? QStringLiteral("LEFT JOIN ZWAMEDIAITEM i ON i.Z_PK = m.ZMEDIAITEM") : QString();
    BackupQuery count(db, QStringLiteral("SELECT count(*) FROM ZWAMESSAGE"));
    const qint64 total = count.next() ? count.integer(0) : 0;
    if (m_reader.progress(0, total))
        return false;
    const QString alias = QStringLiteral("m");
    // The result is read by index from 0 to 16 below, so a new column belongs at the end, or the
    // indexes must move with it. Index 15 is the media row's key and 16 the message's. The second
    // arg() call fills %10 to %14.
    BackupQuery query(db, QStringLiteral("SELECT m.ZCHATSESSION, m.ZMESSAGEDATE, m.ZMESSAGETYPE, %1, %2, %3, %4, %5, "
                                         "%6, %7, %8, %9, %10, %11, %12, %13, m.Z_PK FROM ZWAMESSAGE m %14 "
                                         "ORDER BY m.Z_PK")
                              .arg(column(db, table, alias, "ZISFROMME"), column(db, table, alias, "ZTEXT"),
                                   column(db, table, alias, "ZGROUPMEMBER"), column(db, table, alias, "ZPUSHNAME"),
                                   column(db, table, alias, "ZGROUPEVENTTYPE"), mediaColumn("ZMEDIALOCALPATH"),
                                   mediaColumn("ZXMPPTHUMBPATH"), mediaColumn("ZTITLE"), mediaColumn("ZVCARDNAME"))
                              .arg(mediaColumn("ZVCARDSTRING"), mediaColumn("ZLATITUDE"), mediaColumn("ZLONGITUDE"),
                                   join.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("i.Z_PK"), join));
    qint64 done = 0;
    qint64 sessionId = -1;
    Chat *chat = nullptr;
    while (query.next()) {
        if (m_reader.progress(++done, total)) {
            // These messages have not been handed to an item yet, so they must be freed here; run
            // deletes the items themselves.
            for (Chat &each : m_chats)
                qDeleteAll(each.pending);
            return false;
        }
        // Looks the chat up only when the session changes from one row to the next. The test for
        // the first row is needed because its session could equal the starting value -1. The
        // pointer stays usable because nothing is inserted into m_chats during this loop.
        if (done == 1 || query.integer(0) != sessionId) {
            sessionId = query.integer(0);
            const auto found = m_chats.find(sessionId);
            chat = found == m_chats.end() ? nullptr : &found.value();
        }
        if (!chat) {
            // Status updates, broadcasts and chats not asked for are left out on purpose.
            if (!m_sessionIds.contains(sessionId))
                ++m_orphans;
            continue;
        }
        const QDateTime utc = BackupDates::fromApple(query.real(1));
        if (!utc.isValid())
            ++m_badDates;
        if (!m_reader.inDateRange(utc))
            continue;
        const int stored = int(query.integer(2));
        // Stands as it is when the table has no row for the stored number.
        TypeRow row = {stored, MsgText, TextContent, false};
        for (const TypeRow &candidate : kTypes) {
            if (candidate.stored == stored)
                row = candidate;
        }
        auto *message = new PRWhatsappMsg;
        chat->pending.append(message);
        // Minus infinity puts messages without a valid date at the start of their chat and keeps
        // the unusable raw number out of the comparison.
        chat->dates.append(utc.isValid() ? query.real(1) : -std::numeric_limits<double>::infinity());
        ++chat->count;
        // The last date only moves forward, so a session date later than the messages kept is left
        // as it was.
        if (utc.isValid() && (!chat->last.isValid() || utc > chat->last))
            chat->last = utc;
        message->setMsgDate(BackupDates::toLocalOffset(utc));
        message->setFromMe(query.integer(3) != 0);
        message->setType(row.type);
        const QString text = BackupReader::withoutNul(query.text(4));
        // Own messages carry no member name. A null group member is passed as -1, so that it is
        // not looked up under the number a null would read as.
        const QString member = message->isFromMe() ? QString() : senderName(*chat, query.isNull(5) ? -1 : query.integer(5), query, 6);
        message->setMember(member);
        const QString title = BackupReader::withoutNul(query.text(10));
        switch (row.content) {
        case TextContent:
            message->setContent(text);
            break;
        case CaptionContent:
            // The media item's title is preferred; the message's own text stands in when the title
            // is empty.
            message->setContent(title.isEmpty() ? text : title);
            break;
        case CardContent: {
            const QString name = BackupReader::withoutNul(query.text(11));
            message->setContent(name);
            const QString cards = BackupReader::withoutNul(query.text(12));
            if (!cards.isEmpty()) {
                QString joined = cards;
                joined.replace(kCardSeparator, QStringLiteral("\r\n"));
                message->setMedia(m_reader.writeToMedia(joined.toUtf8(), (name.isEmpty() ? QStringLiteral("contact") : name)
                                                                             + QStringLiteral(".vcf")));
            }
            break;
        }
        case PlaceContent:
            // The title goes first, then the message text when there is no latitude, else the
            // coordinates with six decimals: 48.5 and 9.25 give "48.500000, 9.250000".
            message->setContent(!title.isEmpty() ? title
                                : query.isNull(13) ? text
                                : QStringLiteral("%1, %2").arg(query.real(13), 0, 'f', 6).arg(query.real(14), 0, 'f', 6));
            break;
        case EventContent: {
            const int event = int(query.integer(7));
            QString notice = text;
            for (const EventRow &eventRow : kEvents) {
                if (eventRow.stored != event)
                    continue;
                // For event 2 this gives "You joined" for an own message, "Ann joined" for a
                // member named Ann, and "A member joined" when no name is known.
                if (message->isFromMe())
                    notice = QString::fromUtf8(eventRow.text).arg(QStringLiteral("You"));
                else if (member.isEmpty())
                    notice = QString::fromUtf8(eventRow.unknown);
                else
                    notice = QString::fromUtf8(eventRow.text).arg(member);
            }
            message->setContent(notice.isEmpty() ? QStringLiteral("Group event") : notice);
            break;
        }
        case DeletedContent:
            message->setContent(QStringLiteral("This message was deleted"));
            break;
        case CallContent:
            message->setContent(text.isEmpty() ? QStringLiteral("Call") : text);
            break;
        }
        // Has to follow the switch, because its setContent calls replace the content and would
        // drop the lines added here.
        if (!m_reactionLines.isEmpty()) {
            const auto lines = m_reactionLines.constFind(query.integer(16));
            if (lines != m_reactionLines.constEnd())
                message->setContent(message->content().isEmpty() ? *lines : message->content() + QLatin1Char('\n') + *lines);
        }
        // Null when the message has no media row. Everything below in this loop deals with media,
        // so nothing else is skipped.
        if (query.isNull(15))
            continue;
        bool refused = false;
        QString file;
        // A file not in the backup is named in its message, so every document shows it.
        const auto missing = [&] {
            // The note is added after text and reactions. "unnamed" is used when the stored path
            // gives no file name, for example when only a thumbnail path was stored.
            ++m_missing;
            const QString name = BackupReader::withoutNul(QFileInfo(query.text(8)).fileName());
            const QString note = QStringLiteral("[Attachment not in the backup: %1]")
                                     .arg(name.isEmpty() ? QStringLiteral("unnamed") : name);
            message->setContent(message->content().isEmpty() ? note : message->content() + QLatin1Char('\n') + note);
        };
        if (row.file && !query.text(8).isEmpty()) {
            file = copyFile(query.text(8), &refused);
            m_refused += refused ? 1 : 0;
        }
        // The media is settled in order: the file itself, else the thumbnail, else the note. A
        // location may use a thumbnail, which holds its map, but gets no note without one, since
        // it has no media file to miss.
        if (!file.isEmpty()) {
            message->setMedia(file);
        } else if ((row.file || row.type == MsgLocation) && !query.text(9).isEmpty()) {
            // A picture never downloaded, or a map, still has its thumbnail.
            const QString thumb = copyFile(query.text(9), &refused);
            m_refused += refused ? 1 : 0;
            if (!thumb.isEmpty()) {
                message->setMedia(thumb);
                message->setReadThumbFileData(true);
            } else if (row.file) {
                missing();
            }
        } else if (row.file && !query.text(8).isEmpty()) {
            missing();
        }
    }
    // A read that breaks off partway keeps the messages read so far and adds a warning; it does
    // not count as a stop.
    if (query.failed())
        m_reader.warn(m_contents, kKind, QStringLiteral("ChatStorage.sqlite stopped reading: %1").arg(query.errorString()));
    // The table is read in stored order, from start to end; a chat shows its messages by date.
    for (Chat &each : m_chats) {
        // Positions are sorted instead of the messages, because the dates stand in a separate
        // list. Dates 30, 10, 20 give the positions 1, 2, 0.
        QVector<int> positions(each.pending.size());
        std::iota(positions.begin(), positions.end(), 0);
        // Chats already in order skip the sort. It is stable, so messages with the same date keep
        // their stored order.
        if (!std::is_sorted(each.dates.cbegin(), each.dates.cend()))
            std::stable_sort(positions.begin(), positions.end(),
                             [&each](int a, int b) { return each.dates.at(a) < each.dates.at(b); });
        for (int position : qAsConst(positions))
            each.item->chat()->addMessage(each.pending.at(position));
        each.pending.clear();
        each.dates.clear();
    }
    // A stop asked for at this last call still counts, and run then drops the chats although their
    // messages are complete.
    return !m_reader.progress(total, total);
}

// Gives one warning for each counter above zero. The counters belong to this object, so each app's
// database reports its own numbers. It runs after a stop as well, with the counts reached by then.
void Reading::report()
{
    const auto warn = [this](int count, const QString &text) {
        if (count > 0)
            m_reader.warn(m_contents, kKind, text.arg(count));
    };
    warn(m_orphans, QStringLiteral("%1 messages point at no chat and were left out"));
    warn(m_badDates, QStringLiteral("%1 message dates out of range were left empty"));
    warn(m_missing, QStringLiteral("%1 media files are not in the backup; each is named in its message"));
    warn(m_refused, QStringLiteral("%1 media files were refused (a folder or a link where a file belongs, or not copied)"));
}

// The order of the first four steps matters: members need the names, reactions need the members,
// and chats need the members for a group's numbers and for the filter. False means stopped and
// makes WhatsappReader::read give up.
bool Reading::run(const BackupDatabase &db)
{
    readNames(db);
    readMembers(db);
    readReactions(db);
    if (!readChats(db))
        return true;
    const bool complete = readMessages(db);
    report();
    for (qint64 id : qAsConst(m_order)) {
        Chat &chat = m_chats[id];
        // An item is dropped after a stop, or when a date limit is set and none of the chat's
        // messages fell within it. Without a limit an empty chat is kept with a count of 0.
        if (!complete || (chat.count == 0 && (!m_reader.options().since.isNull() || !m_reader.options().until.isNull()))) {
            delete chat.item;
            continue;
        }
        const QDateTime local = BackupDates::toLocal(chat.last);
        QStringList values = chat.item->values();
        values[3] = BackupDates::cellText(local);
        values[4] = QString::number(chat.count);
        chat.item->setValues(values);
        if (local.isValid())
            chat.item->setSortValue(3, local);
        // The number is given beside the text, since as text "10" would sort before "9".
        chat.item->setSortValue(4, chat.count);
        m_set.addItem(chat.item);
    }
    return complete;
}

} // namespace

// Gives -1 when neither folder has the database, as opposed to 0 when one is there but has no
// messages or cannot be opened. Rows are counted as stored, including those of status updates and
// broadcast lists, which tally and the read leave out.
qint64 WhatsappReader::count(BackupReader &reader)
{
    qint64 total = -1;
    for (const char *domain : kDomains) {
        const IosBackup::File file = reader.backup().file(QLatin1String(domain), kFile);
        if (!file.exists())
            continue;
        // Lifts the -1 to 0 at the first file found, so that 40 rows add up to 40 and not 39.
        total = qMax<qint64>(total, 0);
        // Takes whatever openDatabase records while opening and is dropped after this pass, so a
        // mere count leaves nothing in the real contents.
        BackupContents scratch;
        std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {QStringLiteral("ZWAMESSAGE")}, scratch);
        if (!database)
            continue;
        BackupQuery query(*database, QStringLiteral("SELECT count(*) FROM ZWAMESSAGE"));
        total += query.next() ? query.integer(0) : 0;
    }
    return total;
}

// Sums over both apps, with chats as records and messages as items. The filters for dates and
// wanted conversations are not applied.
BackupReader::KindCount WhatsappReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    result.items = 0;
    bool found = false;
    for (const char *domain : kDomains) {
        std::unique_ptr<BackupDatabase> database = reader.openForCount(
            reader.backup().file(QLatin1String(domain), kFile),
            {QStringLiteral("ZWACHATSESSION"), QStringLiteral("ZWAMESSAGE")}, result.missing);
        if (!database)
            continue;
        found = true;
        // Status updates and broadcast lists are no chats, as the read leaves them out.
        const QString chat = QStringLiteral("(s.ZCONTACTJID IS NULL OR NOT (s.ZCONTACTJID GLOB '*@status' "
                                            "OR s.ZCONTACTJID GLOB '*@broadcast'))");
        // Both places of %1 get the same condition. The join leaves out messages whose session
        // does not exist, as the read does. The condition tests for a null JID explicitly, because
        // GLOB on null gives null and WHERE would drop that session.
        BackupQuery query(*database, QStringLiteral("SELECT (SELECT count(*) FROM ZWACHATSESSION s WHERE %1), "
                                                    "(SELECT count(*) FROM ZWAMESSAGE m JOIN ZWACHATSESSION s "
                                                    "ON s.Z_PK = m.ZCHATSESSION WHERE %1)").arg(chat));
        if (query.next()) {
            result.records += query.integer(0);
            result.items += query.integer(1);
        }
    }
    // A backup may hold only one of the two apps, so one database that opened is enough to forget
    // what was noted as missing for the other.
    if (found)
        result.missing.clear();
    return result;
}

bool WhatsappReader::read(BackupReader &reader, BackupContents &contents)
{
    // Reading fills and later updates the values by position, so these headings must keep their
    // order.
    auto set = std::make_unique<PRData>(PRData::Chats, QStringList{QStringLiteral("Chat"), QStringLiteral("Name"),
                                                                   QStringLiteral("Phone"), QStringLiteral("Last message"),
                                                                   QStringLiteral("Messages"), QStringLiteral("Picture")});
    for (const char *domain : kDomains) {
        const IosBackup::File file = reader.backup().file(QLatin1String(domain), kFile);
        std::unique_ptr<BackupDatabase> database = reader.openDatabase(
            file, kKind, {QStringLiteral("ZWACHATSESSION"), QStringLiteral("ZWAMESSAGE")}, contents);
        if (!database)
            continue;
        // False comes only from a stop. The set is then destroyed on return, and no chats reach
        // the contents, not even those of a folder already finished.
        if (!Reading(reader, contents, QLatin1String(domain), *set).run(*database))
            return false;
    }
    // release() hands the set over to the contents; an empty one is not inserted and is freed here
    // instead.
    if (set->count(PRData::AllRecords) > 0)
        contents.recordSets.insert(kKind, set.release());
    return true;
}
