#pragma once

#include "backupkindreader.h"

// The call history: one plain record per call, with the contact's name when the number matches one.
class PDEXPORT_EXPORT CallsReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;
};
