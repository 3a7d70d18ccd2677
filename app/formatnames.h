#pragma once

#include "frame/datatypes.h"

#include <QString>
#include <QStringList>

// The FORMAT argument: a name of the table or any integer, which passes through unchanged so
// that the entry class gives its own answer for a code it does not handle. Which names each
// command writes is a table too, so a name a command cannot write is a usage error.
class FormatNames
{
public:
    static bool parse(const QString &text, DATA_FT &format);
    static QString name(DATA_FT format);
    // "csv 1, vcard 2, ..." for usage and error texts.
    static QString listing();

    // The formats of a command ("contacts export", "contacts export --per-contact"); a command
    // without a row takes every format.
    static bool handles(const QString &command, DATA_FT format);
    static QString listing(const QString &command);
    // Whether the text is a name rather than a number.
    static bool isName(const QString &text);
};
