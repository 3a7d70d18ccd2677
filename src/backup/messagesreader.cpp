/*
 * Turns the phone's message database, sms.db, into conversations with their messages, or only
 * counts them. MessagesReader::read opens the database and gives it to a Reading, which loads
 * handles and conversations, then reactions and attachments, into lookup tables and finally walks
 * the message table once, completing messages from those tables. That order matters: conversations
 * need the handles' addresses, and a message can only join a conversation already loaded.
 * Reactions become lines of the message they answer. Faults in single rows are counted and
 * reported together at the end, while a false result means the read was stopped through progress.
 */
#include "messagesreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"
#include "messagebody.h"
#include "propertylist.h"

#include "host/msgsession.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <memory>

namespace {

// Reactions by their stored type; the removal of one is its type plus 1000.
struct ReactionRow {
    int type;
    const char *shown;      // empty: the reaction's own emoji column
};

// These rows cover the types below 3000 that isReactionType lets through, so reactionText finds a
// row for whatever readReactions keeps. A type added here must also be added there and to the SQL
// in tally.
const ReactionRow kReactions[] = {
    {2000, "\u2665"},
    {2001, "\U0001F44D"},
    {2002, "\U0001F44E"},
    {2003, "\U0001F602"},
    {2004, "\u203C"},
    {2005, "?"},
    {2006, ""},
    {2007, "a sticker"},
    {1000, "a sticker"},
};

// Notices the conversation shows for its events: item type, action type, text ("%1" the
// sender, "%2" the other person or the new title).
struct NoticeRow {
    int itemType;
    int actionType;         // -1: any
    const char *text;
};

// addMessage takes the first row that fits. Item types 4 and 5 have no row because it handles them
// before looking here. An event without a row, such as item type 3 with action 3, keeps the text
// it already had.
const NoticeRow kNotices[] = {
    {1, 0, "%1 added %2 to the conversation."},
    {1, 1, "%1 removed %2 from the conversation."},
    {2, -1, "%1 named the conversation \u201C%2\u201D."},
    {3, 0, "%1 left the conversation."},
    {3, 1, "%1 changed the group photo."},
    {3, 2, "%1 removed the group photo."},
    {3, 4, "%1 changed the conversation background."},
    {3, 6, "%1 removed the conversation background."},
    {6, -1, "FaceTime call"},
};

// Attachment types by the phone's type identifier, where the row has no MIME type.
struct TypeRow {
    const char *uti;
    const char *mime;
};

// An identifier without a row ends as application/octet-stream, which also means no preview, since
// addAttachments only probes types that begin with image/.
const TypeRow kTypes[] = {
    {"public.jpeg", "image/jpeg"},
    {"public.png", "image/png"},
    {"public.heic", "image/heic"},
    {"public.heif", "image/heif"},
    {"com.compuserve.gif", "image/gif"},
    {"public.tiff", "image/tiff"},
    {"org.webmproject.webp", "image/webp"},
    {"com.apple.quicktime-movie", "video/quicktime"},
    {"public.mpeg-4", "video/mp4"},
    {"com.apple.coreaudio-format", "audio/x-caf"},
    {"org.3gpp.adaptive-multi-rate-audio", "audio/amr"},
    {"public.mp3", "audio/mpeg"},
    {"public.vcard", "text/vcard"},
    {"com.adobe.pdf", "application/pdf"},
    {"public.plain-text", "text/plain"},
};

const QString kKind = QStringLiteral("messages");
const QString kDomain = QStringLiteral("HomeDomain");
// Attachment files are looked up here, not in the domain that holds the database.
const QString kMediaDomain = QStringLiteral("MediaDomain");
const QString kFile = QStringLiteral("Library/SMS/sms.db");
// U+FFFC, the object replacement character, marks where an attachment stands in a message's text.
// addAttachments pairs these marks with the attachment rows in order.
const QChar kPlaceholder(0xFFFC);

// Where attachment files of the phone lie, as the rows spell it, before the backup's path.
const char *const kPhonePrefixes[] = {"~/", "/var/mobile/", "/private/var/mobile/"};

// Gives the real column or NULL, so one SELECT serves databases that lack it and the result
// positions stay fixed. The prefix is the table's first letter, so a query using this must alias
// its table that way: message as m, chat as c, attachment as a.
QString column(const BackupDatabase &database, const QString &table, const char *name)
{
    const QString found = database.pickColumn(table, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : table.left(1) + QLatin1Char('.') + found;
}

struct AttachmentRow {
    QString filename;
    QString mimeType;
    QString uti;
    QString transferName;
};

struct Reaction {
    int type = 0;
    QString emoji;
};

// What went wrong, counted so that a large database gives one line per kind of trouble.
struct Trouble {
    int badBodies = 0;
    int badDates = 0;
    int badEdits = 0;
    // Counts links to unknown chats as well as messages without any link.
    int orphans = 0;
    int missing = 0;
    // Rows for which mediaPath gave no path; no copy is tried for them.
    int climbing = 0;
    int refused = 0;
    QStringList refusedNames;
};

// Takes the full 64-bit value, so an odd stored number is turned away before readReactions narrows
// it to int.
bool isReactionType(qint64 type)
{
    return type == 1000 || (type >= 2000 && type <= 2007) || (type >= 3000 && type <= 3007);
}

// The target of a reaction: "p:N/GUID" or "bp:GUID" names the message GUID.
QString reactionTarget(const QString &associated)
{
    // "p:0/ABC" gives "ABC". Without a slash there is no GUID to use, and the empty result makes
    // readReactions skip the row.
    if (associated.startsWith(QLatin1String("p:"))) {
        const int slash = associated.indexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : associated.mid(slash + 1);
    }
    if (associated.startsWith(QLatin1String("bp:")))
        return associated.mid(3);
    // A value with neither prefix is taken as the GUID itself.
    return associated;
}

QString reactionText(const Reaction &reaction)
{
    const int type = reaction.type;
    for (const ReactionRow &row : kReactions) {
        // An empty shown text, as 2006 has, defers to the emoji stored with the row, and to a
        // general wording when that is empty too.
        if (row.type == type)
            return *row.shown ? QString::fromUtf8(row.shown)
                              : (reaction.emoji.isEmpty() ? QStringLiteral("a reaction") : reaction.emoji);
    }
    return QString();
}

// The current text of an edited message: the last version of each part, in part order.
// Invalid when the summary holds no versions (the message was unsent).
QString editedText(const QByteArray &summary, bool *unsent, bool *damaged)
{
    *unsent = false;
    *damaged = false;
    // No summary counts as neither damaged nor unsent: both flags stay false and addMessage keeps
    // the text it has.
    if (summary.isEmpty())
        return QString();
    QString problem;
    const QVariantMap map = PropertyList::parse(summary, &problem).toMap();
    if (!problem.isEmpty()) {
        *damaged = true;
        return QString();
    }
    const QVariant versions = map.value(QStringLiteral("ec"));
    if (!versions.isValid()) {
        *unsent = true;
        return QString();
    }
    QVariantList parts;
    if (versions.userType() == QMetaType::QVariantMap) {
        const QVariantMap byPart = versions.toMap();
        // The keys are part numbers held as text, and a QVariantMap sorts them as text, which puts
        // "10" before "2". Keying them by number puts 2 before 10 again, so the parts join in the
        // right order.
        QMap<qint64, QVariant> ordered;
        for (auto it = byPart.constBegin(); it != byPart.constEnd(); ++it)
            ordered.insert(it.key().toLongLong(), it.value());
        for (const QVariant &part : ordered)
            parts.append(part);
    } else {
        // Anything but a map is taken as the version list of a single part. The explicit QVariant
        // keeps that list one element; appending the bare list would make each version a part and
        // join old texts with the current one.
        parts.append(QVariant(versions.toList()));
    }
    QString text;
    for (const QVariant &part : qAsConst(parts)) {
        const QVariantList list = part.toList();
        // A part that does not convert to a list serves as its own only version, so both shapes
        // lead to a map whose "t" holds the archive bytes.
        const QVariant last = list.isEmpty() ? part : list.last();
        MessageBody::Status status = MessageBody::Empty;
        text += MessageBody::decode(last.toMap().value(QStringLiteral("t")).toByteArray(), &status);
        *damaged = *damaged || status == MessageBody::Damaged;
    }
    return text;
}

QString mimeFor(const AttachmentRow &row)
{
    if (!row.mimeType.isEmpty())
        return row.mimeType;
    for (const TypeRow &type : kTypes) {
        if (row.uti == QLatin1String(type.uti))
            return QLatin1String(type.mime);
    }
    return QStringLiteral("application/octet-stream");
}

// The attachment's place in the media domain; empty when the row's path would leave it.
QString mediaPath(const QString &filename)
{
    QString path = filename;
    for (const char *prefix : kPhonePrefixes) {
        // None of the prefixes begins another, so their order is free and at most one is cut:
        // "~/Library/SMS/x.jpg" becomes "Library/SMS/x.jpg". A path with none of them goes on
        // unchanged for pathInDomain to judge.
        if (path.startsWith(QLatin1String(prefix))) {
            path = path.mid(int(qstrlen(prefix)));
            break;
        }
    }
    return BackupReader::pathInDomain(path);
}

// Serves one read of one database: the tables that run fills are not reset, so run is meant to be
// called once. The reader, the contents and the database are held by reference and must outlive
// it.
class Reading
{
public:
    Reading(BackupReader &reader, BackupContents &contents, const BackupDatabase &database)
        : m_reader(reader), m_contents(contents), m_db(database)
    {
    }

    // False only when progress asked to stop, and then the contents receive no sessions. Missing
    // columns still give true.
    bool run();

private:
    bool readHandles();
    bool readChats();
    // One conversation per handle, its messages those naming the handle.
    bool readHandleSessions();
    void readReactions();
    void readAttachments();
    bool readMessages();
    void addMessage(const BackupQuery &query, MsgSession &session, QVector<qint64> &keys);
    QString handleName(qint64 id);
    QString senderName(const MsgItem &item);
    void addAttachments(MsgItem &item, const QVector<AttachmentRow> &rows);
    void report();

    BackupReader &m_reader;
    BackupContents &m_contents;
    const BackupDatabase &m_db;
    QHash<qint64, QString> m_addresses;
    // Filled by handleName on first use, empty names included, so the matcher is asked once per
    // handle.
    QHash<qint64, QString> m_names;
    // Points at the sessions in m_order, so it holds wanted conversations only. The key is the
    // chat's ROWID, or the handle's when m_byHandle is set.
    QHash<qint64, MsgSession *> m_sessions;
    // Also holds the conversations the options leave out, which lets readMessages tell a filtered
    // link from one to a chat that does not exist.
    QSet<qint64> m_chatIds;
    bool m_byHandle = false;
    // Owns the sessions until run appends them to the contents or deletes them.
    QList<MsgSession *> m_order;
    // Keyed by the GUID of the message answered, then by person: the handle's ROWID, or -1 for the
    // phone's owner. It holds the final state, not the history.
    QHash<QString, QMap<qint64, Reaction>> m_reactions;
    // Keyed by message ROWID, with the rows in attachment ROWID order.
    QHash<qint64, QVector<AttachmentRow>> m_attachments;
    QImageReader m_pictureProbe;
    Trouble m_trouble;
};

bool Reading::run()
{
    // Forensic extracts and stripped copies may keep the messages and handles without the chats.
    m_byHandle = !m_db.hasTable(QStringLiteral("chat")) || !m_db.hasTable(QStringLiteral("chat_message_join"));
    // Handles come first because both session readers look up addresses and names. A failure at
    // this point leaves no sessions behind, so there is nothing to free, and the read ends as
    // finished rather than cancelled.
    if (!readHandles() || !(m_byHandle ? readHandleSessions() : readChats()))
        return true;
    readReactions();
    readAttachments();
    const bool complete = readMessages();
    // Runs before the check for a stop, so faults met up to then are reported in either case.
    report();
    if (!complete) {
        qDeleteAll(m_order);
        return false;
    }
    // A full read keeps chats that have no messages. Under a date limit an empty chat may just
    // have nothing in the range, so it is dropped.
    const bool filtered = !m_reader.options().since.isNull() || !m_reader.options().until.isNull();
    for (MsgSession *session : qAsConst(m_order)) {
        // A handle no message names is no conversation.
        if ((filtered || m_byHandle) && session->messages.isEmpty())
            delete session;
        else
            m_contents.sessions.append(session);
    }
    return true;
}

bool Reading::readHandles()
{
    if (!m_reader.requireColumns(m_db, QStringLiteral("handle"), {QStringLiteral("ROWID"), QStringLiteral("id")},
                                 kKind, m_contents))
        return false;
    BackupQuery query(m_db, QStringLiteral("SELECT ROWID, id FROM handle"));
    while (query.next())
        m_addresses.insert(query.integer(0), BackupReader::withoutNul(query.text(1).trimmed()));
    return true;
}

QString Reading::handleName(qint64 id)
{
    const auto found = m_names.constFind(id);
    if (found != m_names.constEnd())
        return found.value();
    const QString name = m_reader.matcher().nameFor(m_addresses.value(id));
    m_names.insert(id, name);
    return name;
}

bool Reading::readChats()
{
    if (!m_reader.requireColumns(m_db, QStringLiteral("chat"), {QStringLiteral("ROWID")}, kKind, m_contents))
        return false;
    // Gathered up front so that the chats below need no query each. The join table is optional:
    // without it chats start with no handles, and addMessage adds the senders it meets.
    QHash<qint64, QVector<qint64>> members;
    if (m_db.hasTable(QStringLiteral("chat_handle_join"))) {
        BackupQuery join(m_db, QStringLiteral("SELECT chat_id, handle_id FROM chat_handle_join ORDER BY chat_id, handle_id"));
        while (join.next())
            members[join.integer(0)].append(join.integer(1));
    }
    BackupQuery query(m_db, QStringLiteral("SELECT c.ROWID, %1, %2 FROM chat c ORDER BY c.ROWID")
                                .arg(column(m_db, QStringLiteral("chat"), "display_name"),
                                     column(m_db, QStringLiteral("chat"), "chat_identifier")));
    while (query.next()) {
        const qint64 id = query.integer(0);
        m_chatIds.insert(id);
        auto session = std::make_unique<MsgSession>();
        session->name = BackupReader::withoutNul(query.text(1).trimmed());
        // The filter is given the title, the chat identifier and the members' addresses and names,
        // so it can only be asked once the members are known.
        QStringList names{session->name, query.text(2)};
        for (qint64 handleId : members.value(id)) {
            // A handle joined twice is taken once, since a second insert would replace the first
            // pointer. An id missing from the handle table has no address to show.
            if (session->handles.contains(handleId) || !m_addresses.contains(handleId))
                continue;
            auto *handle = new MsgHandle;
            handle->id = handleId;
            handle->address = m_addresses.value(handleId);
            handle->displayName = handleName(handleId);
            session->handles.insert(handleId, handle);
            names << handle->address << handle->displayName;
        }
        if (!m_reader.isConversationWanted(names))
            continue;
        // The pointer is stored before release gives the session to m_order; afterwards get would
        // return null.
        m_sessions.insert(id, session.get());
        m_order.append(session.release());
    }
    return true;
}

bool Reading::readHandleSessions()
{
    m_reader.warn(m_contents, kKind, QStringLiteral("sms.db has no chat tables; its messages are read as one conversation "
                                                    "per handle"));
    BackupQuery query(m_db, QStringLiteral("SELECT ROWID FROM handle ORDER BY ROWID"));
    while (query.next()) {
        const qint64 id = query.integer(0);
        if (m_chatIds.contains(id))
            continue;
        // Handle ids take the place of chat ids here, so the lookups in readMessages work the same
        // way in both modes.
        m_chatIds.insert(id);
        auto session = std::make_unique<MsgSession>();
        auto *handle = new MsgHandle;
        handle->id = id;
        handle->address = m_addresses.value(id);
        handle->displayName = handleName(id);
        session->handles.insert(id, handle);
        if (!m_reader.isConversationWanted({handle->address, handle->displayName}))
            continue;
        m_sessions.insert(id, session.get());
        m_order.append(session.release());
    }
    return true;
}

void Reading::readReactions()
{
    const QString type = m_db.pickColumn(QStringLiteral("message"), {QStringLiteral("associated_message_type")});
    const QString target = m_db.pickColumn(QStringLiteral("message"), {QStringLiteral("associated_message_guid")});
    if (type.isEmpty() || target.isEmpty())
        return;
    // The range is a coarse filter that keeps ordinary messages out of the loop; isReactionType
    // then turns away values such as 2500. Date order lets the latest state win, with ROWID
    // settling equal dates.
    BackupQuery query(m_db, QStringLiteral("SELECT m.associated_message_guid, m.associated_message_type, %1, "
                                           "m.handle_id, m.is_from_me FROM message m "
                                           "WHERE m.associated_message_type >= 1000 AND m.associated_message_type < 4000 "
                                           "ORDER BY m.date, m.ROWID")
                                .arg(column(m_db, QStringLiteral("message"), "associated_message_emoji")));
    while (query.next()) {
        const qint64 stored = query.integer(1);
        if (!isReactionType(stored))
            continue;
        const QString guid = reactionTarget(query.text(0));
        if (guid.isEmpty())
            continue;
        // One state per person: a later reaction replaces an earlier one, a removal ends it.
        const qint64 person = query.integer(4) != 0 ? -1 : query.integer(3);
        QMap<qint64, Reaction> &states = m_reactions[guid];
        // A removal clears the person's state whatever type it names. From one handle, 2001 then
        // 2000 leaves the 2000; a 3000 after them leaves nothing.
        if (stored >= 3000) {
            states.remove(person);
        } else {
            Reaction reaction;
            reaction.type = int(stored);
            reaction.emoji = BackupReader::withoutNul(query.text(2));
            states.insert(person, reaction);
        }
    }
}

void Reading::readAttachments()
{
    if (!m_db.hasTable(QStringLiteral("message_attachment_join")) || !m_db.hasTable(QStringLiteral("attachment")))
        return;
    const QString table = QStringLiteral("attachment");
    // The inner join leaves out links whose attachment row no longer exists.
    BackupQuery query(m_db, QStringLiteral("SELECT j.message_id, %1, %2, %3, %4 FROM message_attachment_join j "
                                           "JOIN attachment a ON a.ROWID = j.attachment_id ORDER BY j.message_id, a.ROWID")
                                .arg(column(m_db, table, "filename"), column(m_db, table, "mime_type"),
                                     column(m_db, table, "uti"), column(m_db, table, "transfer_name")));
    while (query.next()) {
        AttachmentRow row;
        row.filename = query.text(1);
        row.mimeType = query.text(2).trimmed();
        row.uti = query.text(3).trimmed();
        row.transferName = query.text(4);
        m_attachments[query.integer(0)].append(row);
    }
}

QString Reading::senderName(const MsgItem &item)
{
    // Tested before the handle, because the owner's reactions arrive here with -1 in place of a
    // real handle id.
    if (item.isFromMe)
        return QStringLiteral("You");
    const QString name = handleName(item.handleId);
    if (!name.isEmpty())
        return name;
    const QString address = m_addresses.value(item.handleId);
    // The last resort keeps a subject in notices when the handle is 0 or unknown.
    return address.isEmpty() ? QStringLiteral("Someone") : address;
}

void Reading::addAttachments(MsgItem &item, const QVector<AttachmentRow> &rows)
{
    int placeholder = 0;
    for (const AttachmentRow &row : rows) {
        const QString fileName = BackupReader::withoutNul(QFileInfo(row.filename).fileName());
        const QString name = row.transferName.isEmpty() ? fileName : BackupReader::withoutNul(QFileInfo(row.transferName).fileName());
        const QString path = mediaPath(row.filename);
        QString problem;
        QString copy;
        if (path.isEmpty())
            ++m_trouble.climbing;
        else
            copy = m_reader.copyToMedia(m_reader.backup().file(kMediaDomain, path), name, &problem);
        // The placeholder of this attachment: the next one left in the text.
        placeholder = item.text.indexOf(kPlaceholder, placeholder);
        // The conversation gets a note whatever the cause; only the counter differs.
        if (copy.isEmpty()) {
            if (path.isEmpty()) {
                // Counted above.
            } else if (problem == QLatin1String("is not in the backup")) {
                // Rests on the exact wording that copyToMedia reports. If that text changes, these
                // attachments are counted as refused instead.
                ++m_trouble.missing;
            } else {
                ++m_trouble.refused;
                // Five examples keep the warning short, while the count above covers them all.
                if (m_trouble.refusedNames.size() < 5)
                    m_trouble.refusedNames.append(QStringLiteral("%1 %2").arg(name, problem));
            }
            const QString note = QStringLiteral("[Attachment not in the backup: %1]")
                                     .arg(name.isEmpty() ? QStringLiteral("unnamed") : name);
            if (placeholder >= 0) {
                // The note is longer than the one character it replaces, so the position moves
                // past it. For "x.jpg" the note has 37 characters: with the placeholder at 1, the
                // next search starts at 38.
                item.text.replace(placeholder, 1, note);
                placeholder += note.size();
            } else {
                item.text += (item.text.isEmpty() ? QString() : QStringLiteral("\n")) + note;
            }
            continue;
        }
        // A copied attachment leaves its placeholder in the text. The search must step over it, or
        // the next attachment would find the same one.
        if (placeholder >= 0)
            ++placeholder;
        auto *attachment = new MsgAttachment;
        attachment->mimeType = mimeFor(row);
        attachment->localPath = copy;
        if (attachment->mimeType.startsWith(QLatin1String("image/"))) {
            // A picture Qt cannot read, for instance in a format without a plugin, is still
            // attached but gets no preview path.
            m_pictureProbe.setFileName(copy);
            if (m_pictureProbe.canRead())
                attachment->previewPath = copy;
        }
        item.attachments.append(attachment);
    }
}

bool Reading::readMessages()
{
    const QString table = QStringLiteral("message");
    // Missing columns end the reading of messages, not the whole read: true lets run go on with
    // the conversations it has.
    if (!m_reader.requireColumns(m_db, table, {QStringLiteral("ROWID"), QStringLiteral("text"),
                                               QStringLiteral("handle_id"), QStringLiteral("date"),
                                               QStringLiteral("is_from_me")},
                                 kKind, m_contents)
        || (!m_byHandle && !m_reader.requireColumns(m_db, QStringLiteral("chat_message_join"),
                                                    {QStringLiteral("chat_id"), QStringLiteral("message_id")}, kKind,
                                                    m_contents)))
        return true;
    // The chats of each message, by message, walked beside the messages read in row order: the
    // table is then read from start to end instead of a page at a time per message. Without chat
    // tables a message's conversation is its handle's; one without a handle has none.
    QVector<QPair<qint64, qint64>> links;
    {
        BackupQuery join(m_db, m_byHandle ? QStringLiteral("SELECT ROWID, handle_id FROM message WHERE handle_id != 0")
                                          : QStringLiteral("SELECT message_id, chat_id FROM chat_message_join"));
        while (join.next())
            links.append(qMakePair(join.integer(0), join.integer(1)));
        // The forward-only walk below depends on this order, by message and then by chat; the
        // queries above ask for none.
        std::sort(links.begin(), links.end());
    }
    BackupQuery count(m_db, QStringLiteral("SELECT count(*) FROM message"));
    const qint64 total = count.next() ? count.integer(0) : 0;
    if (m_reader.progress(0, total))
        return false;
    // addMessage reads these by position, so a column inserted here shifts its indexes: 2 is guid,
    // 5 service, 10 attributedBody, 11 item_type, 16 associated_message_type and 18
    // message_summary_info. The first arg call fills %1 to %9 and the second the remaining %10 to
    // %13.
    BackupQuery query(m_db, QStringLiteral(
        "SELECT 0, m.ROWID, %1, m.text, m.handle_id, %2, m.date, m.is_from_me, %3, %4, %5, %6, %7, "
        "%8, %9, %10, %11, %12, %13 FROM message m ORDER BY m.ROWID")
        .arg(column(m_db, table, "guid"), column(m_db, table, "service"), column(m_db, table, "is_delivered"),
             column(m_db, table, "error"), column(m_db, table, "attributedBody"), column(m_db, table, "item_type"),
             column(m_db, table, "other_handle"), column(m_db, table, "group_title"),
             column(m_db, table, "group_action_type"))
        .arg(column(m_db, table, "share_status"), column(m_db, table, "associated_message_type"),
             column(m_db, table, "date_edited"), column(m_db, table, "message_summary_info")));
    qint64 done = 0;
    int link = 0;
    QHash<MsgSession *, QVector<qint64>> order;
    while (query.next()) {
        if (m_reader.progress(++done, total))
            return false;
        const qint64 rowId = query.integer(1);
        // Messages and links both rise by ROWID, so link only moves forward. With links (3,1),
        // (5,1) and (5,2), row 4 passes the first and finds nothing, and row 5 goes into chats 1
        // and 2.
        while (link < links.size() && links.at(link).first < rowId)
            ++link;
        // Reactions are already in m_reactions. Leaving here also keeps them out of the orphan
        // count below.
        if (isReactionType(query.integer(16))) {
            while (link < links.size() && links.at(link).first == rowId)
                ++link;
            continue;
        }
        bool placed = false;
        for (; link < links.size() && links.at(link).first == rowId; ++link) {
            MsgSession *session = m_sessions.value(links.at(link).second);
            if (session) {
                addMessage(query, *session, order[session]);
                placed = true;
            } else if (m_reader.options().conversations.isEmpty() && !m_chatIds.contains(links.at(link).second)) {
                // Adds one per link, so a message pointing at two unknown chats adds two. Setting
                // placed keeps the check after the loop from adding another.
                ++m_trouble.orphans;
                placed = true;
            } else {
                // A chat left out by the conversation option is not a fault.
                placed = true;
            }
        }
        // Reached by a row without any link, such as one with handle_id 0 in the per-handle mode.
        if (!placed && m_reader.options().conversations.isEmpty())
            ++m_trouble.orphans;
    }
    // A query that broke off keeps the messages gathered so far and is not treated as a cancelled
    // read.
    if (query.failed())
        m_reader.warn(m_contents, kKind, QStringLiteral("sms.db stopped reading: %1").arg(query.errorString()));
    // Rows come in the order they were stored; a conversation shows them by date.
    for (auto it = order.begin(); it != order.end(); ++it) {
        const QVector<qint64> &keys = it.value();
        if (std::is_sorted(keys.cbegin(), keys.cend()))
            continue;
        // The keys run parallel to the session's messages, because addMessage appends to both or
        // to neither. Sorting positions keeps the two aligned: keys 30, 10, 20 give positions 1,
        // 2, 0. The stable sort leaves messages of equal time in row order.
        QVector<int> positions(keys.size());
        std::iota(positions.begin(), positions.end(), 0);
        std::stable_sort(positions.begin(), positions.end(), [&keys](int a, int b) { return keys.at(a) < keys.at(b); });
        QList<MsgItem *> sorted;
        sorted.reserve(positions.size());
        for (int position : qAsConst(positions))
            sorted.append(it.key()->messages.at(position));
        it.key()->messages = sorted;
    }
    // A stop asked for at this last call still makes the read a cancelled one.
    return !m_reader.progress(total, total);
}

void Reading::addMessage(const BackupQuery &query, MsgSession &session, QVector<qint64> &keys)
{
    const double stored = query.real(6);
    const QDateTime utc = BackupDates::fromAppleSecondsOrNanoseconds(stored);
    // A stored zero is taken as no date rather than a bad one, so it is not counted.
    if (!utc.isValid() && stored != 0)
        ++m_trouble.badDates;
    // Must come before the item is made, so that a message out of range adds neither an item nor a
    // key.
    if (!m_reader.inDateRange(utc))
        return;
    auto *item = new MsgItem;
    session.messages.append(item);
    // The key keeps the milliseconds that item->date drops, so messages within one second stay in
    // order. A message without a usable date gets the lowest key and sorts to the front.
    keys.append(utc.isValid() ? utc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    // Held at this machine's offset for that instant, so every writer prints the local time the
    // index, the filters and the chats show; the shift to 2001 keeps the offset.
    const QDateTime instant = utc.isValid() ? utc
        : stored == 0 ? QDateTime::fromSecsSinceEpoch(BackupDates::kUnixTo2001, Qt::UTC) : QDateTime();
    // The date counts from 2001 but is held as if from 1970: an instant 60 seconds past
    // kUnixTo2001 is kept as 60. The offset comes from the real instant, because summer time may
    // differ at the shifted one.
    if (instant.isValid())
        item->date = QDateTime::fromSecsSinceEpoch(instant.toSecsSinceEpoch() - BackupDates::kUnixTo2001, Qt::OffsetFromUTC,
                                                   BackupDates::toLocalOffset(instant).offsetFromUtc());
    item->handleId = query.integer(4);
    item->isFromMe = query.integer(7) != 0 ? 1 : 0;
    item->service = query.text(5) == QLatin1String("iMessage") ? 1 : 0;
    item->delivered = query.integer(8) != 0 ? 1 : 0;
    item->error = query.integer(9) != 0 ? 1 : 0;
    if (item->handleId != 0 && !session.handles.contains(item->handleId)
        && m_addresses.contains(item->handleId)) {
        // Someone who wrote and then left: the join no longer names them.
        auto *handle = new MsgHandle;
        handle->id = item->handleId;
        handle->address = m_addresses.value(item->handleId);
        handle->displayName = handleName(item->handleId);
        session.handles.insert(item->handleId, handle);
    }

    item->text = BackupReader::withoutNul(query.text(3));
    // The archive is decoded only when the text column gives nothing. A message with no archive
    // either has the status Empty, which is not counted as a fault.
    if (item->text.isEmpty()) {
        MessageBody::Status status = MessageBody::Empty;
        item->text = BackupReader::withoutNul(MessageBody::decode(query.blob(10), &status));
        if (status == MessageBody::Damaged)
            ++m_trouble.badBodies;
    }
    // A set date_edited covers edits and unsent messages alike, and editedText tells them apart.
    // An edited text replaces the one read above; an empty result leaves that one standing.
    if (query.integer(17) != 0) {
        bool unsent = false;
        bool damaged = false;
        const QString edited = BackupReader::withoutNul(editedText(query.blob(18), &unsent, &damaged));
        if (damaged)
            ++m_trouble.badEdits;
        if (!edited.isEmpty())
            item->text = edited;
        else if (unsent && item->text.isEmpty())
            item->text = QStringLiteral("%1 unsent a message.").arg(senderName(*item));
    }

    const int itemType = int(query.integer(11));
    if (itemType == 4) {
        item->kind = MsgItem::LocationSharing;
        item->sharingStopped = query.integer(15) == 1 ? 1 : 0;
        item->sharingFromOther = item->isFromMe ? 0 : 1;
    } else if (itemType == 5) {
        item->kind = MsgItem::KeptAudio;
    } else if (itemType != 0) {
        const int action = int(query.integer(14));
        for (const NoticeRow &row : kNotices) {
            if (row.itemType != itemType || (row.actionType >= 0 && row.actionType != action))
                continue;
            // Item type 2 takes the new title for %2 and item type 1 the other person; the
            // remaining notices have no %2.
            QString other = itemType == 2 ? BackupReader::withoutNul(query.text(13)) : QString();
            if (itemType == 1) {
                const qint64 otherId = query.integer(12);
                other = handleName(otherId);
                if (other.isEmpty())
                    other = m_addresses.value(otherId, QStringLiteral("someone"));
            }
            // Both values go in with one arg call, so a "%2" inside a sender's name is not taken
            // for a placeholder. The notice replaces whatever text was set above.
            item->text = QString::fromUtf8(row.text).arg(senderName(*item), other);
            break;
        }
    }

    // Waits until the text is settled, because the placeholders are searched in it, and comes
    // before the reactions so that their lines stand below the notes.
    const auto attachments = m_attachments.constFind(query.integer(1));
    if (attachments != m_attachments.constEnd())
        addAttachments(*item, attachments.value());

    if (!m_reactions.isEmpty()) {
        const auto reactions = m_reactions.constFind(query.text(2));
        if (reactions != m_reactions.constEnd()) {
            for (auto it = reactions->constBegin(); it != reactions->constEnd(); ++it) {
                // A temporary item that carries only what senderName looks at. The map is ordered
                // by key, so the owner's line, at -1, comes first.
                MsgItem by;
                by.isFromMe = it.key() < 0;
                by.handleId = it.key();
                const QString line = QStringLiteral("%1 by %2").arg(reactionText(it.value()), senderName(by));
                item->text += (item->text.isEmpty() ? QString() : QStringLiteral("\n")) + line;
            }
        }
    }
}

void Reading::report()
{
    const auto warn = [this](int count, const QString &text) {
        if (count > 0)
            m_reader.warn(m_contents, kKind, text.arg(count));
    };
    warn(m_trouble.badBodies, QStringLiteral("%1 message bodies could not be decoded and were left empty"));
    warn(m_trouble.badEdits, QStringLiteral("%1 edited messages had a damaged edit history; the stored text was kept"));
    warn(m_trouble.badDates, QStringLiteral("%1 message dates out of range were left empty"));
    warn(m_trouble.orphans, QStringLiteral("%1 messages point at no conversation and were left out"));
    warn(m_trouble.missing, QStringLiteral("%1 attachments are not in the backup (never downloaded or kept in iCloud); "
                                           "each is named in its message"));
    warn(m_trouble.climbing, QStringLiteral("%1 attachment paths lead outside the phone's media and were not followed"));
    // The number goes in first and the names last, so a "%2" in a file name stays as it is.
    if (m_trouble.refused > 0)
        m_reader.warn(m_contents, kKind, QStringLiteral("%1 attachments were not copied: %2")
                                             .arg(m_trouble.refused)
                                             .arg(m_trouble.refusedNames.join(QStringLiteral("; "))));
}

} // namespace

// Gives -1 when the backup has no message database, and 0 when it cannot be opened or counted.
// Reactions are included, so the number can differ from the one tally gives.
qint64 MessagesReader::count(BackupReader &reader)
{
    const IosBackup::File file = reader.backup().file(kDomain, kFile);
    if (!file.exists())
        return -1;
    // Takes whatever openDatabase records and is dropped on return, so counting adds nothing to a
    // real result.
    BackupContents scratch;
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {QStringLiteral("message")}, scratch);
    if (!database)
        return 0;
    BackupQuery query(*database, QStringLiteral("SELECT count(*) FROM message"));
    return query.next() ? query.integer(0) : 0;
}

BackupReader::KindCount MessagesReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    std::unique_ptr<BackupDatabase> database = reader.openForCount(
        reader.backup().file(kDomain, kFile), {QStringLiteral("handle"), QStringLiteral("message")}, result.missing);
    if (!database)
        return result;
    // Reactions are lines of the message they answer, not messages of their own.
    const QString type = QStringLiteral("coalesce(%1, 0)").arg(column(*database, QStringLiteral("message"), "associated_message_type"));
    // Repeats the ranges of isReactionType in SQL; the two must change together or the count
    // drifts from what the read yields.
    const QString reaction = QStringLiteral("(%1 = 1000 OR %1 BETWEEN 2000 AND 2007 OR %1 BETWEEN 3000 AND 3007)").arg(type);
    const bool byHandle = !database->hasTable(QStringLiteral("chat")) || !database->hasTable(QStringLiteral("chat_message_join"));
    // Without chat tables each handle some message names is a conversation, as the read makes it.
    // With them, the links into chats less those of reactions: a lookup of every message from
    // its link would take a second at a million.
    BackupQuery query(*database, byHandle
        ? QStringLiteral("SELECT count(DISTINCT m.handle_id), count(*) FROM message m JOIN handle h ON h.ROWID = m.handle_id "
                         "WHERE m.handle_id != 0 AND NOT %1").arg(reaction)
        : QStringLiteral("SELECT (SELECT count(*) FROM chat), "
                         "(SELECT count(*) FROM chat_message_join j JOIN chat c ON c.ROWID = j.chat_id) - "
                         "(SELECT count(*) FROM chat_message_join j JOIN chat c ON c.ROWID = j.chat_id "
                         "WHERE j.message_id IN (SELECT m.ROWID FROM message m WHERE %1))").arg(reaction));
    // With chat tables, ten links into existing chats of which three belong to reactions give 7
    // items. A message in two chats counts twice, as readMessages adds it to both.
    if (query.next()) {
        result.records = query.integer(0);
        result.items = query.integer(1);
    } else {
        result.items = 0;
    }
    return result;
}

bool MessagesReader::read(BackupReader &reader, BackupContents &contents)
{
    const IosBackup::File file = reader.backup().file(kDomain, kFile);
    // The chat tables are not asked for here, because Reading can do without them by making one
    // conversation per handle.
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(
        file, kKind,
        {QStringLiteral("handle"), QStringLiteral("message")}, contents);
    // A database that did not open is not a cancelled read, so the result is still true.
    if (!database)
        return true;
    return Reading(reader, contents, *database).run();
}
