#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

// One JSON object of a phone-data file at a known place in it ("contacts[2].phones[0]"),
// read member by member with type checks. The first problem is kept in the shared state;
// after it every read returns an empty value, so callers check ok() once at the end.
class PhoneDataFields
{
public:
    struct State {
        QDir baseDir;       // relative paths are taken from the file's own folder
        QString problem;    // "contacts[2].phones[0].value: expected a string, found a number"
    };

    PhoneDataFields(State &state, const QJsonObject &object, const QString &where);

    bool ok() const { return m_state->problem.isEmpty(); }
    bool fail(const QString &where, const QString &problem) const;
    QString where(const QString &key) const;
    const QString &where() const { return m_where; }
    bool has(const char *key) const;

    // Fails on a key outside the list, which is most often a misspelt member name.
    bool allowOnly(std::initializer_list<const char *> keys) const;

    QString text(const char *key) const;
    qint64 integer(const char *key, qint64 fallback = 0) const;
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    // An integer that must fit an int (flags, kinds, counts).
    int smallInteger(const char *key, int fallback = 0) const;
    bool boolean(const char *key, bool fallback = false) const;
    // yyyy-MM-ddThh:mm:ss, a local time; null or missing is a null date-time.
    QDateTime dateTime(const char *key) const;
    QByteArray base64(const char *key) const;
    // A path made absolute against the file's folder; empty stays empty.
    QString path(const char *key) const;
    // A picture file named by a path; a null image when the key is missing or empty.
    QImage picture(const char *key) const;
    QImage picture(const QString &key) const;
    QStringList texts(const char *key) const;
    QList<qint64> integers(const char *key) const;
    QList<PhoneDataFields> objects(const char *key) const;
    // Members of a JSON object value ("groups", "avatars", "sortValues").
    PhoneDataFields object(const char *key) const;
    PhoneDataFields object(const QString &key) const;
    QStringList keys() const { return m_object.keys(); }
    QJsonValue value(const QString &key) const { return m_object.value(key); }

    QString resolvePath(const QString &path) const;
    static QString typeName(const QJsonValue &value);
    // An ISO date-time text as a local QDateTime; invalid when the text has another form.
    static QDateTime parseDateTime(const QString &text);

private:
    QJsonValue member(const QString &key, QJsonValue::Type type, const char *expected) const;

    State *m_state;
    QJsonObject m_object;
    QString m_where;
};
