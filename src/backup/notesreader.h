#pragma once

#include "backupkindreader.h"

// Notes: the notes app's store (and the old store of early systems) as note records with
// their plain text and the pictures the backup holds; locked notes are counted, not read.
class PDEXPORT_EXPORT NotesReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;
};
