#pragma once

#include "backupkindreader.h"

// SMS and iMessage: one session per conversation, handles named from the contacts, bodies
// decoded where only the archive holds them, reactions and edits folded into the message
// they belong to, attachments copied into the media folder.
class PDEXPORT_EXPORT MessagesReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;
};
