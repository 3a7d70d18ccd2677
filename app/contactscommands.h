#pragma once

class CommandContext;

// contacts export FORMAT DATA.json OUT [--per-contact]
// contacts import FORMAT FILE [--groups DATA.json] [-o OUT.json]
namespace ContactsCommands {

int exportContacts(CommandContext &context);
int importContacts(CommandContext &context);

} // namespace ContactsCommands
