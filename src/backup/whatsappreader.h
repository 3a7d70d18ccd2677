#pragma once

#include "backupkindreader.h"

// WhatsApp and WhatsApp Business chats: one chat record per conversation with its messages,
// the group senders named, media and thumbnails copied into the media folder.
class PDEXPORT_EXPORT WhatsappReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;
};
