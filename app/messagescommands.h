#pragma once

class CommandContext;

// messages export FORMAT DATA.json OUT
namespace MessagesCommands {

int exportMessages(CommandContext &context);

} // namespace MessagesCommands
