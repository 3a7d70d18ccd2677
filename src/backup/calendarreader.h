#pragma once

#include "backupkindreader.h"

// Calendar events with their repeat rule in the record's rule text, alarm, location and calendar.
class PDEXPORT_EXPORT CalendarReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;
};

class QString;

namespace CalendarRules {
// The record's rule text, interval*frequency*details, from the phone's columns; details keep
// one weekday (the last; a position moves to S=), month days and months as the export reads them.
PDEXPORT_EXPORT QString ruleText(qint64 frequency, qint64 interval, const QString &specifier);
} // namespace CalendarRules
