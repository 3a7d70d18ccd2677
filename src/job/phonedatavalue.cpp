#include "phonedatavalue.h"

#include <QJsonArray>
#include <QJsonObject>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>

namespace {

QJsonValue::Type fastType(const rapidjson::Value &value)
{
    switch (value.GetType()) {
    case rapidjson::kNullType: return QJsonValue::Null;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return QJsonValue::Bool;
    case rapidjson::kObjectType: return QJsonValue::Object;
    case rapidjson::kArrayType: return QJsonValue::Array;
    case rapidjson::kStringType: return QJsonValue::String;
    case rapidjson::kNumberType: return QJsonValue::Double;
    }
    return QJsonValue::Undefined;
}

} // namespace

// Marks the value as fast even when the pointer is null, so a failed lookup stays on its branch.
PhoneDataValue::PhoneDataValue(const rapidjson::Value *value)
    : m_fast(value)
    , m_isFast(true)
{
}

QJsonValue::Type PhoneDataValue::type() const
{
    if (!m_isFast)
        return m_qt.type();
    return m_fast ? fastType(*m_fast) : QJsonValue::Undefined;
}

bool PhoneDataValue::isMissing() const
{
    if (!m_isFast)
        return m_qt.isUndefined() || m_qt.isNull();
    return !m_fast || m_fast->IsNull();
}

QString PhoneDataValue::toString() const
{
    if (!m_isFast)
        return m_qt.toString();
    if (!m_fast || !m_fast->IsString())
        return QString();
    // The explicit length keeps a NUL character inside the string from ending it early.
    return QString::fromUtf8(m_fast->GetString(), int(m_fast->GetStringLength()));
}

double PhoneDataValue::toDouble() const
{
    if (!m_isFast)
        return m_qt.toDouble();
    return m_fast && m_fast->IsNumber() ? m_fast->GetDouble() : 0.0;
}

bool PhoneDataValue::toBool() const
{
    if (!m_isFast)
        return m_qt.toBool();
    return m_fast && m_fast->IsBool() && m_fast->GetBool();
}

int PhoneDataValue::size() const
{
    if (!m_isFast)
        return m_qt.isArray() ? m_qt.toArray().size() : 0;
    return m_fast && m_fast->IsArray() ? int(m_fast->Size()) : 0;
}

PhoneDataValue PhoneDataValue::at(int index) const
{
    if (!m_isFast)
        return PhoneDataValue(m_qt.toArray().at(index));
    // The index must lie in 0 to size() - 1 of an array; nothing is checked before the pointer is
    // followed.
    return PhoneDataValue(&(*m_fast)[rapidjson::SizeType(index)]);
}

PhoneDataValue PhoneDataValue::member(QLatin1String key) const
{
    if (!m_isFast)
        return PhoneDataValue(m_qt.toObject().value(key));
    if (!m_fast || !m_fast->IsObject())
        return PhoneDataValue(static_cast<const rapidjson::Value *>(nullptr));
    // StringRef borrows the key's bytes without copying, which is enough because the name is used
    // only for this lookup.
    const rapidjson::Value name(rapidjson::StringRef(key.data(), rapidjson::SizeType(key.size())));
    const auto found = m_fast->FindMember(name);
    return PhoneDataValue(found == m_fast->MemberEnd() ? nullptr : &found->value);
}

PhoneDataValue PhoneDataValue::member(const QString &key) const
{
    if (!m_isFast)
        return PhoneDataValue(m_qt.toObject().value(key));
    // Kept in a named local because the name below points into it until FindMember returns.
    const QByteArray utf8 = key.toUtf8();
    if (!m_fast || !m_fast->IsObject())
        return PhoneDataValue(static_cast<const rapidjson::Value *>(nullptr));
    const rapidjson::Value name(rapidjson::StringRef(utf8.constData(), rapidjson::SizeType(utf8.size())));
    const auto found = m_fast->FindMember(name);
    return PhoneDataValue(found == m_fast->MemberEnd() ? nullptr : &found->value);
}

QStringList PhoneDataValue::keys(bool *repeated) const
{
    if (repeated)
        *repeated = false;
    if (!m_isFast)
        return m_qt.toObject().keys();
    QStringList list;
    if (!m_fast || !m_fast->IsObject())
        return list;
    list.reserve(int(m_fast->MemberCount()));
    for (auto it = m_fast->MemberBegin(); it != m_fast->MemberEnd(); ++it)
        list.append(QString::fromUtf8(it->name.GetString(), int(it->name.GetStringLength())));
    // Sorting also puts equal keys side by side, so one pass finds a repeat: b, a, b becomes a, b,
    // b.
    std::sort(list.begin(), list.end());
    if (repeated)
        *repeated = std::adjacent_find(list.cbegin(), list.cend()) != list.cend();
    return list;
}

bool PhoneDataValue::findStrayKey(std::initializer_list<const char *> known, QString &key,
                                  bool &repeated) const
{
    repeated = false;
    // A QJsonObject holds a key only once, so repeated stays false on this branch.
    if (!m_isFast) {
        const QJsonObject object = m_qt.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (std::none_of(known.begin(), known.end(),
                             [&](const char *name) { return it.key() == QLatin1String(name); })) {
                key = it.key();
                return true;
            }
        }
        return false;
    }
    if (!m_fast || !m_fast->IsObject())
        return false;
    // Each known key once at most; the lists have fewer than 64 keys.
    quint64 seen = 0;
    for (auto it = m_fast->MemberBegin(); it != m_fast->MemberEnd(); ++it) {
        const char *name = it->name.GetString();
        const size_t length = it->name.GetStringLength();
        int index = 0;
        for (const char *candidate : known) {
            if (std::strlen(candidate) == length && std::memcmp(candidate, name, length) == 0)
                break;
            ++index;
        }
        // Bit index of seen marks a known key already met. With known {"id", "name"}, a second
        // "id" finds bit 0 set and is reported as repeated; "x" runs to index 2, the list's size,
        // and is reported as unknown.
        if (index == int(known.size()) || (seen & (quint64(1) << index))) {
            repeated = index < int(known.size());
            key = QString::fromUtf8(name, int(length));
            return true;
        }
        seen |= quint64(1) << index;
    }
    return false;
}

const char *PhoneDataValue::textPosition() const
{
    if (!m_isFast || !m_fast)
        return nullptr;
    if (m_fast->IsString())
        return m_fast->GetString();
    if (m_fast->IsObject() && m_fast->MemberCount() > 0)
        return m_fast->MemberBegin()->name.GetString();
    // Only strings and member names point into the text, so an array asks its first element:
    // [["a"]] leads to a, while [1, "a"] gives null.
    if (m_fast->IsArray() && m_fast->Size() > 0)
        return PhoneDataValue(&(*m_fast)[0]).textPosition();
    return nullptr;
}
