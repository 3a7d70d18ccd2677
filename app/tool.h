#pragma once

#include "commandcontext.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The pdexport command line: finds the command's row, checks its arguments and runs it.
class Tool
{
public:
    // arguments without the program name; returns the exit status (0, 1 or 2).
    static int run(const QStringList &arguments);

    // Runs one command line with the given streams.
    static int execute(const QStringList &arguments, QTextStream &out, QTextStream &err);

    static QString usage();
};
