#pragma once

#include <QString>

struct CommandRow;

// The help texts of the commands: one row a command in commandhelp.cpp, so a new command adds
// its words beside its row in the command table.
class CommandHelp
{
public:
    // What the command does, its arguments, options, formats and an example.
    static QString text(const CommandRow &row);
    // The help of every command of an area ("contacts"), or a null text for an unknown area.
    static QString areaText(const QString &area);
    // "contacts export", "demo"
    static QString commandName(const CommandRow &row);
};
