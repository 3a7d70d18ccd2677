#pragma once

#include <QSize>
#include <QString>

// The one way a file from a phone reaches a picture, sound or film decoder: what the file is,
// told from its bytes; what a browser can show of it, converted where it cannot show the
// original; or a line saying why nothing can be shown. The original is never changed.
class MediaEntry
{
public:
    enum Kind { Picture, Sound, Film, File };

    struct Options {
        bool convert = true;          // false: nothing is converted, the original is all there is
        int filmSide = 1280;          // the longer side of a converted film
        // A film converts only while its pictures (side by side, times seconds) stay under
        // this: about two minutes of a film at 1280 x 720; a longer one is shown by its poster.
        double filmPixelSeconds = 1280.0 * 720 * 120;
        double maxSeconds = 3600;     // a sound or film decoding past this is given up
    };

    struct Result {
        Kind kind = File;
        QString original;             // the file as the phone stored it
        QString shown;                // what the page shows: the original itself or a converted copy
        QString poster;               // a film's first picture, written beside the converted files
        QSize size;                   // the picture or the film's frame as shown
        qint64 durationMs = -1;       // a sound's or film's length; -1 when unknown
        qint64 bytes = 0;             // the original's size
        QString format;               // what the bytes are, in words: "HEIC picture", "CAF audio (opus)"
        QString note;                 // a line on what was done, or on a name that lies
        QString problem;              // why nothing can be shown; empty when something is
    };

    // Looks at source's bytes; what is converted goes into folder, named stem with its own
    // suffix (stem.jpg, stem.png, stem.m4a, stem.mp4 and the poster stem-poster.jpg).
    static Result prepare(const QString &source, const QString &folder, const QString &stem,
                          const Options &options);
};
