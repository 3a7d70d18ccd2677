#pragma once

#include "mediaentry.h"

#include <QString>

// What a conversation page's bubble holds for a prepared attachment: the picture, player or
// poster, always linked to the original, with its name, length and any note; or, when nothing
// can be shown, the file's name, size and a line saying why.
class MediaMarkup
{
public:
    // The page's folder as written, and where it is moved once written (a staged export;
    // empty: it stays): files inside are linked from the one, the others from the other.
    struct Place {
        QString written;
        QString placed;
    };

    // side bounds the picture or film as shown.
    static QString html(const MediaEntry::Result &result, const Place &page, int side);

    // A file as the page links it: relative to the page's folder, each step percent-encoded.
    static QString link(const Place &page, const QString &path);
    // A length as players show it: "0:02", "12:34", "1:02:03".
    static QString durationText(qint64 ms);
    // A byte count as the page prints it: "999 B", "0.98 KB", "1.5 KB", "1.5e+02 KB".
    static QString sizeText(qint64 bytes);
};
