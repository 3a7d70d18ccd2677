#pragma once

class CommandContext;

// demo [DIR]: exports the sample phone compiled into the tool into DIR, one folder per kind.
namespace DemoCommand {

int run(CommandContext &context);

} // namespace DemoCommand
