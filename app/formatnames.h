#pragma once

#include "frame/datatypes.h"

#include <QString>
#include <QStringList>

// The FORMAT argument: a name of the table or any integer, which passes through unchanged so
// that the entry class gives its own answer for a code it does not handle.
class FormatNames
{
public:
    static bool parse(const QString &text, DATA_FT &format);
    static QString name(DATA_FT format);
    // "csv 1, vcard 2, ..." for usage and error texts.
    static QString listing();
};
