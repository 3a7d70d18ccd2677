#pragma once

#include "pdexport_global.h"

// A printf-style log line, written to standard error only when PDEXPORT_LOG is set.
PDEXPORT_EXPORT void Log(const char *module, int level, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
