#pragma once

#include "pdexport_global.h"

#include <QString>

class PDEXPORT_EXPORT Utils
{
public:
    // One CSV cell: enclosed in double quotes, inner quotes doubled, when it holds a comma,
    // a quote, a tab or a line break; else unchanged.
    static QString csvEncode(const QString &text);
    // Text made safe for element content and attribute values.
    static QString htmlEncode(const QString &text);
    // Drops what Windows or POSIX file names may not hold; never "", "." or "..".
    static QString safeFileName(const QString &name);
};
