#include "tool.h"

#include "commandhelp.h"
#include "commandtable.h"
#include "formatnames.h"

namespace {

// Appended to a row's own options, so the leading space is needed to part the two lists. Names
// ending in '=' take a value.
const char kExportOptions[] = " --cancel-after= --quiet --progress= --keep-partial";

bool isHelpOption(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// The commands of an area, "export, import"; empty for a word that is no area.
QString areaActions(const QString &area)
{
    QStringList actions;
    // The table ends at a row with a null area. A row with an empty action is a command of one
    // word and has nothing to list here.
    for (const CommandRow *row = CommandTable::rows(); row->area; ++row) {
        if (area == QLatin1String(row->area) && *row->action)
            actions << QLatin1String(row->action);
    }
    return actions.join(QStringLiteral(", "));
}

// The help of "help WORDS" or "WORDS --help": one command, an area's commands, or the usage.
int printHelp(const QStringList &words, QTextStream &out, QTextStream &err)
{
    if (words.isEmpty()) {
        out << Tool::usage();
        return 0;
    }
    const CommandRow *row = CommandTable::find(words.value(0), words.value(1));
    // A row with an action counts only when both words were given, so "help contacts" goes on to
    // the text for the whole area.
    if (row && (!*row->action || words.size() >= 2)) {
        out << CommandHelp::text(*row);
        return 0;
    }
    const QString area = CommandHelp::areaText(words.value(0));
    // A second word that matched no command must end in the error below, not in the area's help.
    if (!area.isEmpty() && words.size() == 1) {
        out << area;
        return 0;
    }
    err << "pdexport: no command \"" << words.join(QLatin1Char(' ')) << "\"; see pdexport --help\n";
    return 2;
}

} // namespace

QString Tool::usage()
{
    QString text = QStringLiteral("Usage:\n");
    for (const CommandRow *row = CommandTable::rows(); row->area; ++row)
        text += QStringLiteral("  pdexport %1 %2\n").arg(CommandHelp::commandName(*row),
                                                         QLatin1String(row->synopsis));
    // arg() works on this literal before it is appended, so a percent sign in a synopsis above is
    // not taken for a placeholder.
    text += QStringLiteral(
        "  pdexport help COMMAND | COMMAND --help\n"
        "  pdexport --help | --version\n"
        "\n"
        "Every export also takes --quiet (no progress output), --progress=all (one line per\n"
        "progress call), --cancel-after N (ask the export to stop on the N-th progress call) and\n"
        "--keep-partial (a stopped export replaces an earlier file); its last line is \"status: N\".\n"
        "An export makes its output folder when it is missing, and replaces an earlier file only\n"
        "when it succeeds.\n"
        "FORMAT is a name or a numeric code: %1.\n"
        "Exit status: 0 the library reported success, 1 it reported anything else,\n"
        "2 a usage error or a bad phone-data file, 130 stopped by Ctrl-C.\n").arg(FormatNames::listing());
    return text;
}

int Tool::run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
    return execute(arguments, out, err);
}

int Tool::execute(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString first = arguments.value(0);
    if (isHelpOption(first))
        return printHelp(QStringList(), out, err);
    if (first == QLatin1String("help"))
        return printHelp(arguments.mid(1), out, err);
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        out << "pdexport " PDEXPORT_VERSION "\n";
        return 0;
    }
    if (arguments.isEmpty()) {
        err << usage();
        return 2;
    }

    const CommandRow *row = CommandTable::find(first, arguments.value(1));
    if (!row) {
        // "pdexport contacts --help": the area is known, the help of its commands is asked.
        if (isHelpOption(arguments.value(1)) && !CommandHelp::areaText(first).isEmpty())
            return printHelp({first}, out, err);
        const QString actions = areaActions(first);
        if (!actions.isEmpty()) {
            const QString second = arguments.value(1);
            err << "pdexport: " << first
                << (second.isEmpty() ? QStringLiteral(" needs a command")
                                     : QStringLiteral(" has no command \"%1\"").arg(second))
                << " (it has: " << actions << "); see pdexport help " << first << '\n';
            return 2;
        }
        err << "pdexport: unknown command \"" << arguments.mid(0, 2).join(QLatin1Char(' '))
            << "\"; see pdexport --help\n";
        return 2;
    }
    const int words = *row->action ? 2 : 1;
    const QStringList rest = arguments.mid(words);
    const int optionsEnd = rest.contains(QLatin1String("--")) ? rest.indexOf(QLatin1String("--"))
                                                               : rest.size();
    for (int i = 0; i < optionsEnd; ++i) {
        if (isHelpOption(rest.at(i))) {
            out << CommandHelp::text(*row);
            return 0;
        }
    }

    ArgumentList parsed;
    QString options = QLatin1String(row->options);
    if (row->isExport)
        options += QLatin1String(kExportOptions);
    const QString name = CommandHelp::commandName(*row);
    CommandContext context(parsed, out, err);
    context.setCommand(name);
    const QString seeHelp = QStringLiteral("(usage: pdexport %1 %2; see pdexport help %1)")
                                .arg(name, QLatin1String(row->synopsis));
    if (!parsed.parse(rest, options))
        return context.fail(QStringLiteral("%1 %2").arg(parsed.error(), seeHelp));
    const int count = parsed.positional().size();
    if (count < row->minArguments || count > row->maxArguments)
        return context.fail(QStringLiteral("%1 arguments for %2 %3")
                                .arg(count < row->minArguments ? QStringLiteral("too few")
                                                               : QStringLiteral("too many"),
                                     name, seeHelp));
    int cancelAfter = 0;
    if (parsed.isSet(QStringLiteral("--cancel-after"))
        && !context.integerOption(QStringLiteral("--cancel-after"), 1, cancelAfter))
        return 2;
    if (parsed.isSet(QStringLiteral("--progress"))
        && parsed.value(QStringLiteral("--progress")) != QLatin1String("all"))
        return context.fail(QStringLiteral("--progress takes only \"all\", not \"%1\"")
                                .arg(parsed.value(QStringLiteral("--progress"))));

    // An output path is judged as it was given, before anything is made: a blank one would
    // otherwise name a file of blanks, or with "" the folder's parent, the root.
    const bool blankOutput = row->outputArgument >= 0 && row->outputArgument < count
        && parsed.positional().at(row->outputArgument).trimmed().isEmpty();
    const bool blankDataFile = parsed.isSet(QStringLiteral("-o"))
        && parsed.value(QStringLiteral("-o")).trimmed().isEmpty();
    int exitStatus = 1;
    if (blankOutput || blankDataFile) {
        context.tell(blankOutput ? QStringLiteral("the output path is empty")
                                 : QStringLiteral("the output path after -o is empty"));
        // The library's own answer to a blank path.
        if (row->isExport)
            exitStatus = context.reportStatus(-1);
    } else {
        exitStatus = row->run(context);
    }
    out.flush();
    err.flush();
    return exitStatus;
}
