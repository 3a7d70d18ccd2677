#include "commandhelp.h"

#include "commandtable.h"
#include "formatnames.h"

#include <QStringList>

namespace {

// Arguments and options are lines of "NAME<TAB>what it is".
struct HelpRow {
    // Must equal what commandName() makes of the table row, such as "emoji html". On a mismatch
    // the help loses its summary, arguments, example and the command's own options, with no error.
    const char *command;
    // Line breaks inside are kept as they stand; text() adds the one at the end.
    const char *summary;
    // An empty string leaves the section out. It must not be null outside the end row, because
    // text() reads its first character.
    const char *arguments;
    // Only the command's own options; text() appends the shared ones when the table row is an
    // export.
    const char *options;
    // Read as UTF-8, unlike the other texts here, which are read as Latin-1 and so must stay plain
    // ASCII.
    const char *example;
};

const HelpRow kHelp[] = {
    {"contacts export",
     "Writes the contacts of a phone-data file into one CSV or vCard file, or with --per-contact\n"
     "one vCard file per contact into a folder.",
     "FORMAT\tthe kind of file to write (see Formats)\n"
     "DATA.json\tthe phone-data file\n"
     "OUT\tthe file to write; with --per-contact the folder for the cards",
     "--per-contact\tone card per contact, named after it (\"Unnamed 1.vcf\" without a name)",
     "pdexport contacts export vcard demo-export/sample/phone.json contacts.vcf"},
    {"contacts import",
     "Reads contacts from a CSV or vCard file and prints them as a phone-data file.",
     "FORMAT\tthe kind of file to read: csv or vcard\n"
     "FILE\tthe file to read",
     "--groups DATA.json\ttake the contact groups from this phone-data file\n"
     "-o OUT.json\twrite the phone-data file there instead of to standard output",
     "pdexport contacts import vcard contacts.vcf -o contacts.json"},
    {"messages export",
     "Writes the conversations of a phone-data file as one CSV or text file, or as an HTML page\n"
     "with its pictures in a folder.",
     "FORMAT\tthe kind of file to write (see Formats)\n"
     "DATA.json\tthe phone-data file\n"
     "OUT\tthe file to write (csv, txt) or the folder for the page (html)",
     "",
     "pdexport messages export html demo-export/sample/phone.json messages-page"},
    {"records export",
     "Writes one record set of a phone-data file (chats, notes, calendar, bookmarks or any\n"
     "table) into the folder DIR/KIND, as \"OWNER's KIND\" with the format's ending.",
     "FORMAT\tthe kind of file to write (see Formats)\n"
     "DATA.json\tthe phone-data file\n"
     "SET\tthe name of the record set in the file (\"notes\", \"calendar\", ...)\n"
     "DIR\tthe folder that receives the KIND folder",
     "--owner NAME\twhose records they are; starts the title and the file name (required)\n"
     "--kind NAME\twhat they are; ends the title, names the folder and the file (required)\n"
     "--count N\tthe number of items the export reports progress over (default: all records)\n"
     "--marked-only\twrite only the records marked for export (flag 2 or 16)",
     "pdexport records export ics demo-export/sample/phone.json calendar out --owner Ann --kind calendar"},
    {"emoji html",
     "Prints TEXT as HTML with each emoji replaced by its picture.",
     "TEXT\tthe text",
     "--cell COLOR\tlay the text out as table cells in this colour",
     "pdexport emoji html 'hi \xF0\x9F\x98\x84'"},
    {"emoji pieces",
     "Prints TEXT split into text and emoji-picture pieces, one JSON string a line.",
     "TEXT\tthe text",
     "",
     "pdexport emoji pieces 'hi \xF0\x9F\x98\x84'"},
    {"backup info",
     "Tells what an iPhone backup (iOS 10 or later; an encrypted one of iOS 10.2 or later with\n"
     "its password) holds: the device, its iOS version, the backup's date and, for each kind of\n"
     "data, what a read gives (conversations and messages, chats and chat messages, notes and\n"
     "locked notes, contacts, calls, events, bookmarks) or why the backup lacks it.",
     "BACKUP\tthe backup's device folder (or a file in it, such as Manifest.db), or a folder that holds device folders",
     "--json\tprint the same as one JSON object\n"
     "--password-file FILE\tan encrypted backup's password is FILE's first line (- reads standard input);\n"
     "\twithout it PDEXPORT_BACKUP_PASSWORD, else the tool asks on the terminal",
     "pdexport backup info ~/Library/Application\\ Support/MobileSync/Backup/00008030-0011"},
    {"backup read",
     "Reads an iPhone backup into a phone-data file; the files its records refer to (photos,\n"
     "attachments) go into the folder OUT.media beside it, then prints what it read of each kind\n"
     "asked for in the words of backup info. The backup is never changed.",
     "BACKUP\tthe backup's device folder (or a file in it, such as Manifest.db), or a folder that holds device folders",
     "-o OUT.json\tthe phone-data file to write (required)\n"
     "--only KINDS\ta comma list of contacts, messages, calls, calendar, bookmarks, notes, whatsapp\n"
     "--since DATE\tmessages, calls and visits from this day on (yyyy-MM-dd)\n"
     "--until DATE\tmessages, calls and visits up to and including this day (yyyy-MM-dd)\n"
     "--conversation TEXT\tonly conversations and chats whose name, a participant or a number holds TEXT (repeatable)\n"
     "--password-file FILE\tthe password of an encrypted backup, as for backup info",
     "pdexport backup read backups/00008030-0011 -o phone.json --only contacts,calls"},
    {"backup export",
     "Reads an iPhone backup as backup read does and writes every export of every kind it holds\n"
     "into DIR, one folder per kind, with a start page DIR/index.html linking every result; then\n"
     "prints where each result went and a summary of what was read and written. A result replaces\n"
     "an earlier one only when it was written whole; files of your own in DIR are left alone.",
     "BACKUP\tthe backup's device folder (or a file in it, such as Manifest.db), or a folder that holds device folders\n"
     "DIR\tthe folder to write into",
     "--only KINDS\ta comma list of contacts, messages, calls, calendar, bookmarks, notes, whatsapp\n"
     "--since DATE\tmessages, calls and visits from this day on (yyyy-MM-dd)\n"
     "--until DATE\tmessages, calls and visits up to and including this day (yyyy-MM-dd)\n"
     "--conversation TEXT\tonly conversations and chats whose name, a participant or a number holds TEXT (repeatable)\n"
     "--password-file FILE\tthe password of an encrypted backup, as for backup info\n"
     "--jobs N\tresults written at once (default: one per core; 1 writes them one after another; the files are the same)\n"
     "--media original\tthe pages link attachments as the phone stored them, converting none (default: converted)",
     "pdexport backup export backups/00008030-0011 my-iphone"},
    {"demo",
     "Exports the sample phone that comes with the tool as backup export exports a phone: every\n"
     "format, one folder per kind of data, a start page index.html; prints where each result went\n"
     "and a summary. DIR/sample/ keeps the sample phone-data file to try the other commands on.\n"
     "A second run replaces only what the first wrote.",
     "DIR\tthe folder to write into (default: demo-export)",
     "",
     "pdexport demo /tmp/demo"},
    {nullptr, nullptr, nullptr, nullptr, nullptr}
};

// The options every export takes.
const char kExportOptions[] =
    "--quiet\tno progress output\n"
    "--progress=all\tone progress line per progress call (for scripts)\n"
    "--cancel-after N\task the export to stop on the N-th progress call\n"
    "--keep-partial\twhen stopped, keep the part written even over an earlier file";

// An exact, case-sensitive match on the full command words. Null means no prose was found, and the
// caller must check for it.
const HelpRow *helpOf(const QString &command)
{
    for (const HelpRow *row = kHelp; row->command; ++row) {
        if (command == QLatin1String(row->command))
            return row;
    }
    // text() still gives the usage line, the shared export options and the formats in this case.
    return nullptr;
}

// Lines of "NAME<TAB>text" as two aligned columns.
QString columns(const QString &lines)
{
    // Dropping empty lines lets a caller join two option lists with a line break even when the
    // first one is empty.
    const QStringList rows = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first pass finds the longest name. For FORMAT, DATA.json and OUT it is 9, so OUT is
    // padded with six spaces and all descriptions start in the same column.
    int width = 0;
    for (const QString &row : rows)
        width = qMax(width, row.section(QLatin1Char('\t'), 0, 0).size());
    QString text;
    // Both values go into one arg() call, so a percent sign in a name cannot be taken for a place
    // marker.
    for (const QString &row : rows)
        text += QStringLiteral("  %1  %2\n").arg(row.section(QLatin1Char('\t'), 0, 0).leftJustified(width),
                                                  row.section(QLatin1Char('\t'), 1));
    return text;
}

} // namespace

QString CommandHelp::commandName(const CommandRow &row)
{
    // A row with an empty action is named by its area alone: "demo", not "demo " with a space. The
    // action is read before anything else, so the table's end row, where it is null, must not be
    // passed in.
    return *row.action ? QStringLiteral("%1 %2").arg(QLatin1String(row.area), QLatin1String(row.action))
                       : QLatin1String(row.area);
}

QString CommandHelp::text(const CommandRow &row)
{
    const QString name = commandName(row);
    QString text = QStringLiteral("Usage: pdexport %1 %2\n").arg(name, QLatin1String(row.synopsis));
    const HelpRow *help = helpOf(name);
    // Starts with the command's own options, or with nothing if the command has no prose.
    QString options = help ? QLatin1String(help->options) : QString();
    // For messages export, whose own options are empty, this gives a text that starts with a line
    // break; columns() skips the empty line.
    if (row.isExport)
        options += QLatin1Char('\n') + QLatin1String(kExportOptions);
    if (help)
        text += QLatin1Char('\n') + QLatin1String(help->summary) + QLatin1Char('\n');
    if (help && *help->arguments)
        text += QStringLiteral("\nArguments:\n") + columns(QLatin1String(help->arguments));
    // Tested after the shared options were added, so an export without options of its own still
    // gets the section, while emoji pieces gets none.
    if (!options.trimmed().isEmpty())
        text += QStringLiteral("\nOptions:\n") + columns(options);
    // The word in the synopsis decides, not the export flag. So contacts import lists its formats
    // although it is no export, and backup read lists none although it is one.
    if (QLatin1String(row.synopsis).contains(QLatin1String("FORMAT"))) {
        text += QStringLiteral("\nFormats (a name or its number): %1\n").arg(FormatNames::listing(name));
        // The same key that exportContacts() passes to format() for this option, so the help and
        // the check of the argument use one row of the format table.
        const QString perContact = FormatNames::listing(name + QStringLiteral(" --per-contact"));
        // Looks at the option list of the command table, so the extra line appears only for a
        // command that accepts the option.
        if (QLatin1String(row.options).contains(QLatin1String("--per-contact")))
            text += QStringLiteral("  with --per-contact: %1\n").arg(perContact);
    }
    // The emoji examples hold a four-byte character; read as Latin-1 it would come out as four
    // wrong ones.
    if (help && *help->example)
        text += QStringLiteral("\nExample:\n  %1\n").arg(QString::fromUtf8(help->example));
    return text;
}

// A command of one word is an area of its own, so "demo" gives the help of that single command.
QString CommandHelp::areaText(const QString &area)
{
    QStringList parts;
    for (const CommandRow *row = CommandTable::rows(); row->area; ++row) {
        if (area == QLatin1String(row->area))
            parts << text(*row);
    }
    // Each text already ends in a line break, so the one added here leaves a blank line between
    // commands. With no matching row the list is empty and so is the result.
    return parts.join(QLatin1Char('\n'));
}
