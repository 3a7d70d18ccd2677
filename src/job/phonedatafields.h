#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QList>
#include <QVector>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "phonedatavalue.h"

#include <initializer_list>

// One JSON object of a phone-data file at a known place in it ("contacts[2].phones[0]"),
// read member by member with type checks. The first problem is kept in the shared state;
// after it every read returns an empty value, so callers check ok() once at the end.
// The place is worded only for a problem: a child keeps its parent, which outlives it.
class PhoneDataFields
{
public:
    struct State {
        QDir baseDir;       // relative paths are taken from the file's own folder
        QString problem;    // "contacts[2].phones[0].value: expected a string, found a number"
        const char *text = nullptr; // the start of the text parsed in place, for progress
    };

    // The root object.
    PhoneDataFields(State &state, const PhoneDataValue &object);

    bool ok() const { return m_state->problem.isEmpty(); }
    bool fail(const QString &where, const QString &problem) const;
    QString where(const QString &key) const;
    QString where() const;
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
    QVector<PhoneDataFields> objects(const char *key) const;
    // Members of a JSON object value ("groups", "avatars", "sortValues").
    PhoneDataFields object(const char *key) const;
    PhoneDataFields object(const QString &key) const;
    // Fails on a key given twice, which only the fast path sees.
    QStringList keys() const;
    PhoneDataValue value(const QString &key) const { return m_object.member(key); }
    // How far into the parsed text the object begins; -1 when that is not known.
    qint64 offset() const;

    QString resolvePath(const QString &path) const;
    static QString typeName(const PhoneDataValue &value);
    // An ISO date-time text as a local QDateTime; invalid when the text has another form.
    static QDateTime parseDateTime(const QString &text);

private:
    PhoneDataFields(const PhoneDataFields *parent, const PhoneDataValue &object,
                    const char *key, const QString &keyText, int index);
    PhoneDataValue member(QLatin1String key, QJsonValue::Type type, const char *expected) const;
    PhoneDataValue member(const QString &key, QJsonValue::Type type, const char *expected) const;
    PhoneDataValue checked(const PhoneDataValue &value, const QString &key,
                           QJsonValue::Type type, const char *expected) const;

    State *m_state;
    PhoneDataValue m_object;
    // Place: the parent's, then key (or keyText), then [index] when index is not -1.
    const PhoneDataFields *m_parent = nullptr;
    const char *m_key = nullptr;
    QString m_keyText;
    int m_index = -1;
};
