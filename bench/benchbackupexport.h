#pragma once

#include "benchcase.h"

// A phone backup made for timing: a device folder whose message store (or chat store) holds
// the given number of messages spread over conversations of a thousand messages.
QList<BenchCase> backupExportCases();
