/*
 * Turns a command's arguments into positional ones and checked options in one pass from left to
 * right. The option list first becomes a lookup of which names take a value; each argument is then
 * judged against it, and the first that does not fit ends the parse with a message and a false
 * result.
 */
#include "argumentlist.h"

bool ArgumentList::parse(const QStringList &arguments, const QString &optionList)
{
    m_positional.clear();
    m_options.clear();
    m_repeated.clear();
    m_error.clear();

    QMap<QString, bool> known; // option name to whether it takes a value
    for (const QString &option : optionList.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (option.endsWith(QLatin1Char('=')))
            known.insert(option.chopped(1), true);
        else
            known.insert(option, false);
    }

    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // "-5" is a value (a format code, a count), never an option: no option is a digit.
        if (optionsEnded || argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))
            || argument.at(1).isDigit()) {
            m_positional.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        QString value;
        bool hasValue = false;
        const int equals = argument.indexOf(QLatin1Char('='));
        // A double-dash option is split at its first "=", so "--groups=a=b" gives "--groups" and
        // "a=b", while "-o=x" is looked up whole.
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            hasValue = true;
        }
        if (!known.contains(name)) {
            m_error = QStringLiteral("unknown option %1").arg(name);
            return false;
        }
        if (known.value(name)) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    m_error = QStringLiteral("%1 needs a value").arg(name);
                    return false;
                }
                // The next argument is taken as it stands, even if it begins with a dash, and ++i
                // keeps the loop from judging it again.
                value = arguments.at(++i);
            }
        } else if (hasValue) {
            m_error = QStringLiteral("%1 takes no value").arg(name);
            return false;
        }
        m_options.insert(name, value);
        m_repeated[name].append(value);
    }
    return true;
}
