#include "phonedataloader.h"

#include "phonedatafields.h"

#include "host/prcalendaritem.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Seconds between 1970-01-01 and 2001-01-01; message dates are stored counting from 2001.
constexpr qint64 kUnixTo2001 = 978307200;

// The line and column of a byte offset, for parse errors a person can find.
QString placeOfOffset(const QByteArray &bytes, int offset)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Deeper than any phone-data file nests (about eight levels): Qt's parser, which words the
// errors, loses values of a repeated key, and so deep its losses cannot even be traced.
constexpr int kMaxCheckedDepth = 64;

// The offset where the text first opens more arrays and objects than kMaxCheckedDepth, outside
// strings; -1 when it never does.
int tooDeepAt(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxCheckedDepth)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return -1;
}

template <class Property>
void readLabel(const PhoneDataFields &fields, Property &property)
{
    property.label = fields.text("label");
    property.customLabel = fields.text("customLabel");
}

void readSimpleProperties(const PhoneDataFields &contact, const char *key,
                          IosContactProperty::ContactPropertyCategory category,
                          QVector<IosContactSimpleProperty *> &vector)
{
    for (const PhoneDataFields &fields : contact.objects(key)) {
        fields.allowOnly({"label", "customLabel", "value"});
        auto *property = new IosContactSimpleProperty(category);
        readLabel(fields, *property);
        property->value = fields.text("value");
        vector.append(property);
    }
}

constexpr qint64 kReadPiece = 4 * 1024 * 1024;
constexpr size_t kPoolPiece = 8 * 1024 * 1024;
// NUL bytes after the text for the in-place parse (loadInPlace says why).
constexpr int kCutSequencePadding = 2;
// Progress every so many items; a check of the clock each item would cost more than it shows.
constexpr int kReportEvery = 512;

// Numbers come as their text: RapidJSON 1.1.0's own conversion of a number with a fraction or
// an exponent can read far outside its table of powers (a long significand with an exponent
// crashes it) and turns a zero written with an exponent into any number at all.
constexpr unsigned kInPlaceFlags = rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag
    | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

// Hands the parse events to the document. A whole number that fits 64 bits is read here to the
// value RapidJSON would give; any other number goes through Qt's conversion, the one Qt's parser
// uses, and stops the parse when it comes out zero, subnormal or infinite: Qt's parser refuses
// some of those, and the checked path words it.
class InPlaceHandler
{
public:
    explicit InPlaceHandler(rapidjson::Document &document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool value) { return m_document.Bool(value); }
    bool Int(int value) { return m_document.Int(value); }
    bool Uint(unsigned value) { return m_document.Uint(value); }
    bool Int64(int64_t value) { return m_document.Int64(value); }
    bool Uint64(uint64_t value) { return m_document.Uint64(value); }
    bool Double(double) { return false; }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        const bool minus = text[0] == '-';
        uint64_t value = 0;
        for (rapidjson::SizeType at = minus ? 1 : 0; at < length; ++at) {
            const unsigned digit = unsigned(text[at] - '0');
            if (digit > 9 || value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
                return fraction(text, length);
            value = value * 10 + digit;
        }
        if (!minus)
            return m_document.Uint64(value);
        constexpr uint64_t lowest = uint64_t(1) << 63;
        if (value > lowest)
            return fraction(text, length);
        return m_document.Int64(value == lowest ? std::numeric_limits<int64_t>::min() : -int64_t(value));
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy)
    {
        return m_document.String(text, length, copy);
    }
    bool StartObject() { return m_document.StartObject(); }
    bool Key(const char *text, rapidjson::SizeType length, bool copy)
    {
        return m_document.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType count) { return m_document.EndObject(count); }
    bool StartArray() { return m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_document.EndArray(count); }

private:
    bool fraction(const char *text, rapidjson::SizeType length)
    {
        bool ok = false;
        const double value = QByteArray::fromRawData(text, int(length)).toDouble(&ok);
        return ok && std::isnormal(value) && m_document.Double(value);
    }

    rapidjson::Document &m_document;
};

// Parses the whole text in place; the parse must reach its end (a NUL byte inside would stop it).
class InPlaceParse
{
public:
    InPlaceParse(char *text, size_t size) : m_stream(text), m_size(size) {}

    bool operator()(rapidjson::Document &document)
    {
        InPlaceHandler handler(document);
        rapidjson::Reader reader;
        m_ok = !reader.Parse<kInPlaceFlags>(m_stream, handler).IsError()
            && m_stream.Tell() == m_size;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    rapidjson::InsituStringStream m_stream;
    size_t m_size;
    bool m_ok = false;
};

} // namespace

bool PhoneDataLoader::load(const QString &path, PhoneData &data)
{
    m_error.clear();
    m_inPlace = false;
    m_checked = 0;
    QByteArray bytes;
    if (!readFile(path, bytes))
        return false;
    // The in-place parse takes the text apart: a file is read again for the checked path, a
    // pipe cannot be, so its text is kept.
    const QByteArray kept = m_sequential ? bytes : QByteArray();
    if (loadInPlace(path, bytes, data)) {
        m_inPlace = true;
        return true;
    }
    data.clear();
    bytes.clear();
    if (m_sequential)
        bytes = kept;
    else if (!readFile(path, bytes))
        return false;
    return loadChecked(path, bytes, data);
}

bool PhoneDataLoader::readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: cannot read the file: %2").arg(path, file.errorString());
        return false;
    }
    m_size = file.size();
    m_sequential = file.isSequential();
    if (m_sequential || m_size <= 0 || m_size > std::numeric_limits<int>::max() / 2) {
        bytes = file.readAll();
    } else {
        // Room for the in-place parse's padding, so that adding it copies nothing.
        bytes.reserve(int(m_size) + kCutSequencePadding);
        bytes.resize(int(m_size));
        qint64 done = 0;
        while (done < m_size) {
            const qint64 got = file.read(bytes.data() + done, qMin(kReadPiece, m_size - done));
            if (got <= 0)
                break;
            done += got;
            if (m_progress)
                m_progress(Reading, done, m_size);
        }
        // As readAll() does: a file that shrank or failed midway gives what could be read.
        bytes.truncate(int(done));
    }
    m_size = bytes.size();
    // Editors on Windows like to start UTF-8 files with a byte-order mark; JSON has none.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return true;
}

bool PhoneDataLoader::loadInPlace(const QString &path, QByteArray &bytes, PhoneData &data)
{
    // Large pieces: every small piece asked of malloc would make it sweep its free lists.
    rapidjson::MemoryPoolAllocator<> pool(kPoolPiece);
    rapidjson::Document document(&pool);
    // RapidJSON's UTF-8 check takes every byte a lead byte announces before judging them, so a
    // sequence cut short by the end reads up to two bytes past the text's own NUL: NULs for those.
    const int size = bytes.size();
    bytes.append(kCutSequencePadding, '\0');
    InPlaceParse parse(bytes.data(), size_t(size));
    document.Populate(parse);
    if (!parse.ok() || !document.IsObject())
        return false;
    PhoneDataFields::State state;
    state.baseDir = QFileInfo(path).absoluteDir();
    state.text = bytes.constData();
    loadRoot(PhoneDataFields(state, PhoneDataValue(&document)), data);
    return state.problem.isEmpty();
}

bool PhoneDataLoader::loadChecked(const QString &path, const QByteArray &bytes, PhoneData &data)
{
    const int tooDeep = tooDeepAt(bytes);
    if (tooDeep >= 0) {
        m_error = QStringLiteral("%1: not valid JSON (nested more than %2 deep at %3)")
                      .arg(path).arg(kMaxCheckedDepth).arg(placeOfOffset(bytes, tooDeep));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("%1: not valid JSON (%2 at %3)")
                      .arg(path, parseError.errorString(), placeOfOffset(bytes, parseError.offset));
        return false;
    }
    if (!document.isObject()) {
        m_error = QStringLiteral("%1: expected one JSON object, found %2")
                      .arg(path, document.isArray() ? QStringLiteral("an array")
                                                    : QStringLiteral("something else"));
        return false;
    }

    PhoneDataFields::State state;
    state.baseDir = QFileInfo(path).absoluteDir();
    loadRoot(PhoneDataFields(state, PhoneDataValue(QJsonValue(document.object()))), data);
    if (!state.problem.isEmpty()) {
        m_error = path + QStringLiteral(": ") + state.problem;
        return false;
    }
    return true;
}

void PhoneDataLoader::reportPosition(const PhoneDataFields &fields, int index)
{
    if (!m_progress || index % kReportEvery != 0)
        return;
    // The parts are checked in an order of their own; the figure shown never goes back.
    const qint64 offset = fields.offset();
    if (offset > m_checked) {
        m_checked = offset;
        m_progress(Checking, offset, m_size);
    }
}

void PhoneDataLoader::loadRoot(const PhoneDataFields &root, PhoneData &data)
{
    root.allowOnly({"groups", "contacts", "avatars", "sessions", "recordSets"});

    const PhoneDataFields groups = root.object("groups");
    for (const QString &name : groups.keys()) {
        const qint64 id = groups.integer(name);
        if (root.ok())
            data.groups.insert(name, id);
    }

    const QVector<PhoneDataFields> contacts = root.objects("contacts");
    data.contacts.reserve(contacts.size());
    for (const PhoneDataFields &fields : contacts) {
        reportPosition(fields, data.contacts.size());
        auto *contact = new IosContact;
        data.contacts.append(contact);
        loadContact(fields, *contact);
    }

    const PhoneDataFields avatars = root.object("avatars");
    for (const QString &address : avatars.keys()) {
        const QImage image = avatars.picture(address);
        if (root.ok())
            data.avatars.insert(address, image);
    }

    for (const PhoneDataFields &fields : root.objects("sessions")) {
        reportPosition(fields, data.sessions.size());
        auto *session = new MsgSession;
        data.sessions.append(session);
        loadConversation(fields, *session);
    }

    const PhoneDataFields sets = root.object("recordSets");
    for (const QString &name : sets.keys()) {
        const PhoneDataFields set = sets.object(name);
        PRData *recordSet = loadRecordSet(set);
        if (recordSet)
            data.recordSets.insert(name, recordSet);
    }
    if (m_progress && root.ok())
        m_progress(Checking, m_size, m_size);
}

void PhoneDataLoader::loadContact(const PhoneDataFields &fields, IosContact &contact)
{
    fields.allowOnly({"id", "prefix", "firstName", "firstNameYomi", "middleName",
                      "middleNameYomi", "lastName", "lastNameYomi", "suffix", "nickName",
                      "company", "department", "jobTitle", "birthday", "notes", "photo",
                      "groupIds", "phones", "emails", "urls", "relatedNames", "addresses",
                      "dates", "ims"});
    contact.id = fields.integer("id");
    contact.prefix = fields.text("prefix");
    contact.firstName = fields.text("firstName");
    contact.firstNameYomi = fields.text("firstNameYomi");
    contact.middleName = fields.text("middleName");
    contact.middleNameYomi = fields.text("middleNameYomi");
    contact.lastName = fields.text("lastName");
    contact.lastNameYomi = fields.text("lastNameYomi");
    contact.suffix = fields.text("suffix");
    contact.nickName = fields.text("nickName");
    contact.company = fields.text("company");
    contact.department = fields.text("department");
    contact.jobTitle = fields.text("jobTitle");
    contact.birthday = fields.dateTime("birthday");
    contact.notes = fields.text("notes");
    contact.photo = fields.base64("photo");
    for (qint64 id : fields.integers("groupIds"))
        contact.groupIds.insert(id);

    readSimpleProperties(fields, "phones", IosContactProperty::CategoryPhone, contact.phones);
    readSimpleProperties(fields, "emails", IosContactProperty::CategoryEmail, contact.emails);
    readSimpleProperties(fields, "urls", IosContactProperty::CategoryUrl, contact.urls);
    readSimpleProperties(fields, "relatedNames", IosContactProperty::CategoryRelatedName,
                         contact.relatedNames);

    for (const PhoneDataFields &item : fields.objects("addresses")) {
        item.allowOnly({"label", "customLabel", "street", "city", "state", "postalCode",
                        "country", "countryCode"});
        auto *address = new IosContactAddress;
        readLabel(item, *address);
        address->street = item.text("street");
        address->city = item.text("city");
        address->state = item.text("state");
        address->postalCode = item.text("postalCode");
        address->country = item.text("country");
        address->countryCode = item.text("countryCode");
        contact.addresses.append(address);
    }
    for (const PhoneDataFields &item : fields.objects("dates")) {
        item.allowOnly({"label", "customLabel", "date"});
        auto *date = new IosContactDate;
        readLabel(item, *date);
        date->date = item.dateTime("date");
        contact.dates.append(date);
    }
    for (const PhoneDataFields &item : fields.objects("ims")) {
        item.allowOnly({"label", "customLabel", "service", "userName"});
        auto *im = new IosContactIM;
        readLabel(item, *im);
        im->service = item.text("service");
        im->userName = item.text("userName");
        contact.ims.append(im);
    }
}

void PhoneDataLoader::loadConversation(const PhoneDataFields &fields, MsgSession &session)
{
    fields.allowOnly({"name", "handles", "messages"});
    session.name = fields.text("name");
    for (const PhoneDataFields &item : fields.objects("handles")) {
        item.allowOnly({"id", "address", "displayName"});
        const qint64 id = item.integer("id");
        if (session.handles.contains(id)) {
            item.fail(item.where(QStringLiteral("id")),
                      QStringLiteral("handle id %1 is given twice").arg(id));
            continue;
        }
        auto *handle = new MsgHandle;
        handle->id = id;
        handle->address = item.text("address");
        handle->displayName = item.text("displayName");
        session.handles.insert(id, handle);
    }
    for (const PhoneDataFields &item : fields.objects("messages")) {
        auto *message = new MsgItem;
        session.messages.append(message);
        loadMessage(item, *message);
    }
}

void PhoneDataLoader::loadMessage(const PhoneDataFields &fields, MsgItem &message)
{
    fields.allowOnly({"handleId", "date", "text", "fallbackText", "service", "isFromMe",
                      "delivered", "error", "kind", "sharingStopped", "sharingFromOther",
                      "selected", "attachments"});
    message.handleId = fields.integer("handleId");
    // The stored count is kept as it is, read as seconds from 1970 in UTC.
    if (fields.has("date")) {
        const qint64 seconds = fields.integer("date");
        if (seconds > -kUnixTo2001 * 100 && seconds < kUnixTo2001 * 100)
            message.date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        else
            fields.fail(fields.where(QStringLiteral("date")),
                        QStringLiteral("%1 seconds is out of range").arg(seconds));
    }
    message.text = fields.text("text");
    message.fallbackText = fields.text("fallbackText");
    message.service = fields.smallInteger("service");
    message.isFromMe = fields.smallInteger("isFromMe");
    message.delivered = fields.smallInteger("delivered");
    message.error = fields.smallInteger("error");
    message.kind = fields.smallInteger("kind");
    message.sharingStopped = fields.smallInteger("sharingStopped");
    message.sharingFromOther = fields.smallInteger("sharingFromOther");
    message.selected = fields.boolean("selected", true);
    for (const PhoneDataFields &item : fields.objects("attachments")) {
        item.allowOnly({"mimeType", "data", "dataText", "previewPath", "localPath"});
        if (item.has("data") && item.has("dataText"))
            item.fail(item.where(QStringLiteral("dataText")),
                      QStringLiteral("give either data or dataText, not both"));
        auto *attachment = new MsgAttachment;
        attachment->mimeType = item.text("mimeType");
        attachment->data = item.has("dataText") ? item.text("dataText").toUtf8()
                                                : item.base64("data");
        attachment->previewPath = item.path("previewPath");
        attachment->localPath = item.path("localPath");
        message.attachments.append(attachment);
    }
}

PRData *PhoneDataLoader::loadRecordSet(const PhoneDataFields &fields)
{
    fields.allowOnly({"dataType", "columns", "records"});
    const int dataType = fields.smallInteger("dataType");
    auto set = std::make_unique<PRData>(dataType, fields.texts("columns"));
    int index = 0;
    for (const PhoneDataFields &item : fields.objects("records")) {
        reportPosition(item, index++);
        PRAbstractItem *record = loadRecord(item);
        if (record)
            set->addItem(record);
    }
    return fields.ok() ? set.release() : nullptr;
}

PRAbstractItem *PhoneDataLoader::loadRecord(const PhoneDataFields &fields)
{
    const QString kind = fields.has("kind") ? fields.text("kind") : QStringLiteral("plain");
    QStringList values = fields.texts("values");
    std::unique_ptr<PRAbstractItem> record;

    if (kind == QLatin1String("plain")) {
        fields.allowOnly({"kind", "flags", "values", "sortValues", "attachmentPath"});
        record = std::make_unique<PRAbstractItem>(values);
    } else if (kind == QLatin1String("chat")) {
        fields.allowOnly({"kind", "flags", "values", "sortValues", "attachmentPath", "messages"});
        // Column 5 is the chat's picture: a path like the others, or an http address.
        if (values.size() > 5 && !values.at(5).isEmpty() && !values.at(5).startsWith(QLatin1String("http")))
            values[5] = fields.resolvePath(values.at(5));
        auto chat = std::make_unique<PRWhatsappItem>(values);
        for (const PhoneDataFields &item : fields.objects("messages")) {
            item.allowOnly({"checked", "fromMe", "sentDone", "broadcast", "drawLike",
                            "readThumbFileData", "content", "media", "member", "date", "type",
                            "likeType", "likeCount"});
            auto *message = new PRWhatsappMsg;
            chat->chat()->addMessage(message);
            message->setChecked(item.boolean("checked", true));
            message->setFromMe(item.boolean("fromMe"));
            message->setSentDone(item.boolean("sentDone", true));
            message->setBroadcast(item.boolean("broadcast"));
            message->setDrawLike(item.boolean("drawLike"));
            message->setReadThumbFileData(item.boolean("readThumbFileData"));
            message->setContent(item.text("content"));
            const QString media = item.text("media");
            message->setMedia(media.startsWith(QLatin1String("http")) ? media
                                                                      : item.resolvePath(media));
            message->setMember(item.text("member"));
            message->setMsgDate(item.dateTime("date"));
            // MsgType holds 0 to 15; numbers without a meaning there carry no media.
            const int type = item.smallInteger("type");
            if (type < 0 || type > 15)
                item.fail(item.where(QStringLiteral("type")),
                          QStringLiteral("%1 is not a message type (0 to 15)").arg(type));
            else
                message->setType(static_cast<MsgType>(type));
            message->setLikeType(item.smallInteger("likeType"));
            message->setLikeCount(item.smallInteger("likeCount"));
        }
        record = std::move(chat);
    } else if (kind == QLatin1String("note")) {
        fields.allowOnly({"kind", "flags", "values", "sortValues", "attachmentPath", "pieces"});
        auto note = std::make_unique<PRNoteItem>(values);
        for (const PhoneDataFields &item : fields.objects("pieces")) {
            item.allowOnly({"kind", "text", "path", "attachmentName", "sourcePath", "thumbnail"});
            if (item.has("text") && item.has("path"))
                item.fail(item.where(QStringLiteral("path")),
                          QStringLiteral("give text for a text piece or path for an image, not both"));
            auto *piece = new NotePiece;
            piece->kind = item.smallInteger("kind");
            piece->text = item.has("path") ? item.path("path") : item.text("text");
            piece->attachmentName = item.text("attachmentName");
            piece->sourcePath = item.path("sourcePath");
            piece->thumbnail = item.picture("thumbnail");
            note->addNotePiece(piece);
        }
        record = std::move(note);
    } else if (kind == QLatin1String("calendar")) {
        fields.allowOnly({"kind", "flags", "values", "sortValues", "attachmentPath", "allDay"});
        record = std::make_unique<PRCalendarItem>(values, fields.smallInteger("allDay"));
    } else if (kind == QLatin1String("bookmark")) {
        fields.allowOnly({"kind", "flags", "values", "sortValues", "attachmentPath", "group"});
        record = std::make_unique<PRSafariBookmarkItem>(values, fields.text("group"));
    } else {
        fields.fail(fields.where(QStringLiteral("kind")),
                    QStringLiteral("\"%1\" is not one of plain, chat, note, calendar, bookmark")
                        .arg(kind));
        return nullptr;
    }

    int flags = 0;
    for (qint64 flag : fields.integers("flags"))
        flags |= int(flag);
    record->setFlags(flags);
    record->setAttachmentPath(fields.path("attachmentPath"));
    loadSortValues(fields, *record);
    return fields.ok() ? record.release() : nullptr;
}

void PhoneDataLoader::loadSortValues(const PhoneDataFields &fields, PRAbstractItem &record)
{
    const PhoneDataFields values = fields.object("sortValues");
    for (const QString &key : values.keys()) {
        bool isNumber = false;
        const int column = key.toInt(&isNumber);
        const QString place = values.where(key);
        if (!isNumber || column < 0) {
            values.fail(place, QStringLiteral("a sort value key must be a column number"));
            return;
        }
        const PhoneDataValue value = values.value(key);
        switch (value.type()) {
        case QJsonValue::Null:
            break;
        case QJsonValue::Bool:
            record.setSortValue(column, value.toBool());
            break;
        case QJsonValue::Double: {
            const double number = value.toDouble();
            if (std::floor(number) == number && std::fabs(number) <= 2147483647.0)
                record.setSortValue(column, int(number));
            else if (std::floor(number) == number && std::fabs(number) <= 9007199254740992.0)
                record.setSortValue(column, qint64(number));
            else
                record.setSortValue(column, number);
            break;
        }
        case QJsonValue::String: {
            const QString text = value.toString();
            const QDateTime dateTime = text.contains(QLatin1Char('T'))
                ? PhoneDataFields::parseDateTime(text) : QDateTime();
            record.setSortValue(column, dateTime.isValid() ? QVariant(dateTime) : QVariant(text));
            break;
        }
        default:
            values.fail(place, QStringLiteral("expected a number, a boolean or a string, found %1")
                                   .arg(PhoneDataFields::typeName(value)));
            return;
        }
    }
}
