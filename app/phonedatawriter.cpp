/*
 * Turns contacts, record sets and conversations into phone-data JSON. Contacts and records are
 * built as JSON objects, while conversations and chat messages are appended straight to a byte
 * array, where each routine places its own commas and appendJsonString() does the escaping. The
 * long write() streams these pieces to a device one item at a time, and the short one returns
 * groups and contacts as a single indented document. Many members are left out when they hold
 * their default, so a reader has to assume the same defaults.
 */
#include "phonedatawriter.h"

#include "host/msgsession.h"
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"

#include <QIODevice>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

namespace {

// Fractions of a second are dropped. PhoneDataFields::parseDateTime() accepts this form and takes
// it as local time.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

// An empty text leaves the key out, which loses nothing: PhoneDataFields::text() returns an empty
// string for a missing key too.
void putText(QJsonObject &object, const char *key, const QString &value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

void putDateTime(QJsonObject &object, const char *key, const QDateTime &value)
{
    // An invalid date leaves the key out. The C locale keeps the digits and separators the same
    // whatever the user's locale is.
    if (value.isValid())
        object.insert(QLatin1String(key), QLocale::c().toString(value, kDateTimeFormat));
}

// Starts the object for one contact property with its two labels; the caller adds the members of
// its own kind.
QJsonObject labelled(const IosContactProperty &property)
{
    QJsonObject object;
    putText(object, "label", property.label);
    putText(object, "customLabel", property.customLabel);
    return object;
}

void putSimple(QJsonObject &contact, const char *key,
               const QVector<IosContactSimpleProperty *> &properties)
{
    QJsonArray array;
    for (const IosContactSimpleProperty *property : properties) {
        QJsonObject object = labelled(*property);
        putText(object, "value", property->value);
        // An entry is kept even when its value is empty, so a phone with only a label still
        // appears. The key itself is left out only when there are no entries.
        array.append(object);
    }
    if (!array.isEmpty())
        contact.insert(QLatin1String(key), array);
}

} // namespace

QJsonObject PhoneDataWriter::contactToJson(const IosContact &contact)
{
    QJsonObject object;
    // An id of 0 is left out as not set. JSON numbers are doubles in Qt, hence the cast; integers
    // stay exact up to 2^53, the limit the reader enforces too.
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
    // The photo travels inside the JSON as Base64 text, not as a path to a picture file.
    if (!contact.photo.isEmpty())
        object.insert(QStringLiteral("photo"), QString::fromLatin1(contact.photo.toBase64()));
    if (!contact.groupIds.isEmpty()) {
        // Sorting makes the text independent of the order in which the container yields the ids:
        // 7, 2 and 5 are written as [2,5,7], and the same contact gives the same output each time.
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
        // An invalid date leaves this member out, but the entry stays with its labels.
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

// Builds the whole document in memory before returning it. Both keys are present even when empty,
// and null contacts are skipped.
QByteArray PhoneDataWriter::write(const QMap<QString, qint64> &groups,
                                  const QList<IosContact *> &contacts)
{
    QJsonObject root;
    QJsonObject groupObject;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        groupObject.insert(it.key(), double(it.value()));
    root.insert(QStringLiteral("groups"), groupObject);
    QJsonArray array;
    for (const IosContact *contact : contacts) {
        if (contact)
            array.append(contactToJson(*contact));
    }
    root.insert(QStringLiteral("contacts"), array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The class of the record decides "kind" and the members that go with it; the first cast that
// succeeds wins. A record of another class gets no kind, only the flags, values and sort values
// that the base class offers.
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
            // Both "path" and "thumbnail" then hold the same path. A picture piece without a
            // loaded thumbnail gets "path" alone, so a reader is not sent to load a picture that
            // was not there.
            if (piece->kind == NotePiece::Image && !piece->thumbnail.isNull())
                putText(item, "thumbnail", piece->text);
            pieces.append(item);
        }
        object.insert(QStringLiteral("pieces"), pieces);
    }
    QJsonArray flags;
    // Flags are written as a list of the values that are set, and a record with none of them has
    // no "flags" key.
    for (int flag : {PRAbstractItem::Deleted, PRAbstractItem::Marked, PRAbstractItem::Locked,
                     PRAbstractItem::PartlyMarked}) {
        if (record.flag(flag))
            flags.append(flag);
    }
    if (!flags.isEmpty())
        object.insert(QStringLiteral("flags"), flags);
    // The values are written even when the list is empty. Their position is the column number that
    // the keys of "sortValues" refer to, so the order must not change. write() also relies on this
    // member: it keeps the object from being empty.
    object.insert(QStringLiteral("values"), QJsonArray::fromStringList(record.values()));
    // The object is sparse, keyed by column number as text. A record of three columns where only
    // the last has a sort value, the number 40, gives {"2":40}.
    QJsonObject sortValues;
    for (int column = 0; column < record.values().size(); ++column) {
        const QVariant value = record.sortValue(column);
        const QString key = QString::number(column);
        // An unset variant and an invalid date both leave the column out. Numbers pass through
        // double, so 64-bit integers are exact up to 2^53. Types without a case of their own are
        // written as their text.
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

// Returns a fragment, the key "messages" with its array, and not a complete JSON value. write()
// splices it into the chat record's object.
QByteArray PhoneDataWriter::chatMessagesText(const PRWhatsappChat &chat)
{
    QByteArray out = "\"messages\": [";
    // Empty before the first message and a comma afterwards, so the array gets no leading or
    // trailing comma. The variable "field" does the same for the members of one message.
    const char *comma = "";
    for (const PRWhatsappMsg *message : chat.messages()) {
        out += comma;
        comma = ",\n";
        out += "{";
        const char *field = "";
        // Writes the pending comma, the quoted name and the colon; the caller must append a value
        // straight after. Names go in unescaped, so they have to be plain literals.
        const auto key = [&](const char *name) {
            out += field;
            out += '"';
            out += name;
            out += "\": ";
            field = ", ";
        };
        // Only a flag that differs from its default is written: "checked" defaults to true, so a
        // checked message says nothing and an unchecked one gets "checked": false. A default
        // changed here but not in the reader would flip the flag when the file is read back.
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
        // The elements of the braced list must share one pair type, hence the int() around the
        // type. A value of 0 is left out.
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

QByteArray PhoneDataWriter::sessionLine(const MsgSession &session)
{
    // Written straight as text: a phone's conversations hold millions of messages, and a
    // JSON object per message costs more than the rest of the export.
    QByteArray out;
    // A starting size to save repeated growth: 1000 messages reserve 256 + 96000 = 96256 bytes.
    // Longer text still fits, since the array grows as needed.
    out.reserve(256 + session.messages.size() * 96);
    out += "{";
    // Stays empty for a conversation without a name, so that "handles" can be the first member
    // with no comma before it.
    const char *separator = "";
    if (!session.name.isEmpty()) {
        out += "\"name\": ";
        appendJsonString(out, session.name);
        separator = ", ";
    }
    out += separator;
    out += "\"handles\": [";
    const char *comma = "";
    for (const MsgHandle *handle : session.handles) {
        out += comma;
        // The id is written whatever its value, so it is the first member and the optional ones
        // after it can begin with a comma.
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
        // The two helpers below capture this by reference, and it holds the comma due before the
        // next member. Code that appends a member by hand must write it first and then set it to
        // ", ".
        const char *field = "";
        // Writes zeros as well; leaving out a default is up to the caller. The date depends on
        // this, because 0 seconds is a valid moment.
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
        // Selected is the default and goes unsaid; only a message that is not selected is marked.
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
                // Restarts the comma logic for the attachment's own object, so that text() can
                // serve here too. Afterwards the variable no longer describes the message: an
                // attachment without members leaves it empty. A new message member therefore
                // belongs before this block, or its comma could be missing.
                field = "";
                text("mimeType", attachment->mimeType);
                if (!attachment->data.isEmpty()) {
                    out += field;
                    // The Base64 alphabet has no quote, backslash or control character, so the
                    // data can skip appendJsonString().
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

// Appends the text as a quoted JSON string in UTF-8. Only what JSON demands is escaped: quotes,
// backslashes and control characters below 0x20. Bytes of multi-byte characters are 0x80 or above
// and are copied as they are.
void PhoneDataWriter::appendJsonString(QByteArray &out, const QString &text)
{
    static const char hexDigits[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        // Plain char may be signed. Without the cast a byte such as 0xC3 would be negative, count
        // as less than 0x20 and be escaped as a control character.
        const auto byte = quint8(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Streams the document with one contact, conversation or record after another, so that the whole
// text never has to sit in memory at once. Null entries are skipped. After a failed write nothing
// more is sent and the result is false, but what was sent before stays in the device.
bool PhoneDataWriter::write(QIODevice &device, const QMap<QString, qint64> &groups,
                            const QList<IosContact *> &contacts, const QMap<QString, QString> &avatars,
                            const QMap<QString, PRData *> &recordSets, const QList<MsgSession *> &sessions)
{
    // Compact form has no line breaks, so each object takes one line.
    const auto line = [](const QJsonObject &object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    const auto quoted = [](const QString &text) {
        // A JSON string alone is not a document: wrapped in an array and unwrapped.
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        // The text a becomes ["a"], five characters; taking three from position 1 leaves "a" with
        // its quotes.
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
    const char *separator = "\n";
    for (const IosContact *contact : contacts) {
        if (!contact)
            continue;
        // The chain stops at the first failure, so the remaining contacts are not even converted.
        ok = ok && device.write(separator) >= 0 && device.write(line(contactToJson(*contact))) >= 0;
        // Changed only after an entry has been written, so null entries at the start leave no
        // stray comma.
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
        // The set's name is user data and goes through quoted(). The record array opened here is
        // closed after the loop, together with the set's object.
        ok = device.write(setSeparator) >= 0
            && device.write(quoted(it.key()) + ": {\"dataType\": " + QByteArray::number(set->dataType())
                            + ", \"columns\": " + QJsonDocument(columns).toJson(QJsonDocument::Compact)
                            + ", \"records\": [") >= 0;
        setSeparator = ",\n";
        // Restarted for each set, or the first record of the second set would begin with a comma.
        separator = "\n";
        const int count = set->count(PRData::AllRecords);
        for (int i = 0; i < count && ok; ++i) {
            const PRAbstractItem *record = set->at(i);
            if (!record)
                continue;
            QByteArray text = line(recordToJson(*record));
            if (const auto *chat = dynamic_cast<const PRWhatsappItem *>(record)) {
                // Drops the closing brace, adds the messages and closes the object again:
                // {"kind":"chat","values":[]} becomes {"kind":"chat","values":[], "messages":
                // [...]}. The leading comma is right because recordToJson() always writes
                // "values".
                text.chop(1);
                text += ", " + chatMessagesText(*chat->detailContent()) + "}";
            }
            ok = device.write(separator) >= 0 && device.write(text) >= 0;
            separator = ",\n";
        }
        ok = ok && device.write("\n]}") >= 0;
    }
    // Closes "recordSets" and then the document itself.
    return ok && device.write("\n}\n}\n") >= 0;
}
