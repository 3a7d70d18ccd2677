#pragma once

#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <rapidjson/fwd.h>

#include <initializer_list>

// One JSON value of a phone-data file, read either from Qt's document or from the in-place
// parse of the fast path; both answer alike, so the checks are written once.
class PhoneDataValue
{
public:
    PhoneDataValue() = default;
    explicit PhoneDataValue(const QJsonValue &value) : m_qt(value) {}
    // A missing value when value is null.
    explicit PhoneDataValue(const rapidjson::Value *value);

    QJsonValue::Type type() const;
    bool isMissing() const;
    bool isFast() const { return m_isFast; }

    QString toString() const;
    double toDouble() const;
    bool toBool() const;

    int size() const;
    PhoneDataValue at(int index) const;

    PhoneDataValue member(QLatin1String key) const;
    PhoneDataValue member(const QString &key) const;
    // In the order Qt's document keeps them (sorted), so both paths visit members alike.
    // repeated tells whether a key occurs twice, which only the fast path can see.
    QStringList keys(bool *repeated = nullptr) const;
    // The first member whose key is not among known, or that is given twice (repeated).
    bool findStrayKey(std::initializer_list<const char *> known, QString &key,
                      bool &repeated) const;
    // Where the value begins in the text parsed in place; null on Qt's path.
    const char *textPosition() const;

private:
    QJsonValue m_qt = QJsonValue(QJsonValue::Undefined);
    const rapidjson::Value *m_fast = nullptr;
    bool m_isFast = false;
};
