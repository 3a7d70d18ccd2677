/*
 * Reads typed values out of a JSON object and records the first thing wrong with them. The readers
 * go through member(), which checks the type, and then convert the value or give a fallback or
 * empty result. Nested objects share one State and point back to their parent, so a problem deep
 * down is named with its full path. Once ok() is false, member() hands out nothing more, so a
 * caller can read many fields in a row and check for failure afterwards.
 */
#include "phonedatafields.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

PhoneDataFields::PhoneDataFields(State &state, const PhoneDataValue &object)
    : m_state(&state)
    , m_object(object)
{
}

// Only the parent's address is kept, and where() follows it, so the parent must outlive this
// object and not move. The name comes from key, or from keyText when key is null; an index below
// zero means the object is not an array item.
PhoneDataFields::PhoneDataFields(const PhoneDataFields *parent, const PhoneDataValue &object,
                                 const char *key, const QString &keyText, int index)
    : m_state(parent->m_state)
    , m_object(object)
    , m_parent(parent)
    , m_key(key)
    , m_keyText(keyText)
    , m_index(index)
{
}

// Keeps the first problem only, so that later ones do not hide the cause. It can be const because
// the problem lives in the shared State. Returning false lets a check end with "return fail(...)".
bool PhoneDataFields::fail(const QString &where, const QString &problem) const
{
    if (m_state->problem.isEmpty())
        m_state->problem = where.isEmpty() ? problem : where + QStringLiteral(": ") + problem;
    return false;
}

QString PhoneDataFields::where() const
{
    if (!m_parent)
        return QString();
    QString name = m_key ? QString::fromLatin1(m_key) : m_keyText;
    if (m_index >= 0)
        name += QStringLiteral("[%1]").arg(m_index);
    return m_parent->where(name);
}

// The two overloads call each other up to the root, which has an empty place. For the key "time"
// in the third item of "calls", where() asks the root for the place of "calls[2]", and the result
// is "calls[2].time".
QString PhoneDataFields::where(const QString &key) const
{
    const QString place = where();
    return place.isEmpty() ? key : place + QLatin1Char('.') + key;
}

bool PhoneDataFields::has(const char *key) const
{
    return !m_object.member(QLatin1String(key)).isMissing();
}

bool PhoneDataFields::allowOnly(std::initializer_list<const char *> keys) const
{
    QString key;
    bool repeated = false;
    if (m_object.findStrayKey(keys, key, repeated))
        return fail(where(key), repeated ? QStringLiteral("given twice") : QStringLiteral("unknown key"));
    return ok();
}

QStringList PhoneDataFields::keys() const
{
    bool repeated = false;
    // The list is returned even when a key is repeated; the failure is seen only through ok().
    const QStringList list = m_object.keys(&repeated);
    if (repeated)
        fail(where(), QStringLiteral("a key is given twice"));
    return list;
}

qint64 PhoneDataFields::offset() const
{
    const char *position = m_object.textPosition();
    // The difference has meaning only if the object's position lies in the same buffer as the
    // State's text; -1 stands for an unknown position.
    return position && m_state->text ? position - m_state->text : -1;
}

QString PhoneDataFields::typeName(const PhoneDataValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

PhoneDataValue PhoneDataFields::checked(const PhoneDataValue &value, const QString &key,
                                        QJsonValue::Type type, const char *expected) const
{
    // A missing member is not a failure: the caller gets an empty value and picks its own
    // fallback.
    if (value.isMissing())
        return PhoneDataValue();
    if (value.type() != type) {
        fail(where(key), QStringLiteral("expected %1, found %2")
                 .arg(QLatin1String(expected), typeName(value)));
        return PhoneDataValue();
    }
    return value;
}

PhoneDataValue PhoneDataFields::member(QLatin1String key, QJsonValue::Type type,
                                       const char *expected) const
{
    // After a failure nothing more is looked up, so later readers fall back.
    if (!ok())
        return PhoneDataValue();
    const PhoneDataValue value = m_object.member(key);
    // The key is worded only when the value is there but wrong.
    if (value.isMissing() || value.type() == type)
        return value.isMissing() ? PhoneDataValue() : value;
    // Only a value of the wrong type gets this far, so this call is made for the failure it
    // records.
    return checked(value, key, type, expected);
}

PhoneDataValue PhoneDataFields::member(const QString &key, QJsonValue::Type type,
                                       const char *expected) const
{
    if (!ok())
        return PhoneDataValue();
    return checked(m_object.member(key), key, type, expected);
}

QString PhoneDataFields::text(const char *key) const
{
    return member(QLatin1String(key), QJsonValue::String, "a string").toString();
}

namespace {

// 2^53: beyond it a JSON number no longer holds every integer exactly.
bool isWhole(double number)
{
    // NaN fails the first test and infinity the second, and the bound keeps the later cast to
    // qint64 in range.
    return std::floor(number) == number && std::fabs(number) <= 9007199254740992.0;
}

} // namespace

qint64 PhoneDataFields::integer(const char *key, qint64 fallback) const
{
    const PhoneDataValue value = member(QLatin1String(key), QJsonValue::Double, "an integer");
    if (value.isMissing())
        return fallback;
    const double number = value.toDouble();
    if (isWhole(number))
        return qint64(number);
    // Reached only for a number such as 2.5; the other overload reads it again and records the
    // failure, so the usual path never builds a QString for the key.
    return integer(QString::fromLatin1(key), fallback);
}

qint64 PhoneDataFields::integer(const QString &key, qint64 fallback) const
{
    const PhoneDataValue value = member(key, QJsonValue::Double, "an integer");
    if (value.isMissing())
        return fallback;
    const double number = value.toDouble();
    if (!isWhole(number)) {
        // Seventeen digits tell any two doubles apart, so a number just off 1 is not shown as 1.
        fail(where(key), QStringLiteral("expected an integer, found %1").arg(number, 0, 'g', 17));
        return fallback;
    }
    return qint64(number);
}

int PhoneDataFields::smallInteger(const char *key, int fallback) const
{
    const qint64 value = integer(key, fallback);
    // Without this test 3000000000, above the int limit of 2147483647, would be changed by the
    // cast instead of being reported.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        fail(where(QLatin1String(key)), QStringLiteral("%1 is out of range").arg(value));
        return fallback;
    }
    return int(value);
}

bool PhoneDataFields::boolean(const char *key, bool fallback) const
{
    const PhoneDataValue value = member(QLatin1String(key), QJsonValue::Bool, "a boolean");
    // The type is tested again because an empty value has to give the fallback, which may be true.
    return value.type() == QJsonValue::Bool ? value.toBool() : fallback;
}

QDateTime PhoneDataFields::parseDateTime(const QString &text)
{
    // Qt's ISO parser accepts more than is wanted here, so the pattern decides: a date alone, or
    // with a time to minutes, seconds or up to three decimals. A zone suffix such as "Z" is
    // refused.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    if (!form.match(text).hasMatch())
        return QDateTime();
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    // "2024-02-30" fits the pattern but is no real date, and is caught here.
    if (!dateTime.isValid())
        return QDateTime();
    // The text names no zone, so its clock reading is taken as local time.
    dateTime.setTimeSpec(Qt::LocalTime);
    return dateTime;
}

QDateTime PhoneDataFields::dateTime(const char *key) const
{
    const QString textValue = member(QLatin1String(key), QJsonValue::String, "a date-time string").toString();
    // An empty string counts as not given and records no problem; text that cannot be parsed also
    // returns an invalid QDateTime but does record one.
    if (textValue.isEmpty())
        return QDateTime();
    const QDateTime parsed = parseDateTime(textValue);
    if (!parsed.isValid())
        fail(where(QLatin1String(key)),
             QStringLiteral("\"%1\" is not a date-time of the form yyyy-MM-ddThh:mm:ss")
                 .arg(textValue));
    return parsed;
}

QByteArray PhoneDataFields::base64(const char *key) const
{
    const QString textValue = text(key);
    if (textValue.isEmpty())
        return QByteArray();
    // By default Qt skips characters that are not Base64 and returns altered bytes; this option
    // makes them an error.
    const auto decoded = QByteArray::fromBase64Encoding(textValue.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        fail(where(QLatin1String(key)), QStringLiteral("not valid Base64"));
    return decoded.decoded;
}

QString PhoneDataFields::resolvePath(const QString &path) const
{
    // Without this an empty path would resolve to the base folder itself and no longer look empty
    // to picture().
    if (path.isEmpty())
        return path;
    // With the base "/data", "img/../a.png" becomes "/data/a.png"; an absolute path is not joined
    // to the base.
    return QDir::cleanPath(m_state->baseDir.absoluteFilePath(path));
}

QString PhoneDataFields::path(const char *key) const
{
    return resolvePath(text(key));
}

QImage PhoneDataFields::picture(const char *key) const
{
    return picture(QString::fromLatin1(key));
}

QImage PhoneDataFields::picture(const QString &key) const
{
    const QString file = resolvePath(member(key, QJsonValue::String, "a string").toString());
    if (file.isEmpty())
        return QImage();
    QImage image;
    // A file that does not load is a failure, while an empty path above gives a null image without
    // one.
    if (!image.load(file))
        fail(where(key), QStringLiteral("cannot read the picture %1").arg(file));
    return image;
}

QStringList PhoneDataFields::texts(const char *key) const
{
    QStringList list;
    const PhoneDataValue array = member(QLatin1String(key), QJsonValue::Array, "an array of strings");
    const int size = array.size();
    list.reserve(size);
    // The loop ends at the first bad item but keeps those before it: ["a", 1, "b"] returns just
    // "a", with the problem placed at index 1. A list is therefore complete only if ok() holds.
    for (int i = 0; i < size && ok(); ++i) {
        const PhoneDataValue item = array.at(i);
        if (item.type() != QJsonValue::String) {
            fail(where(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i)),
                 QStringLiteral("expected a string, found %1").arg(typeName(item)));
            break;
        }
        list.append(item.toString());
    }
    return list;
}

QList<qint64> PhoneDataFields::integers(const char *key) const
{
    QList<qint64> list;
    const PhoneDataValue array = member(QLatin1String(key), QJsonValue::Array, "an array of integers");
    for (int i = 0; i < array.size() && ok(); ++i) {
        const PhoneDataValue item = array.at(i);
        const double number = item.toDouble();
        if (item.type() != QJsonValue::Double || !isWhole(number)) {
            fail(where(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i)),
                 QStringLiteral("expected an integer, found %1").arg(typeName(item)));
            break;
        }
        list.append(qint64(number));
    }
    return list;
}

QVector<PhoneDataFields> PhoneDataFields::objects(const char *key) const
{
    QVector<PhoneDataFields> list;
    const PhoneDataValue array = member(QLatin1String(key), QJsonValue::Array, "an array of objects");
    const int size = array.size();
    list.reserve(size);
    for (int i = 0; i < size && ok(); ++i) {
        const PhoneDataValue item = array.at(i);
        if (item.type() != QJsonValue::Object) {
            fail(where(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i)),
                 QStringLiteral("expected an object, found %1").arg(typeName(item)));
            break;
        }
        // Each item points back to this object for its place, so the list must not be used after
        // this object is gone.
        list.append(PhoneDataFields(this, item, key, QString(), i));
    }
    return list;
}

PhoneDataFields PhoneDataFields::object(const char *key) const
{
    // A missing or wrong member still gives a reader, over an empty value; has() tells beforehand
    // whether the key is there.
    return PhoneDataFields(this, member(QLatin1String(key), QJsonValue::Object, "an object"), key,
                           QString(), -1);
}

PhoneDataFields PhoneDataFields::object(const QString &key) const
{
    // The null key makes where() take the name from the text, as needed for keys known only at run
    // time.
    return PhoneDataFields(this, member(key, QJsonValue::Object, "an object"), nullptr, key, -1);
}
