#pragma once

#include "mediasniff.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

struct AVFormatContext;

// A sound, film or still picture opened by FFmpeg's libraries, through the one demuxer its
// first bytes name: what its streams are, how long it lasts, and its first picture.
class AvMedia
{
public:
    struct Info {
        QString videoCodec;     // FFmpeg's codec name: "h264", "hevc"; empty without a picture stream
        QString audioCodec;     // "aac", "opus", "amr_nb", "pcm_s16le"; empty without sound
        QSize frame;            // the picture as stored
        int rotation = 0;       // degrees the picture is turned clockwise when shown: 0, 90, 180, 270
        qint64 durationMs = -1; // -1 when the file does not say
        int videoStream = -1;
        int audioStream = -1;
    };

    AvMedia();
    ~AvMedia();
    AvMedia(const AvMedia &) = delete;
    AvMedia &operator=(const AvMedia &) = delete;

    // Reads the header and finds the streams; false with a line saying why.
    bool open(const QString &path, MediaSniff::Format format, QString &problem);
    const Info &info() const { return m_info; }
    // The first picture of the picture stream, turned as it is shown; alpha tells whether it
    // has transparency.
    bool firstPicture(QImage &image, bool &alpha, QString &problem);

    // FFmpeg's demuxer for a sniffed format; nullptr where FFmpeg does not read it.
    static const char *demuxerFor(MediaSniff::Format format);
    // Quiets FFmpeg's own messages once for the process: problems are reported as lines.
    static void quietLibraries();
    // Opens path with the one demuxer given, as a local file only; FFmpeg's error code.
    static int openInput(AVFormatContext **context, const QString &path, const char *demuxer);

private:
    struct FormatClose {
        void operator()(AVFormatContext *context) const;
    };
    std::unique_ptr<AVFormatContext, FormatClose> m_format;
    Info m_info;
};
