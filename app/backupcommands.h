#pragma once

class CommandContext;

// backup info|read|export: an iPhone backup read into the host records, then written as a
// phone-data file or exported in every format.
namespace BackupCommands {

int info(CommandContext &context);
int read(CommandContext &context);
int exportAll(CommandContext &context);

} // namespace BackupCommands
