/*
 * Translates between format names and DATA_FT codes by searching one table, and holds a second
 * table of the names each command takes. The command checks work on names: handles turns the code
 * into its name and looks that up in the command's list, while the listing of a command parses
 * each name back into its code. Both tables end in a null row, which stops the loops over them.
 */
#include "formatnames.h"

namespace {

struct FormatRow {
    const char *name;
    DATA_FT code;
};

// The order is the one the listing prints, and name() gives the first row whose code matches.
const FormatRow kFormats[] = {
    {"csv", FT_CSV},
    {"vcard", FT_VCARD},
    {"html", FT_HTML},
    {"txt", FT_TXT},
    {"csv-hotmail", FT_CSV_HOTMAIL},
    {"csv-outlook", FT_CSV_OUTLOOK},
    {"csv-aol", FT_CSV_AOL},
    {"vcard-yahoo", FT_VCARD_YAHOO},
    {"vcard-gmail", FT_VCARD_GMAIL},
    {"ics", FT_ICS},
    {nullptr, DATA_FT(0)}
};

// The formats each command's entry class writes (or reads), in the order help shows them.
struct CommandFormats {
    const char *command;
    const char *formats;
};

// Separate the names by exactly one space, as split keeps empty parts. Spell them as in kFormats:
// handles compares with case, and the listing of a command does not check the result of parse.
const CommandFormats kCommandFormats[] = {
    {"contacts export", "csv csv-aol csv-hotmail csv-outlook vcard vcard-gmail vcard-yahoo"},
    {"contacts export --per-contact", "vcard vcard-gmail vcard-yahoo"},
    {"contacts import", "csv vcard"},
    {"messages export", "csv txt html"},
    {"records export", "csv txt html ics"},
    {nullptr, nullptr}
};

QStringList formatsOf(const QString &command)
{
    for (const CommandFormats *row = kCommandFormats; row->command; ++row) {
        if (command == QLatin1String(row->command))
            return QString::fromLatin1(row->formats).split(QLatin1Char(' '));
    }
    QStringList all;
    for (const FormatRow *row = kFormats; row->name; ++row)
        all << QLatin1String(row->name);
    return all;
}

} // namespace

bool FormatNames::parse(const QString &text, DATA_FT &format)
{
    for (const FormatRow *row = kFormats; row->name; ++row) {
        if (text.compare(QLatin1String(row->name), Qt::CaseInsensitive) == 0) {
            format = row->code;
            return true;
        }
    }
    // Any number goes to the library unchanged: its own answer is what the user sees.
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    // A number without a row, such as 999, is accepted. Text that is empty, negative or too large
    // for an int is refused, and format then keeps its earlier value.
    if (!ok || code < 0)
        return false;
    format = static_cast<DATA_FT>(code);
    return true;
}

QString FormatNames::name(DATA_FT format)
{
    for (const FormatRow *row = kFormats; row->name; ++row) {
        if (row->code == format)
            return QLatin1String(row->name);
    }
    // An unlisted code becomes its digits, which are in no command's list, so handles answers
    // false for it.
    return QString::number(int(format));
}

QString FormatNames::listing()
{
    QStringList parts;
    for (const FormatRow *row = kFormats; row->name; ++row)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(row->name)).arg(int(row->code));
    return parts.join(QStringLiteral(", "));
}

bool FormatNames::handles(const QString &command, DATA_FT format)
{
    return formatsOf(command).contains(name(format));
}

QString FormatNames::listing(const QString &command)
{
    QStringList parts;
    for (const QString &formatName : formatsOf(command)) {
        DATA_FT code;
        parse(formatName, code);
        parts << QStringLiteral("%1 %2").arg(formatName).arg(int(code));
    }
    return parts.join(QStringLiteral(", "));
}

bool FormatNames::isName(const QString &text)
{
    for (const FormatRow *row = kFormats; row->name; ++row) {
        if (text.compare(QLatin1String(row->name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
