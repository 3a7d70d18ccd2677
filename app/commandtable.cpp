#include "commandtable.h"

#include "backupcommands.h"
#include "contactscommands.h"
#include "democommand.h"
#include "emojicommands.h"
#include "messagescommands.h"
#include "recordscommands.h"

namespace {

const CommandRow kCommands[] = {
    {"contacts", "export", "FORMAT DATA.json OUT [--per-contact]", 3, 3,
     "--per-contact", true, &ContactsCommands::exportContacts},
    {"contacts", "import", "FORMAT FILE [--groups DATA.json] [-o OUT.json]", 2, 2,
     "--groups= -o=", false, &ContactsCommands::importContacts},
    {"messages", "export", "FORMAT DATA.json OUT", 3, 3,
     "", true, &MessagesCommands::exportMessages},
    {"records", "export", "FORMAT DATA.json SET DIR --owner NAME --kind NAME [--count N] [--marked-only]", 4, 4,
     "--owner= --kind= --count= --marked-only", true, &RecordsCommands::exportRecords},
    {"emoji", "html", "TEXT [--cell COLOR]", 1, 1,
     "--cell=", false, &EmojiCommands::html},
    {"emoji", "pieces", "TEXT", 1, 1,
     "", false, &EmojiCommands::pieces},
    {"backup", "info", "BACKUP [--json]", 1, 1,
     "--json", false, &BackupCommands::info},
    {"backup", "read", "BACKUP -o OUT.json [--only KINDS] [--since DATE] [--until DATE] [--conversation TEXT]...", 1, 2,
     "-o= --only= --since= --until= --conversation=", true, &BackupCommands::read},
    {"backup", "export", "BACKUP DIR [--only KINDS] [--since DATE] [--until DATE] [--conversation TEXT]... [--jobs N]", 2, 2,
     "--only= --since= --until= --conversation= --jobs=", true, &BackupCommands::exportAll},
    {"demo", "", "[DIR]", 0, 1,
     "", false, &DemoCommand::run},
    {nullptr, nullptr, nullptr, 0, 0, nullptr, false, nullptr}
};

} // namespace

const CommandRow *CommandTable::rows()
{
    return kCommands;
}

const CommandRow *CommandTable::find(const QString &area, const QString &action)
{
    for (const CommandRow *row = kCommands; row->area; ++row) {
        if (area != QLatin1String(row->area))
            continue;
        if (!*row->action || action == QLatin1String(row->action))
            return row;
    }
    return nullptr;
}
