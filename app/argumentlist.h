#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Splits a command's arguments into positional ones and options. An option list is a
// space-separated list such as "--per-contact --groups= -o=": a trailing "=" takes a value,
// given as the next argument or after "=". "--" ends the options.
class ArgumentList
{
public:
    bool parse(const QStringList &arguments, const QString &optionList);

    const QStringList &positional() const { return m_positional; }
    bool isSet(const QString &option) const { return m_options.contains(option); }
    QString value(const QString &option) const { return m_options.value(option); }
    // Every value of an option given more than once, in order; value() is the last.
    QStringList values(const QString &option) const { return m_repeated.value(option); }
    // "unknown option --foo", "--owner needs a value"
    const QString &error() const { return m_error; }

private:
    QStringList m_positional;
    QMap<QString, QString> m_options;
    QMap<QString, QStringList> m_repeated;
    QString m_error;
};
