#pragma once

#include "backupkindreader.h"

// Safari's bookmarks with their folders, the reading list and the history visits, as one bookmark set.
class PDEXPORT_EXPORT SafariReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;
};
