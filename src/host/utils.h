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
    // The longest name of a file or folder the common file systems take, in bytes of UTF-8.
    static constexpr int kMaxFileNameBytes = 255;
    // name + suffix, name shortened by whole characters (never a pair of surrogates or a letter
    // and its accent apart) until the whole fits in maxBytes of UTF-8; the suffix (a number, an
    // extension) is kept whole.
    static QString fittedFileName(const QString &name, const QString &suffix = QString(),
                                  int maxBytes = kMaxFileNameBytes);
};
