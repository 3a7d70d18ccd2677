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
     "--per-contact", true, 2, &ContactsCommands::exportContacts},
    {"contacts", "import", "FORMAT FILE [--groups DATA.json] [-o OUT.json]", 2, 2,
     "--groups= -o=", false, -1, &ContactsCommands::importContacts},
    {"messages", "export", "FORMAT DATA.json OUT", 3, 3,
     "", true, 2, &MessagesCommands::exportMessages},
    {"records", "export", "FORMAT DATA.json SET DIR --owner NAME --kind NAME [--count N] [--marked-only]", 4, 4,
     "--owner= --kind= --count= --marked-only", true, 3, &RecordsCommands::exportRecords},
    {"emoji", "html", "TEXT [--cell COLOR]", 1, 1,
     "--cell=", false, -1, &EmojiCommands::html},
    {"emoji", "pieces", "TEXT", 1, 1,
     "", false, -1, &EmojiCommands::pieces},
    {"backup", "info", "BACKUP [--json] [--password-file FILE]", 1, 1,
     "--json --password-file=", false, -1, &BackupCommands::info},
    {"backup", "read", "BACKUP -o OUT.json [--only KINDS] [--since DATE] [--until DATE] [--conversation TEXT]... [--password-file FILE]", 1, 2,
     "-o= --only= --since= --until= --conversation= --password-file=", true, -1, &BackupCommands::read},
    {"backup", "export", "BACKUP DIR [--only KINDS] [--since DATE] [--until DATE] [--conversation TEXT]... [--jobs N] [--media original] [--password-file FILE]", 2, 2,
     "--only= --since= --until= --conversation= --jobs= --media= --password-file=", true, 1, &BackupCommands::exportAll},
    {"demo", "", "[DIR]", 0, 1,
     "", false, 0, &DemoCommand::run},
    {nullptr, nullptr, nullptr, 0, 0, nullptr, false, -1, nullptr}
};

} // namespace

const CommandRow *CommandTable::rows()
{
    return kCommands;
}

// The area must match exactly, in case too.
const CommandRow *CommandTable::find(const QString &area, const QString &action)
{
    for (const CommandRow *row = kCommands; row->area; ++row) {
        if (area != QLatin1String(row->area))
            continue;
        // A row without an action matches on its area alone, since the second word may be an
        // argument: "demo out" finds demo. Such a row would hide later rows of its area.
        if (!*row->action || action == QLatin1String(row->action))
            return row;
    }
    return nullptr;
}
