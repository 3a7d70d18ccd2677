#pragma once

#include "mediasniff.h"

#include <QString>

// Writes what a browser plays from a sound or film FFmpeg reads: the sound as AAC, the
// pictures as H.264 (made smaller to fit maxSide), in an MP4 file. One packet at a time
// passes through, so a file of any length needs the memory of a few frames.
class AvTranscoder
{
public:
    struct Limits {
        int maxSide = 1280;           // the longer side of the pictures written
        double maxSeconds = 600;      // a file decoding past this is given up
    };
    // Sound only: the first sound stream, into an .m4a file. durationMs is what was written.
    static bool toM4a(const QString &source, MediaSniff::Format format, const QString &target,
                      const Limits &limits, qint64 &durationMs, QString &problem);
    // A film: its first picture stream and sound stream, into an .mp4 file.
    static bool toMp4(const QString &source, MediaSniff::Format format, const QString &target,
                      const Limits &limits, qint64 &durationMs, QString &problem);
};
