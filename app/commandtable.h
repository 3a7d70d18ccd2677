#pragma once

#include <QString>

class CommandContext;

// One command of the tool. Each area keeps its run function in its own file and adds one row
// to the table in commandtable.cpp.
struct CommandRow {
    const char *area;       // "contacts"
    const char *action;     // "export"; empty for a command of one word ("demo")
    const char *synopsis;   // the arguments as the usage text shows them
    int minArguments;       // positional arguments after the command words
    int maxArguments;
    const char *options;    // ArgumentList options: "--per-contact --groups= -o="
    bool isExport;          // takes --cancel-after and --quiet, ends with "status: N"
    int outputArgument;     // the positional argument naming where it writes, or -1
    int (*run)(CommandContext &context);
};

class CommandTable
{
public:
    // The rows in usage order, ended by a row whose area is null.
    static const CommandRow *rows();
    // The row for the first one or two words of a command line, or null.
    static const CommandRow *find(const QString &area, const QString &action);
};


