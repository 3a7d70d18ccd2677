#pragma once

#include "pdexport_global.h"

#include <QString>

// The output folder checks every export shares, with the system's words for what went wrong.
class PDEXPORT_EXPORT OutputFolder
{
public:
    // Makes the folder and its missing parents; on failure, problem says which and why.
    static bool make(const QString &path, QString &problem);
    // Why writing the file (or into the folder) at path fails, as far as the tool can see:
    // "cannot write into out: Permission denied"; empty when it sees nothing wrong.
    static QString writeProblem(const QString &path, bool isFolder);
    // Whether path, made or not yet, lies in folder or is it, links followed.
    static bool liesInside(const QString &path, const QString &folder);
};
