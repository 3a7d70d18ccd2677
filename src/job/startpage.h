#pragma once

#include "pdexport_global.h"

#include <QList>
#include <QString>
#include <QStringList>

// The page at the top of an export folder that links every result, kind by kind, so a person
// opens one file: each kind with what was read and left out, then its files and pages.
class PDEXPORT_EXPORT StartPage
{
public:
    struct Link {
        QString text;       // "Contacts (AOL CSV)"
        QString target;     // absolute path of a file or folder inside the export folder
    };
    struct Section {
        QString title;      // "Messages"
        QString counted;    // "2 conversations, 10004 messages"
        QStringList left;   // what was left out, one line each
        QList<Link> links;
    };

    // Writes FOLDER/index.html whole or not at all.
    static bool write(const QString &folder, const QString &owner, const QList<Section> &sections);
    static QString fileName() { return QStringLiteral("index.html"); }
};
