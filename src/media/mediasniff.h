#pragma once

#include <QByteArray>
#include <QString>

// What a file is, told from its first bytes alone: a name or a stored type can lie, a
// signature cannot be taken for another one.
class MediaSniff
{
public:
    enum Format {
        Unknown,
        Jpeg, Png, Gif, WebP, Bmp, Heif, Tiff,          // pictures
        Caf, Amr, Mp3, Wav, Flac, Ogg,                   // sounds
        IsoMedia, Matroska,                              // films or sounds: the streams tell
    };
    enum Family { NoFamily, PictureFamily, SoundFamily, ContainerFamily };

    // The bytes needed to tell every format apart.
    static constexpr int kHeadSize = 64;

    static Format sniff(const QByteArray &head);
    static Family family(Format format);
    // The format in words, as the page's lines name it: "HEIC picture", "CAF audio".
    static QString words(Format format);
    // Whether a browser shows the format as it is (pictures only; sounds and films depend
    // on their streams).
    static bool browserShows(Format format);
    // The formats a file name's suffix claims, as a family; NoFamily for a suffix not known.
    static Family familyOfName(const QString &fileName);
};
