/*
 * Reads typed values out of one JSON object and keeps the first problem met, with its place in the
 * file. The typed readers go through member(), which treats a missing key and a null alike and
 * reports a wrong type through fail(). Nested objects and arrays of objects become further readers
 * that point at the same State, so a problem found deep in the file also stops reads made through
 * the outer readers. That State must outlive the readers made from it.
 */
#include "phonedatafields.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

PhoneDataFields::PhoneDataFields(State &state, const QJsonObject &object, const QString &where)
    : m_state(&state)
    , m_object(object)
    , m_where(where)
{
}

// Only the first problem is stored, since later ones are often its consequences. The result is
// false in either case, so a caller can write "return fail(...)". It can be const because the
// state sits behind a pointer.
bool PhoneDataFields::fail(const QString &where, const QString &problem) const
{
    if (m_state->problem.isEmpty())
        m_state->problem = where.isEmpty() ? problem : where + QStringLiteral(": ") + problem;
    return false;
}

// Inside "contacts[2]" the key "phones" gives "contacts[2].phones"; at the root, where the place
// is empty, it gives just "phones".
QString PhoneDataFields::where(const QString &key) const
{
    return m_where.isEmpty() ? key : m_where + QLatin1Char('.') + key;
}

bool PhoneDataFields::has(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// Stops at the first unknown key. The final ok() means that a problem recorded earlier also gives
// false, even when the keys here are fine.
bool PhoneDataFields::allowOnly(std::initializer_list<const char *> keys) const
{
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
        bool known = false;
        for (const char *key : keys)
            known = known || it.key() == QLatin1String(key);
        if (!known)
            return fail(where(it.key()), QStringLiteral("unknown key"));
    }
    return ok();
}

QString PhoneDataFields::typeName(const QJsonValue &value)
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

// Returns a null value in three cases: an earlier problem, a missing or null member, or a wrong
// type. Only the last records something new. Converting a null value gives an empty string, array
// or object, so the callers need no test of their own.
QJsonValue PhoneDataFields::member(const QString &key, QJsonValue::Type type,
                                   const char *expected) const
{
    if (!ok())
        return QJsonValue();
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return QJsonValue();
    if (value.type() != type) {
        fail(where(key), QStringLiteral("expected %1, found %2")
                 .arg(QLatin1String(expected), typeName(value)));
        return QJsonValue();
    }
    return value;
}

QString PhoneDataFields::text(const char *key) const
{
    return member(QString::fromLatin1(key), QJsonValue::String, "a string").toString();
}

qint64 PhoneDataFields::integer(const char *key, qint64 fallback) const
{
    return integer(QString::fromLatin1(key), fallback);
}

qint64 PhoneDataFields::integer(const QString &key, qint64 fallback) const
{
    const QJsonValue value = member(key, QJsonValue::Double, "an integer");
    // This also covers a failed read, so the fallback comes back both for an absent member and
    // after a problem; only ok() tells them apart.
    if (value.isUndefined() || value.isNull())
        return fallback;
    const double number = value.toDouble();
    // 2^53: beyond it a JSON number no longer holds every integer exactly.
    if (std::floor(number) != number || std::fabs(number) > 9007199254740992.0) {
        // Seventeen digits keep a number very close to an integer from being rounded to one in the
        // message.
        fail(where(key), QStringLiteral("expected an integer, found %1").arg(number, 0, 'g', 17));
        return fallback;
    }
    return qint64(number);
}

int PhoneDataFields::smallInteger(const char *key, int fallback) const
{
    const qint64 value = integer(key, fallback);
    // The check is made on the 64-bit value, before the cast could change it: 3000000000 is above
    // 2147483647 and is reported as out of range.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        fail(where(QLatin1String(key)), QStringLiteral("%1 is out of range").arg(value));
        return fallback;
    }
    return int(value);
}

bool PhoneDataFields::boolean(const char *key, bool fallback) const
{
    const QJsonValue value = member(QString::fromLatin1(key), QJsonValue::Bool, "a boolean");
    return value.isBool() ? value.toBool() : fallback;
}

QDateTime PhoneDataFields::parseDateTime(const QString &text)
{
    // The pattern fixes the shape: a date alone, or with hours and minutes, then optional seconds
    // and up to three decimals. A zone suffix such as "Z" does not match.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    if (!form.match(text).hasMatch())
        return QDateTime();
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern counts digits only. "2024-02-30" passes it and is turned down here, because
    // there is no such day.
    if (!dateTime.isValid())
        return QDateTime();
    dateTime.setTimeSpec(Qt::LocalTime);
    return dateTime;
}

QDateTime PhoneDataFields::dateTime(const char *key) const
{
    const QString textValue = member(QString::fromLatin1(key), QJsonValue::String, "a date-time string").toString();
    // An empty string counts as no date and records no problem; only text that cannot be parsed
    // does.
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
    // Decoding stops at the first illegal character. By default Qt skips such characters, and
    // damaged data would pass as valid.
    const auto decoded = QByteArray::fromBase64Encoding(textValue.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        fail(where(QLatin1String(key)), QStringLiteral("not valid Base64"));
    return decoded.decoded;
}

QString PhoneDataFields::resolvePath(const QString &path) const
{
    // An empty path is returned early because resolving it would give the base folder itself, and
    // picture() would then try to load a folder.
    if (path.isEmpty())
        return path;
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
    if (!image.load(file))
        fail(where(key), QStringLiteral("cannot read the picture %1").arg(file));
    return image;
}

QStringList PhoneDataFields::texts(const char *key) const
{
    QStringList list;
    // A missing key gives an empty array, so the loop does not run and the list is empty without a
    // problem.
    const QJsonArray array = member(QString::fromLatin1(key), QJsonValue::Array, "an array of strings").toArray();
    for (int i = 0; i < array.size() && ok(); ++i) {
        if (!array.at(i).isString()) {
            fail(where(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i)),
                 QStringLiteral("expected a string, found %1").arg(typeName(array.at(i))));
            break;
        }
        list.append(array.at(i).toString());
    }
    return list;
}

QList<qint64> PhoneDataFields::integers(const char *key) const
{
    QList<qint64> list;
    const QJsonArray array = member(QString::fromLatin1(key), QJsonValue::Array, "an array of integers").toArray();
    for (int i = 0; i < array.size() && ok(); ++i) {
        const QJsonValue item = array.at(i);
        const double number = item.toDouble();
        if (!item.isDouble() || std::floor(number) != number
            || std::fabs(number) > 9007199254740992.0) {
            fail(where(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i)),
                 QStringLiteral("expected an integer, found %1").arg(typeName(item)));
            break;
        }
        list.append(qint64(number));
    }
    return list;
}

QList<PhoneDataFields> PhoneDataFields::objects(const char *key) const
{
    QList<PhoneDataFields> list;
    const QJsonArray array = member(QString::fromLatin1(key), QJsonValue::Array, "an array of objects").toArray();
    for (int i = 0; i < array.size() && ok(); ++i) {
        // The index becomes part of the child's place, so a fault inside the third entry of
        // "contacts" is reported under "contacts[2]".
        const QString place = where(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i));
        if (!array.at(i).isObject()) {
            fail(place, QStringLiteral("expected an object, found %1").arg(typeName(array.at(i))));
            break;
        }
        list.append(PhoneDataFields(*m_state, array.at(i).toObject(), place));
    }
    return list;
}

PhoneDataFields PhoneDataFields::object(const char *key) const
{
    return object(QString::fromLatin1(key));
}

PhoneDataFields PhoneDataFields::object(const QString &key) const
{
    // A missing object gives a reader over an empty one: its reads return their fallbacks and no
    // problem is recorded. Callers that must know the difference can ask has() first.
    return PhoneDataFields(*m_state, member(key, QJsonValue::Object, "an object").toObject(),
                           where(key));
}
