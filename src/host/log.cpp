/*
 * Writes one line as a prefix, the formatted text and a newline, after an environment test made on
 * each call.
 */
#include "log.h"

#include <QtGlobal>

#include <cstdarg>
#include <cstdio>

void Log(const char *module, int level, const char *format, ...)
{
    if (qEnvironmentVariableIsEmpty("PDEXPORT_LOG"))
        return;
    std::fprintf(stderr, "[%s:%d] ", module, level);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
