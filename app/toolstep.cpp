/*
 * Holds a fixed list of contact exports as command templates and runs a step inside this process.
 * run() splits a template into words, fills in the placeholders and passes the result to
 * Tool::execute() with the context's own streams.
 */
#include "toolstep.h"

#include "tool.h"

#include <QStringList>

// The row of null pointers marks the end of the list.
const ToolStep ToolStep::kContactSteps[] = {
    {"contacts", "contacts export csv {data} {out}/contacts.csv", "{out}/contacts.csv"},
    {"contacts", "contacts export csv-aol {data} {out}/contacts-aol.csv", "{out}/contacts-aol.csv"},
    {"contacts", "contacts export csv-hotmail {data} {out}/contacts-hotmail.csv", "{out}/contacts-hotmail.csv"},
    {"contacts", "contacts export csv-outlook {data} {out}/contacts-outlook.csv", "{out}/contacts-outlook.csv"},
    {"contacts", "contacts export vcard {data} {out}/contacts.vcf", "{out}/contacts.vcf"},
    {"contacts", "contacts export vcard-gmail {data} {out}/contacts-gmail.vcf", "{out}/contacts-gmail.vcf"},
    {"contacts", "contacts export vcard-yahoo {data} {out}/contacts-yahoo.vcf", "{out}/contacts-yahoo.vcf"},
    {"contacts", "contacts export vcard {data} {out}/cards --per-contact", "{out}/cards"},
    {nullptr, nullptr, nullptr}
};

// The first three words, such as "contacts export csv", leave out the paths.
QString ToolStep::words() const
{
    return QString::fromLatin1(command).section(QLatin1Char(' '), 0, 2);
}

QString ToolStep::expand(const QString &text, const Values &values)
{
    // Values go in one after another, so a value containing a later key in braces is expanded as
    // well; a placeholder without a value stays as written.
    QString result = text;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        result.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return result;
}

int ToolStep::run(CommandContext &context, const CommandContext::Settings &settings, const Values &values,
                  const QStringList &extra, int *status) const
{
    // Split first, then fill in the values, so a path with spaces stays one argument.
    QStringList arguments = QString::fromLatin1(command).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &argument : arguments)
        argument = expand(argument, values);
    // Added after the expansion, so braces in extra arguments are kept as they are.
    arguments += extra;
    return Tool::execute(arguments, context.out(), context.err(), settings, status);
}
