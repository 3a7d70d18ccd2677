#include "mediasniff.h"

#include <QFileInfo>

#include <cstring>

namespace {

// One row a signature: the bytes at an offset.
struct Signature {
    MediaSniff::Format format;
    int offset;
    const char *bytes;
    int size;
};

const Signature kSignatures[] = {
    {MediaSniff::Jpeg,     0, "\xFF\xD8\xFF", 3},
    {MediaSniff::Png,      0, "\x89PNG\r\n\x1A\n", 8},
    {MediaSniff::Gif,      0, "GIF87a", 6},
    {MediaSniff::Gif,      0, "GIF89a", 6},
    {MediaSniff::Bmp,      0, "BM", 2},
    {MediaSniff::Tiff,     0, "II*\0", 4},
    {MediaSniff::Tiff,     0, "MM\0*", 4},
    {MediaSniff::Caf,      0, "caff", 4},
    {MediaSniff::Amr,      0, "#!AMR", 5},
    {MediaSniff::Mp3,      0, "ID3", 3},
    {MediaSniff::Flac,     0, "fLaC", 4},
    {MediaSniff::Ogg,      0, "OggS", 4},
    {MediaSniff::Matroska, 0, "\x1A\x45\xDF\xA3", 4},
};

// ISO media brands of still pictures; every other brand is a film or a sound.
const char *const kHeifBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif"};

// QuickTime files from before the file-type box start with one of these boxes.
const char *const kQuickTimeBoxes[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};

// The claims a file name makes, by suffix.
struct NameClaim {
    const char *suffix;
    MediaSniff::Family family;
};
const NameClaim kNameClaims[] = {
    {"jpg", MediaSniff::PictureFamily}, {"jpeg", MediaSniff::PictureFamily},
    {"png", MediaSniff::PictureFamily}, {"gif", MediaSniff::PictureFamily},
    {"webp", MediaSniff::PictureFamily}, {"bmp", MediaSniff::PictureFamily},
    {"heic", MediaSniff::PictureFamily}, {"heif", MediaSniff::PictureFamily},
    {"heics", MediaSniff::PictureFamily}, {"tif", MediaSniff::PictureFamily},
    {"tiff", MediaSniff::PictureFamily},
    {"caf", MediaSniff::SoundFamily}, {"amr", MediaSniff::SoundFamily},
    {"mp3", MediaSniff::SoundFamily}, {"wav", MediaSniff::SoundFamily},
    {"flac", MediaSniff::SoundFamily}, {"ogg", MediaSniff::SoundFamily},
    {"opus", MediaSniff::SoundFamily}, {"m4a", MediaSniff::ContainerFamily},
    {"mov", MediaSniff::ContainerFamily}, {"mp4", MediaSniff::ContainerFamily},
    {"m4v", MediaSniff::ContainerFamily}, {"3gp", MediaSniff::ContainerFamily},
    {"webm", MediaSniff::ContainerFamily}, {"mkv", MediaSniff::ContainerFamily},
};

struct FormatWords {
    MediaSniff::Format format;
    const char *words;
};
const FormatWords kWords[] = {
    {MediaSniff::Unknown, "unknown file"},
    {MediaSniff::Jpeg, "JPEG picture"}, {MediaSniff::Png, "PNG picture"},
    {MediaSniff::Gif, "GIF picture"}, {MediaSniff::WebP, "WebP picture"},
    {MediaSniff::Bmp, "BMP picture"}, {MediaSniff::Heif, "HEIC picture"},
    {MediaSniff::Tiff, "TIFF picture"}, {MediaSniff::Caf, "CAF audio"},
    {MediaSniff::Amr, "AMR audio"}, {MediaSniff::Mp3, "MP3 audio"},
    {MediaSniff::Wav, "WAV audio"}, {MediaSniff::Flac, "FLAC audio"},
    {MediaSniff::Ogg, "Ogg file"}, {MediaSniff::IsoMedia, "QuickTime/MP4 file"},
    {MediaSniff::Matroska, "Matroska/WebM file"},
};

bool at(const QByteArray &head, int offset, const char *bytes, int size)
{
    return head.size() >= offset + size && std::memcmp(head.constData() + offset, bytes, size) == 0;
}

} // namespace

MediaSniff::Format MediaSniff::sniff(const QByteArray &head)
{
    for (const Signature &row : kSignatures) {
        if (at(head, row.offset, row.bytes, row.size))
            return row.format;
    }
    if (at(head, 0, "RIFF", 4) && at(head, 8, "WEBP", 4))
        return WebP;
    if (at(head, 0, "RIFF", 4) && at(head, 8, "WAVE", 4))
        return Wav;
    // An MPEG audio frame: eleven set bits of sync, a layer that is not the reserved one.
    if (head.size() >= 2 && uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0
        && (uchar(head.at(1)) & 0x06) != 0)
        return Mp3;
    if (at(head, 4, "ftyp", 4)) {
        // The major brand, then the compatible ones after the minor version.
        const quint32 boxSize = quint32(uchar(head.at(0))) << 24 | quint32(uchar(head.at(1))) << 16
            | quint32(uchar(head.at(2))) << 8 | quint32(uchar(head.at(3)));
        const int end = int(qMin<quint32>(boxSize, quint32(head.size())));
        for (int offset = 8; offset + 4 <= end; offset += offset == 8 ? 8 : 4) {
            for (const char *brand : kHeifBrands) {
                if (at(head, offset, brand, 4))
                    return Heif;
            }
        }
        return IsoMedia;
    }
    for (const char *box : kQuickTimeBoxes) {
        if (at(head, 4, box, 4))
            return IsoMedia;
    }
    return Unknown;
}

MediaSniff::Family MediaSniff::family(Format format)
{
    switch (format) {
    case Jpeg: case Png: case Gif: case WebP: case Bmp: case Heif: case Tiff:
        return PictureFamily;
    case Caf: case Amr: case Mp3: case Wav: case Flac: case Ogg:
        return SoundFamily;
    case IsoMedia: case Matroska:
        return ContainerFamily;
    case Unknown:
        break;
    }
    return NoFamily;
}

QString MediaSniff::words(Format format)
{
    for (const FormatWords &row : kWords) {
        if (row.format == format)
            return QLatin1String(row.words);
    }
    return QString();
}

bool MediaSniff::browserShows(Format format)
{
    return format == Jpeg || format == Png || format == Gif || format == WebP || format == Bmp;
}

MediaSniff::Family MediaSniff::familyOfName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const NameClaim &row : kNameClaims) {
        if (suffix == QLatin1String(row.suffix))
            return row.family;
    }
    return NoFamily;
}
