#pragma once

class CommandContext;

// emoji html TEXT [--cell COLOR]
// emoji pieces TEXT
namespace EmojiCommands {

int html(CommandContext &context);
int pieces(CommandContext &context);

} // namespace EmojiCommands
