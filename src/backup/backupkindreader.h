#pragma once

#include "pdexport_global.h"

#include "backupreader.h"

#include <QtGlobal>

class BackupContents;

// Reads one kind of data (contacts, calls, ...) out of a backup. A new kind is a subclass and
// one row of the kind table in backupreader.cpp.
class PDEXPORT_EXPORT BackupKindReader
{
public:
    virtual ~BackupKindReader();

    // How many records the backup holds; -1 when it holds none of the kind's databases.
    virtual qint64 count(BackupReader &reader) = 0;
    // The records and items a read without filters gives, or why the backup lacks the kind.
    virtual BackupReader::KindCount tally(BackupReader &reader) = 0;
    // Adds the kind's records; a missing or unexpected database is a warning, not a failure.
    // False only when the progress callback asked to stop.
    virtual bool read(BackupReader &reader, BackupContents &contents) = 0;
};
