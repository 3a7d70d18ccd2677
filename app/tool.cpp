#include "tool.h"

#include "commandtable.h"
#include "formatnames.h"

namespace {

const char kExportOptions[] = " --cancel-after= --quiet";

QString commandName(const CommandRow &row)
{
    return *row.action ? QStringLiteral("%1 %2").arg(QLatin1String(row.area), QLatin1String(row.action))
                       : QLatin1String(row.area);
}

} // namespace

QString Tool::usage()
{
    QString text = QStringLiteral("Usage:\n");
    for (const CommandRow *row = CommandTable::rows(); row->area; ++row)
        text += QStringLiteral("  pdexport %1 %2\n").arg(commandName(*row), QLatin1String(row->synopsis));
    text += QStringLiteral(
        "  pdexport --help | --version\n"
        "\n"
        "Every export also takes --cancel-after N (ask the export to stop on the N-th progress\n"
        "call) and --quiet (no progress output); its last line is \"status: N\".\n"
        "FORMAT is a name or a numeric code: %1.\n"
        "Exit status: 0 the library reported success, 1 it reported anything else,\n"
        "2 a usage error or a bad phone-data file.\n").arg(FormatNames::listing());
    return text;
}

int Tool::run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
    return execute(arguments, out, err, CommandContext::Settings());
}

int Tool::execute(const QStringList &arguments, QTextStream &out, QTextStream &err,
                  const CommandContext::Settings &settings, int *status)
{
    const QString first = arguments.value(0);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")
        || first == QLatin1String("help")) {
        out << usage();
        return 0;
    }
    if (first == QLatin1String("--version")) {
        out << "pdexport " PDEXPORT_VERSION "\n";
        return 0;
    }
    if (arguments.isEmpty()) {
        err << usage();
        return 2;
    }

    const CommandRow *row = CommandTable::find(first, arguments.value(1));
    if (!row) {
        err << "pdexport: unknown command \"" << arguments.mid(0, 2).join(QLatin1Char(' '))
            << "\"; see pdexport --help\n";
        return 2;
    }
    const int words = *row->action ? 2 : 1;
    const QStringList rest = arguments.mid(words);
    if (rest.contains(QLatin1String("--help")) && !rest.contains(QLatin1String("--"))) {
        out << "Usage: pdexport " << commandName(*row) << ' ' << row->synopsis << '\n';
        return 0;
    }

    ArgumentList parsed;
    QString options = QLatin1String(row->options);
    if (row->isExport)
        options += QLatin1String(kExportOptions);
    CommandContext context(parsed, out, err, settings);
    if (!parsed.parse(rest, options))
        return context.fail(QStringLiteral("%1 (usage: pdexport %2 %3)")
                                .arg(parsed.error(), commandName(*row), QLatin1String(row->synopsis)));
    const int count = parsed.positional().size();
    if (count < row->minArguments || count > row->maxArguments)
        return context.fail(QStringLiteral("%1 arguments for %2 (usage: pdexport %2 %3)")
                                .arg(count < row->minArguments ? QStringLiteral("too few")
                                                               : QStringLiteral("too many"),
                                     commandName(*row), QLatin1String(row->synopsis)));
    int cancelAfter = 0;
    if (parsed.isSet(QStringLiteral("--cancel-after"))
        && !context.integerOption(QStringLiteral("--cancel-after"), 1, cancelAfter))
        return 2;

    const int exitStatus = row->run(context);
    if (status)
        *status = context.status();
    out.flush();
    err.flush();
    return exitStatus;
}
