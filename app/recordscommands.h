#pragma once

class CommandContext;

// records export FORMAT DATA.json SET DIR --owner NAME --kind NAME [--count N] [--marked-only]
namespace RecordsCommands {

int exportRecords(CommandContext &context);

} // namespace RecordsCommands
