#pragma once

#include "job/backupexport.h"

#include <QString>

class CommandContext;
class ProgressReporter;

// How the tool tells a whole export as it runs and once it is done: the step's words before
// the bar, then each result's line, what a stop kept or the summary, and the start page.
class ExportLines
{
public:
    // Hands the export's progress to reporter, which draws it and passes its stop back.
    static void follow(BackupExport &job, ProgressReporter &reporter);
    // Ends the progress and prints each warning once on standard error.
    static void finish(CommandContext &context, const BackupExport &job, ProgressReporter &reporter);
    // Prints what a run that got to its steps did, naming each result from dir as it was
    // given; returns the status of its last line: 0 when every result was written, else 1.
    static int print(CommandContext &context, const BackupExport &job, BackupExport::Outcome outcome,
                     const QString &dir);
};
