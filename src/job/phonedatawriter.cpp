/*
 * Turns contacts, groups, avatars, message sessions and record sets into JSON by two routes. The
 * shorter write() streams contacts and groups through IndentedJson, which buffers the text and
 * hands it to the device in pieces. The longer write() puts out a compact document member by
 * member, building contacts and records as QJsonObject but messages directly as text, since they
 * are the bulk of the data. Both routes leave out many empty or default fields, so a reader has to
 * supply those defaults. Hand-written strings that may need escaping go through
 * appendJsonString().
 */
#include "phonedatawriter.h"

#include "host/msgsession.h"
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"

#include <QBuffer>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Whole seconds with no zone or offset, such as 2024-03-05T07:08:09. Milliseconds are dropped, and
// the text does not say which time zone it was taken in.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

// An empty value leaves no key at all, so null and empty strings cannot be told apart in the
// output. The key is read as Latin-1.
void putText(QJsonObject &object, const char *key, const QString &value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

// The C locale keeps the digits and separators the same whatever the user's locale is. An invalid
// date leaves no key.
void putDateTime(QJsonObject &object, const char *key, const QDateTime &value)
{
    if (value.isValid())
        object.insert(QLatin1String(key), QLocale::c().toString(value, kDateTimeFormat));
}

// Starts the object for one entry of a contact's list; the caller adds the fields of its own kind
// to what is returned here.
QJsonObject labelled(const IosContactProperty &property)
{
    QJsonObject object;
    putText(object, "label", property.label);
    putText(object, "customLabel", property.customLabel);
    return object;
}

// An entry whose fields are all empty is still appended as {}, so the array keeps one object per
// property. The key is left out only when there are no properties at all.
void putSimple(QJsonObject &contact, const char *key,
               const QVector<IosContactSimpleProperty *> &properties)
{
    QJsonArray array;
    for (const IosContactSimpleProperty *property : properties) {
        QJsonObject object = labelled(*property);
        putText(object, "value", property->value);
        array.append(object);
    }
    if (!array.isEmpty())
        contact.insert(QLatin1String(key), array);
}

// Qt's indented JSON, byte for byte, made as it goes and handed to a device in pieces: four
// spaces a level, "key": value, ",\n" between members, an empty container as "{\n" and its
// closing line.
class IndentedJson
{
public:
    // Holds a reference to the device, which must be open for writing and outlive this object. The
    // room beyond kPiece lets the last value before a flush overshoot the limit without growing
    // the buffer, as long as it is short.
    explicit IndentedJson(QIODevice &device) : m_device(device) { m_buffer.reserve(kPiece + 4096); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The key of the next member; the value follows.
    void key(QLatin1String name)
    {
        next();
        m_buffer += '"';
        // The name is copied as it stands, so this overload is for keys that need no escaping.
        // Keys that come from data take the QString overload, which escapes them.
        m_buffer.append(name.data(), name.size());
        m_buffer += "\": ";
        m_keyed = true;
    }
    void key(const QString &name)
    {
        next();
        string(name);
        m_buffer += ": ";
        m_keyed = true;
    }
    void text(const QString &value)
    {
        element();
        string(value);
        flushWhenFull();
    }
    void number(double value)
    {
        element();
        // Qt writes a whole number below 2^64 in full digits, the shortest that reads back.
        if (std::floor(value) == value && std::fabs(value) < 18446744073709551616.0) {
            // Up to 2^53 a double holds each whole number exactly and the value fits a qint64, so
            // 3.0 becomes 3. Larger whole numbers are formatted as doubles, because those near
            // 2^64 would overflow a qint64. Fractions such as 1.5, and whole numbers from 2^64 on,
            // take the general format below.
            if (std::fabs(value) <= 9007199254740992.0)
                m_buffer += QByteArray::number(qint64(value));
            else
                m_buffer += QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
        } else {
            m_buffer += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        }
    }
    // Call once, after the outermost container is closed: it ends the text with a newline and
    // pushes out what is still buffered. The result also covers failures of earlier flushes, so it
    // is the one place a caller learns of them.
    bool finish()
    {
        m_buffer += '\n';
        return flush();
    }

private:
    static constexpr int kPiece = 1 << 20;

    // Starts a new member or array element: a comma after the previous one, if there is one, then
    // the indent for the current depth. At the outermost level m_first is empty, so neither is
    // written.
    void next()
    {
        if (!m_first.isEmpty()) {
            if (!m_first.last())
                m_buffer += ",\n";
            m_first.last() = false;
        }
        m_buffer.append(QByteArray(4 * m_first.size(), ' '));
    }
    // A value in an array stands on its own line; after a key it follows on the key's line.
    void element()
    {
        if (m_keyed)
            m_keyed = false;
        else
            next();
    }
    // element() has to run before the new level is pushed, since the comma and indent belong to
    // the parent. For {"a": 1} this writes the bracket and a newline and pushes true; key() then
    // sees true, skips the comma, sets it to false and indents by 4.
    void open(char bracket)
    {
        element();
        m_buffer += bracket;
        m_buffer += '\n';
        m_first.append(true);
    }
    void close(char bracket)
    {
        // The level is taken off before the indent is written, so the bracket lines up with the
        // line that opened it. An empty container already ends in the newline from open(), so no
        // second one is added.
        const bool empty = m_first.takeLast();
        if (!empty)
            m_buffer += '\n';
        m_buffer.append(QByteArray(4 * m_first.size(), ' '));
        m_buffer += bracket;
        flushWhenFull();
    }
    // Called after texts and closing brackets, not after numbers or keys, so the buffer can pass
    // kPiece by a little before it is written.
    void flushWhenFull()
    {
        if (m_buffer.size() >= kPiece)
            flush();
    }
    bool flush()
    {
        // A short write counts as a failure as well as an error. The flag is never reset, and the
        // buffer is cleared even then, so a failing device does not make memory grow.
        if (!m_buffer.isEmpty() && m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }
    void string(const QString &value) { PhoneDataWriter::appendJsonString(m_buffer, value); }

    QIODevice &m_device;
    QByteArray m_buffer;
    // Per open container: whether nothing is in it yet.
    QVector<bool> m_first;
    // Set between a key and its value. It tells element() to stay on the key's line, so each key()
    // must be followed by exactly one value or container.
    bool m_keyed = false;
    bool m_failed = false;
};

// Key and value are skipped together, since a key written alone would leave the output waiting for
// a value.
void streamText(IndentedJson &out, const char *key, const QString &value)
{
    if (value.isEmpty())
        return;
    out.key(QLatin1String(key));
    out.text(value);
}

void streamDateTime(IndentedJson &out, const char *key, const QDateTime &value)
{
    if (value.isValid())
        streamText(out, key, QLocale::c().toString(value, kDateTimeFormat));
}

// The members of each kind in the order Qt's document sorts its keys; label and customLabel
// stand where they sort among the kind's own.
void streamSimple(IndentedJson &out, const char *key,
                  const QVector<IosContactSimpleProperty *> &properties)
{
    // Checked before the key is written, to match putSimple(), which leaves out an empty list.
    if (properties.isEmpty())
        return;
    out.key(QLatin1String(key));
    out.beginArray();
    for (const IosContactSimpleProperty *property : properties) {
        out.beginObject();
        streamText(out, "customLabel", property->customLabel);
        streamText(out, "label", property->label);
        streamText(out, "value", property->value);
        out.endObject();
    }
    out.endArray();
}

// IndentedJson writes members in the order it is called, so the calls here must stay in sorted key
// order: "phones" comes before "photo", and "id" before "ims". contactToJson() writes the same
// fields without that duty, because QJsonObject sorts them itself. A field added to one belongs in
// the other too, at its sorted place here.
void streamContact(IndentedJson &out, const IosContact &contact)
{
    out.beginObject();
    if (!contact.addresses.isEmpty()) {
        out.key(QLatin1String("addresses"));
        out.beginArray();
        for (const IosContactAddress *address : contact.addresses) {
            out.beginObject();
            streamText(out, "city", address->city);
            streamText(out, "country", address->country);
            streamText(out, "countryCode", address->countryCode);
            streamText(out, "customLabel", address->customLabel);
            streamText(out, "label", address->label);
            streamText(out, "postalCode", address->postalCode);
            streamText(out, "state", address->state);
            streamText(out, "street", address->street);
            out.endObject();
        }
        out.endArray();
    }
    streamDateTime(out, "birthday", contact.birthday);
    streamText(out, "company", contact.company);
    if (!contact.dates.isEmpty()) {
        out.key(QLatin1String("dates"));
        out.beginArray();
        for (const IosContactDate *date : contact.dates) {
            out.beginObject();
            streamText(out, "customLabel", date->customLabel);
            streamDateTime(out, "date", date->date);
            streamText(out, "label", date->label);
            out.endObject();
        }
        out.endArray();
    }
    streamText(out, "department", contact.department);
    streamSimple(out, "emails", contact.emails);
    streamText(out, "firstName", contact.firstName);
    streamText(out, "firstNameYomi", contact.firstNameYomi);
    if (!contact.groupIds.isEmpty()) {
        QList<qint64> ids = contact.groupIds.values();
        // Sorted so that the same set of groups gives the same bytes each time, whatever order
        // values() returns.
        std::sort(ids.begin(), ids.end());
        out.key(QLatin1String("groupIds"));
        out.beginArray();
        for (qint64 id : ids)
            out.number(double(id));
        out.endArray();
    }
    // An id of 0 is treated as no id and left out. Ids pass through double, which is exact up to
    // 2^53.
    if (contact.id != 0) {
        out.key(QLatin1String("id"));
        out.number(double(contact.id));
    }
    if (!contact.ims.isEmpty()) {
        out.key(QLatin1String("ims"));
        out.beginArray();
        for (const IosContactIM *im : contact.ims) {
            out.beginObject();
            streamText(out, "customLabel", im->customLabel);
            streamText(out, "label", im->label);
            streamText(out, "service", im->service);
            streamText(out, "userName", im->userName);
            out.endObject();
        }
        out.endArray();
    }
    streamText(out, "jobTitle", contact.jobTitle);
    streamText(out, "lastName", contact.lastName);
    streamText(out, "lastNameYomi", contact.lastNameYomi);
    streamText(out, "middleName", contact.middleName);
    streamText(out, "middleNameYomi", contact.middleNameYomi);
    streamText(out, "nickName", contact.nickName);
    streamText(out, "notes", contact.notes);
    streamSimple(out, "phones", contact.phones);
    // The picture's bytes travel as Base64 text, whose characters are all ASCII, so fromLatin1()
    // converts them without loss.
    if (!contact.photo.isEmpty())
        streamText(out, "photo", QString::fromLatin1(contact.photo.toBase64()));
    streamText(out, "prefix", contact.prefix);
    streamSimple(out, "relatedNames", contact.relatedNames);
    streamText(out, "suffix", contact.suffix);
    streamSimple(out, "urls", contact.urls);
    out.endObject();
}

} // namespace

// Builds the whole contact in memory as one object, for the compact document; the indented route
// uses streamContact() instead. The order of the inserts does not matter, since QJsonObject keeps
// its keys sorted.
QJsonObject PhoneDataWriter::contactToJson(const IosContact &contact)
{
    QJsonObject object;
    if (contact.id != 0)
        object.insert(QStringLiteral("id"), double(contact.id));
    putText(object, "prefix", contact.prefix);
    putText(object, "firstName", contact.firstName);
    putText(object, "firstNameYomi", contact.firstNameYomi);
    putText(object, "middleName", contact.middleName);
    putText(object, "middleNameYomi", contact.middleNameYomi);
    putText(object, "lastName", contact.lastName);
    putText(object, "lastNameYomi", contact.lastNameYomi);
    putText(object, "suffix", contact.suffix);
    putText(object, "nickName", contact.nickName);
    putText(object, "company", contact.company);
    putText(object, "department", contact.department);
    putText(object, "jobTitle", contact.jobTitle);
    putDateTime(object, "birthday", contact.birthday);
    putText(object, "notes", contact.notes);
    if (!contact.photo.isEmpty())
        object.insert(QStringLiteral("photo"), QString::fromLatin1(contact.photo.toBase64()));
    if (!contact.groupIds.isEmpty()) {
        QList<qint64> ids = contact.groupIds.values();
        std::sort(ids.begin(), ids.end());
        QJsonArray array;
        for (qint64 id : ids)
            array.append(double(id));
        object.insert(QStringLiteral("groupIds"), array);
    }
    putSimple(object, "phones", contact.phones);
    putSimple(object, "emails", contact.emails);
    putSimple(object, "urls", contact.urls);
    putSimple(object, "relatedNames", contact.relatedNames);

    QJsonArray addresses;
    for (const IosContactAddress *address : contact.addresses) {
        QJsonObject item = labelled(*address);
        putText(item, "street", address->street);
        putText(item, "city", address->city);
        putText(item, "state", address->state);
        putText(item, "postalCode", address->postalCode);
        putText(item, "country", address->country);
        putText(item, "countryCode", address->countryCode);
        addresses.append(item);
    }
    if (!addresses.isEmpty())
        object.insert(QStringLiteral("addresses"), addresses);

    QJsonArray dates;
    for (const IosContactDate *date : contact.dates) {
        QJsonObject item = labelled(*date);
        putDateTime(item, "date", date->date);
        dates.append(item);
    }
    if (!dates.isEmpty())
        object.insert(QStringLiteral("dates"), dates);

    QJsonArray ims;
    for (const IosContactIM *im : contact.ims) {
        QJsonObject item = labelled(*im);
        putText(item, "service", im->service);
        putText(item, "userName", im->userName);
        ims.append(item);
    }
    if (!ims.isEmpty())
        object.insert(QStringLiteral("ims"), ims);
    return object;
}

// Collects the streamed text in memory by giving the device overload a QBuffer over the returned
// array, so both produce the same bytes.
QByteArray PhoneDataWriter::write(const QMap<QString, qint64> &groups,
                                  const QList<IosContact *> &contacts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, groups, contacts);
    return bytes;
}

// Streams {"contacts": [...], "groups": {...}} in sorted key order. Both members are written even
// when empty, and null contacts are skipped. Only the groups are gathered in a QJsonObject first;
// each contact is written as it is reached, so memory does not grow with the whole text.
bool PhoneDataWriter::write(QIODevice &device, const QMap<QString, qint64> &groups,
                            const QList<IosContact *> &contacts)
{
    IndentedJson out(device);
    out.beginObject();
    out.key(QLatin1String("contacts"));
    out.beginArray();
    for (const IosContact *contact : contacts) {
        if (contact)
            streamContact(out, *contact);
    }
    out.endArray();
    // Qt's document orders keys by code point, not as QMap does; the few groups go through it.
    QJsonObject groupObject;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        groupObject.insert(it.key(), double(it.value()));
    out.key(QLatin1String("groups"));
    out.beginObject();
    for (auto it = groupObject.constBegin(); it != groupObject.constEnd(); ++it) {
        out.key(it.key());
        out.number(it.value().toDouble());
    }
    out.endObject();
    out.endObject();
    return out.finish();
}

// The concrete class, found by dynamic_cast, decides "kind" and the extra fields; a record of none
// of these classes gets no "kind" but still its flags, values and sort values. "values" is
// inserted for each record, so the object is never empty, and write() relies on that when it
// splices in a chat's messages.
QJsonObject PhoneDataWriter::recordToJson(const PRAbstractItem &record)
{
    QJsonObject object;
    if (const auto *calendar = dynamic_cast<const PRCalendarItem *>(&record)) {
        object.insert(QStringLiteral("kind"), QStringLiteral("calendar"));
        object.insert(QStringLiteral("allDay"), calendar->getAllDay());
    } else if (const auto *bookmark = dynamic_cast<const PRSafariBookmarkItem *>(&record)) {
        object.insert(QStringLiteral("kind"), QStringLiteral("bookmark"));
        putText(object, "group", bookmark->bookmarkGroup());
    } else if (dynamic_cast<const PRWhatsappItem *>(&record)) {
        // The messages follow as text, written by chatMessagesText().
        object.insert(QStringLiteral("kind"), QStringLiteral("chat"));
    } else if (const auto *note = dynamic_cast<const PRNoteItem *>(&record)) {
        object.insert(QStringLiteral("kind"), QStringLiteral("note"));
        QJsonArray pieces;
        for (const NotePiece *piece : note->notePieces()) {
            QJsonObject item;
            item.insert(QStringLiteral("kind"), piece->kind);
            // A picture piece's thumbnail is its own file, which the loader reads back.
            putText(item, piece->kind == NotePiece::Image ? "path" : "text", piece->text);
            putText(item, "attachmentName", piece->attachmentName);
            putText(item, "sourcePath", piece->sourcePath);
            // The same path serves as the thumbnail's, and its presence tells that the piece had a
            // thumbnail in memory.
            if (piece->kind == NotePiece::Image && !piece->thumbnail.isNull())
                putText(item, "thumbnail", piece->text);
            pieces.append(item);
        }
        object.insert(QStringLiteral("pieces"), pieces);
    }
    QJsonArray flags;
    // Each flag that is set is listed by its numeric value, so changing those enum values changes
    // the meaning of files already written.
    for (int flag : {PRAbstractItem::Deleted, PRAbstractItem::Marked, PRAbstractItem::Locked,
                     PRAbstractItem::PartlyMarked}) {
        if (record.flag(flag))
            flags.append(flag);
    }
    if (!flags.isEmpty())
        object.insert(QStringLiteral("flags"), flags);
    object.insert(QStringLiteral("values"), QJsonArray::fromStringList(record.values()));
    QJsonObject sortValues;
    // Column numbers become string keys, as JSON requires: an int 7 in column 2 gives "2": 7.
    // Columns with no value or an invalid date are left out.
    for (const int column : record.sortColumns()) {
        const QVariant value = record.sortValue(column);
        const QString key = QString::number(column);
        switch (value.userType()) {
        case QMetaType::UnknownType:
            break;
        case QMetaType::QDateTime:
            if (value.toDateTime().isValid())
                sortValues.insert(key, QLocale::c().toString(value.toDateTime(), kDateTimeFormat));
            break;
        case QMetaType::Bool:
            sortValues.insert(key, value.toBool());
            break;
        case QMetaType::Int:
        // JSON numbers are held as doubles here, so a 64-bit value stays exact only up to 2^53.
        case QMetaType::LongLong:
        case QMetaType::Double:
            sortValues.insert(key, value.toDouble());
            break;
        default:
            sortValues.insert(key, value.toString());
            break;
        }
    }
    if (!sortValues.isEmpty())
        object.insert(QStringLiteral("sortValues"), sortValues);
    return object;
}

// Returns a bare member, "messages": [...], without braces around it; write() places it inside the
// record's object. A field equal to its default is omitted: a checked, sent message from the owner
// with content Hi becomes {"fromMe": true, "content": "Hi"}.
QByteArray PhoneDataWriter::chatMessagesText(const PRWhatsappChat &chat)
{
    QByteArray out = "\"messages\": [";
    const char *comma = "";
    for (const PRWhatsappMsg *message : chat.messages()) {
        out += comma;
        comma = ",\n";
        out += "{";
        const char *field = "";
        // Writes the separator before the key and then sets it to a comma, so whichever field
        // comes first gets none. Names go out unescaped and must be plain literals.
        const auto key = [&](const char *name) {
            out += field;
            out += '"';
            out += name;
            out += "\": ";
            field = ", ";
        };
        // The default differs by field, true for "checked" and "sentDone" and false for the
        // others, so a reader has to use the same defaults for absent keys.
        const auto flag = [&](const char *name, bool value, bool byDefault) {
            if (value != byDefault) {
                key(name);
                out += value ? "true" : "false";
            }
        };
        const auto text = [&](const char *name, const QString &value) {
            if (!value.isEmpty()) {
                key(name);
                appendJsonString(out, value);
            }
        };
        flag("checked", message->isChecked(), true);
        flag("fromMe", message->isFromMe(), false);
        flag("sentDone", message->isSentDone(), true);
        flag("broadcast", message->isBroadcast(), false);
        flag("drawLike", message->isDrawLike(), false);
        flag("readThumbFileData", message->isReadThumbFileData(), false);
        text("content", message->content());
        text("media", message->media());
        text("member", message->member());
        if (message->msgDate().isValid())
            text("date", QLocale::c().toString(message->msgDate(), kDateTimeFormat));
        for (const std::pair<const char *, int> &number : {std::make_pair("type", int(message->type())),
                                                           std::make_pair("likeType", message->getLikeType()),
                                                           std::make_pair("likeCount", message->getLikeCount())}) {
            if (number.second != 0) {
                key(number.first);
                out += QByteArray::number(number.second);
            }
        }
        out += "}";
    }
    return out + "]";
}

// Returns one complete object for the conversation, with "handles" and "messages" present even
// when empty. Messages are parted by a comma and a line break, so the text spans several lines.
QByteArray PhoneDataWriter::sessionLine(const MsgSession &session)
{
    // Written straight as text: a phone's conversations hold millions of messages, and a
    // JSON object per message costs more than the rest of the export.
    QByteArray out;
    // A rough estimate that saves repeated growth while appending; longer text still fits, as the
    // array grows when needed.
    out.reserve(256 + session.messages.size() * 96);
    out += "{";
    const char *separator = "";
    if (!session.name.isEmpty()) {
        out += "\"name\": ";
        appendJsonString(out, session.name);
        // The comma before "handles" is needed only when a name was written.
        separator = ", ";
    }
    out += separator;
    out += "\"handles\": [";
    const char *comma = "";
    for (const MsgHandle *handle : session.handles) {
        out += comma;
        out += "{\"id\": " + QByteArray::number(handle->id);
        if (!handle->address.isEmpty()) {
            out += ", \"address\": ";
            appendJsonString(out, handle->address);
        }
        if (!handle->displayName.isEmpty()) {
            out += ", \"displayName\": ";
            appendJsonString(out, handle->displayName);
        }
        out += "}";
        comma = ", ";
    }
    out += "], \"messages\": [";
    comma = "";
    for (const MsgItem *message : session.messages) {
        out += comma;
        comma = ",\n";
        out += "{";
        const char *field = "";
        // Writes zero as well, so callers test for the default themselves. That lets a date at
        // second 0 of the epoch be written as 0, while a zero handleId is left out.
        const auto number = [&](const char *key, qint64 value) {
            out += field;
            out += '"';
            out += key;
            out += "\": ";
            out += QByteArray::number(value);
            field = ", ";
        };
        const auto text = [&](const char *key, const QString &value) {
            if (value.isEmpty())
                return;
            out += field;
            out += '"';
            out += key;
            out += "\": ";
            appendJsonString(out, value);
            field = ", ";
        };
        if (message->handleId != 0)
            number("handleId", message->handleId);
        // Seconds since the epoch, unlike the formatted local text used for chat messages and
        // contacts, so the moment does not depend on a time zone.
        if (message->date.isValid())
            number("date", message->date.toSecsSinceEpoch());
        text("text", message->text);
        text("fallbackText", message->fallbackText);
        const std::pair<const char *, int> numbers[] = {
            {"service", message->service}, {"isFromMe", message->isFromMe}, {"delivered", message->delivered},
            {"error", message->error}, {"kind", message->kind}, {"sharingStopped", message->sharingStopped},
            {"sharingFromOther", message->sharingFromOther}};
        for (const auto &pair : numbers) {
            if (pair.second != 0)
                number(pair.first, pair.second);
        }
        // Selected is the default, so only its opposite is written.
        if (!message->selected) {
            out += field;
            out += "\"selected\": false";
            field = ", ";
        }
        if (!message->attachments.isEmpty()) {
            out += field;
            out += "\"attachments\": [";
            const char *partComma = "";
            for (const MsgAttachment *attachment : message->attachments) {
                out += partComma;
                partComma = ", ";
                out += "{";
                // The text lambda shares this separator, so it is reset for each attachment's
                // object. It is not restored afterwards: attachments must stay the last field of a
                // message, as a field added after them could miss its comma.
                field = "";
                text("mimeType", attachment->mimeType);
                if (!attachment->data.isEmpty()) {
                    out += field;
                    // Base64 uses no character that JSON escapes, so the data is put between
                    // quotes directly.
                    out += "\"data\": \"" + attachment->data.toBase64() + "\"";
                    field = ", ";
                }
                text("previewPath", attachment->previewPath);
                text("localPath", attachment->localPath);
                out += "}";
            }
            out += "]";
        }
        out += "}";
    }
    out += "]}";
    return out;
}


// Qt's escapes: the short ones, \u00XX for other controls, \uXXXX for a lone surrogate,
// UTF-8 for the rest.
void PhoneDataWriter::appendJsonString(QByteArray &out, const QString &value)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QChar *it = value.constData();
    const QChar *end = it + value.size();
    for (; it != end; ++it) {
        const char16_t unit = it->unicode();
        // Printable ASCII, the common case, is copied as it is; 0x7f also passes here unescaped.
        if (unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\') {
            out += char(unit);
        } else if (unit < 0x80) {
            out += '\\';
            switch (unit) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '\b': out += 'b'; break;
            case '\f': out += 'f'; break;
            case '\n': out += 'n'; break;
            case '\r': out += 'r'; break;
            case '\t': out += 't'; break;
            default:
                out += "u00";
                out += hex[unit >> 4];
                out += hex[unit & 0xf];
            }
        } else if (unit < 0x800) {
            // Two UTF-8 bytes with 5 and 6 bits of the code: U+00E9 becomes c3 a9.
            out += char(0xc0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && it + 1 != end && (it + 1)->isLowSurrogate()) {
            // The increment consumes the low half, so the loop does not meet it again as a lone
            // surrogate. The pair d83d de00 joins to U+1F600 and is written as f0 9f 98 80.
            const uint code = QChar::surrogateToUcs4(unit, (++it)->unicode());
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(unit)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(unit >> shift) & 0xf];
        } else {
            // The rest of the 16-bit range takes three bytes with 4, 6 and 6 bits: U+20AC becomes
            // e2 82 ac.
            out += char(0xe0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3f));
            out += char(0x80 | (unit & 0x3f));
        }
    }
    out += '"';
}

// Writes groups, avatars, contacts, sessions and recordSets in that fixed order, one contact,
// session or record at a time, so only the current one is held as text. The device must already be
// open for writing. Once a write fails, ok stays false and nothing more is converted or written;
// what was written before remains on the device, so a false result means an incomplete document.
bool PhoneDataWriter::write(QIODevice &device, const QMap<QString, qint64> &groups,
                            const QList<IosContact *> &contacts, const QMap<QString, QString> &avatars,
                            const QMap<QString, PRData *> &recordSets, const QList<MsgSession *> &sessions)
{
    const auto line = [](const QJsonObject &object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    const auto quoted = [](const QString &text) {
        // A JSON string alone is not a document: wrapped in an array and unwrapped.
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        // Drops the array's brackets: ["x"] becomes "x".
        return array.mid(1, array.size() - 2);
    };
    QJsonObject groupObject;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        groupObject.insert(it.key(), double(it.value()));
    QJsonObject avatarObject;
    for (auto it = avatars.constBegin(); it != avatars.constEnd(); ++it)
        avatarObject.insert(it.key(), it.value());
    bool ok = device.write("{\n\"groups\": " + line(groupObject) + ",\n\"avatars\": "
                           + line(avatarObject) + ",\n\"contacts\": [") >= 0;
    // Becomes a comma only after an entry is written, so skipped null entries leave no stray
    // comma.
    const char *separator = "\n";
    for (const IosContact *contact : contacts) {
        if (!contact)
            continue;
        ok = ok && device.write(separator) >= 0 && device.write(line(contactToJson(*contact))) >= 0;
        separator = ",\n";
    }
    ok = ok && device.write("\n],\n\"sessions\": [") >= 0;
    separator = "\n";
    for (const MsgSession *session : sessions) {
        if (!session)
            continue;
        ok = ok && device.write(separator) >= 0 && device.write(sessionLine(*session)) >= 0;
        separator = ",\n";
    }
    ok = ok && device.write("\n],\n\"recordSets\": {") >= 0;
    const char *setSeparator = "\n";
    for (auto it = recordSets.constBegin(); it != recordSets.constEnd() && ok; ++it) {
        const PRData *set = it.value();
        if (!set)
            continue;
        QJsonArray columns;
        for (int column = 0; column < set->dataColumn(); ++column)
            columns.append(set->columnName(column));
        // Assigned without testing ok first, because the loop condition has already done so.
        ok = device.write(setSeparator) >= 0
            && device.write(quoted(it.key()) + ": {\"dataType\": " + QByteArray::number(set->dataType())
                            + ", \"columns\": " + QJsonDocument(columns).toJson(QJsonDocument::Compact)
                            + ", \"records\": [") >= 0;
        setSeparator = ",\n";
        separator = "\n";
        const int count = set->count(PRData::AllRecords);
        for (int i = 0; i < count && ok; ++i) {
            const PRAbstractItem *record = set->at(i);
            if (!record)
                continue;
            QByteArray text = line(recordToJson(*record));
            if (const auto *chat = dynamic_cast<const PRWhatsappItem *>(record)) {
                // Takes off the closing brace so the messages can join the same object:
                // {"kind":"chat","values":[]} becomes {"kind":"chat","values":[], "messages": []}.
                // The leading comma is right because recordToJson() never returns an empty object.
                text.chop(1);
                text += ", " + chatMessagesText(*chat->detailContent()) + "}";
            }
            ok = device.write(separator) >= 0 && device.write(text) >= 0;
            separator = ",\n";
        }
        ok = ok && device.write("\n]}") >= 0;
    }
    return ok && device.write("\n}\n}\n") >= 0;
}
