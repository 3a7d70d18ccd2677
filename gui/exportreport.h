#pragma once

#include "job/backupexport.h"

#include <QString>

// What the window's Status says of a finished export: each result as the tool's line names
// it, what failed and why, the warnings, the summary, and how it ended.
class ExportReport
{
public:
    static QString text(const BackupExport &result, BackupExport::Outcome outcome);
};
