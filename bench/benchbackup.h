#pragma once

#include "benchcase.h"

// backup read, kind by kind, on a generated device folder: contacts (with a photo every tenth),
// calls, calendar events. The memory figure in the note is what reading held beyond the records.
namespace benchbackup {

BenchCase readCase(const QString &kind, const QList<int> &sizes);

} // namespace benchbackup
