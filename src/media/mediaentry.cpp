/*
 * Decides for one file what the page can show and fills a Result on the way. prepare() checks that
 * the file is there, sniffs its first bytes and then sends it down the picture path or the sound
 * and film path. Each path first asks whether a browser plays the original as it is, and converts
 * only when it does not and the options allow it. Failures are not thrown but written into the
 * Result: problem when nothing can be shown, note when something still is.
 */
#include "mediaentry.h"

#include "avmedia.h"
#include "avtranscoder.h"
#include "heifpicture.h"
#include "mediasniff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// What a browser plays as it is: a container and the codecs it may hold; an empty video
// codec stands for a sound alone.
struct Playable {
    MediaSniff::Format container;
    const char *video;
    const char *audio;   // "" for none
};
// A file passes only when container, video codec and audio codec all match one row. A film without
// sound therefore needs its own row with an empty audio codec, and a pair not listed, such as vp8
// with opus, is converted.
const Playable kPlayable[] = {
    {MediaSniff::IsoMedia, "h264", ""},    {MediaSniff::IsoMedia, "h264", "aac"},
    {MediaSniff::IsoMedia, "h264", "mp3"}, {MediaSniff::IsoMedia, "", "aac"},
    {MediaSniff::IsoMedia, "", "mp3"},     {MediaSniff::IsoMedia, "", "flac"},
    {MediaSniff::IsoMedia, "", "opus"},    {MediaSniff::Matroska, "vp8", ""},
    {MediaSniff::Matroska, "vp8", "vorbis"}, {MediaSniff::Matroska, "vp9", ""},
    {MediaSniff::Matroska, "vp9", "opus"}, {MediaSniff::Matroska, "av1", ""},
    {MediaSniff::Matroska, "av1", "opus"}, {MediaSniff::Matroska, "", "opus"},
    {MediaSniff::Matroska, "", "vorbis"},  {MediaSniff::Mp3, "", "mp3"},
    {MediaSniff::Ogg, "", "opus"},         {MediaSniff::Ogg, "", "vorbis"},
    {MediaSniff::Ogg, "", "flac"},         {MediaSniff::Flac, "", "flac"},
    {MediaSniff::Wav, "", "pcm_s16le"},    {MediaSniff::Wav, "", "pcm_u8"},
    {MediaSniff::Wav, "", "pcm_f32le"},
};

// Converted pictures: JPEG at this quality, PNG where there is transparency.
constexpr int kJpegQuality = 90;

// A null QString equals an empty literal, so a caller may pass QString() for a missing stream.
bool playable(MediaSniff::Format container, const QString &video, const QString &audio)
{
    for (const Playable &row : kPlayable) {
        if (row.container == container && video == QLatin1String(row.video) && audio == QLatin1String(row.audio))
            return true;
    }
    return false;
}

QString suffixOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QStringLiteral("no suffix") : QLatin1Char('.') + suffix;
}

// Whether the name claims a kind the bytes are not.
bool nameLies(const QString &path, MediaSniff::Format format)
{
    // A name whose suffix belongs to no known family claims nothing, so it cannot lie.
    const MediaSniff::Family claimed = MediaSniff::familyOfName(path);
    const MediaSniff::Family is = MediaSniff::family(format);
    if (claimed == MediaSniff::NoFamily || claimed == is)
        return false;
    // A container holds sounds or films: a sound's name on one is no lie, nor a container's
    // name on a sound.
    if (claimed == MediaSniff::ContainerFamily || is == MediaSniff::ContainerFamily)
        return claimed == MediaSniff::PictureFamily || is == MediaSniff::PictureFamily;
    return true;
}

// Writes a picture for the page: PNG where it has transparency, else JPEG.
bool savePicture(const QImage &image, bool alpha, const QString &stem, MediaEntry::Result &result)
{
    // JPEG holds no transparency, so PNG is chosen when the caller reports alpha and the image has
    // a channel to store it.
    const bool png = alpha && image.hasAlphaChannel();
    const QString path = stem + QLatin1String(png ? ".png" : ".jpg");
    // A failed save can leave a partial file behind; it is removed. Result.shown is set only after
    // a successful save, so it does not point at a broken copy.
    if (!(png ? image.save(path, "PNG") : image.convertToFormat(QImage::Format_RGB888).save(path, "JPEG", kJpegQuality))) {
        QFile::remove(path);
        result.problem = QStringLiteral("the converted picture cannot be written into %1")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    result.shown = path;
    result.size = image.size();
    return true;
}

// Three ways out: a format browsers show is linked as it is, HEIF goes to libheif with FFmpeg as
// second choice, and the other formats are decoded by FFmpeg. The kind is Picture even when a
// problem is reported.
void preparePicture(MediaSniff::Format format, const QString &stem, const MediaEntry::Options &options,
                    MediaEntry::Result &result)
{
    result.kind = MediaEntry::Picture;
    if (MediaSniff::browserShows(format)) {
        QImageReader reader(result.original);
        // Without this the reader would go by the suffix, which may not match the bytes.
        reader.setDecideFormatFromContent(true);
        // The size is asked for without decoding the pixels; it is invalid when the reader cannot
        // tell it. The flag tested next is a bit shared by the 90 and 270 degree turns, so a photo
        // stored as 4000 x 3000 gets a 3000 x 4000 box for either.
        result.size = reader.size();
        // Browsers draw a photo turned as its EXIF orientation says; its box is turned too.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            result.size.transpose();
        result.shown = result.original;
        return;
    }
    QString problem;
    if (format == MediaSniff::Heif) {
        QSize size;
        bool alpha = false;
        // Without conversion the file is only peeked at: its size is kept for the Result, and a
        // damaged file gives libheif's reason in place of the general one.
        if (!options.convert) {
            if (HeifPicture::peek(result.original, size, alpha, problem))
                result.size = size;
            result.problem = problem.isEmpty() ? QStringLiteral("kept as stored: a browser cannot show a HEIC picture")
                                               : problem;
            return;
        }
        QImage image;
        if (HeifPicture::read(result.original, image, problem)) {
            savePicture(image, image.hasAlphaChannel(), stem, result);
            return;
        }
        // A sequence of pictures (an animated sticker) is a film to FFmpeg: its first one shows.
        AvMedia media;
        // FFmpeg's reason goes into its own string, so when both decoders fail the page gives
        // libheif's.
        QString second;
        bool alphaFrame = false;
        if (media.open(result.original, format, second) && media.firstPicture(image, alphaFrame, second)) {
            savePicture(image, alphaFrame, stem, result);
            return;
        }
        result.problem = problem;
        return;
    }
    if (!options.convert) {
        result.problem = QStringLiteral("kept as stored: a browser cannot show a %1").arg(result.format);
        return;
    }
    AvMedia media;
    QImage image;
    bool alpha = false;
    // The order matters: a picture is asked for only once the file has opened, and whichever step
    // fails leaves its reason in problem.
    if (media.open(result.original, format, problem) && media.firstPicture(image, alpha, problem))
        savePicture(image, alpha, stem, result);
    else
        result.problem = problem;
}

// Opens the file with FFmpeg and splits on whether it has a picture stream. A sound is linked or
// converted to .m4a; a film gets a poster first and is then linked, converted to .mp4 or left with
// the poster alone.
void prepareStreams(MediaSniff::Format format, const QString &stem, const MediaEntry::Options &options,
                    MediaEntry::Result &result)
{
    AvMedia media;
    QString problem;
    if (!media.open(result.original, format, problem)) {
        // A file that does not open is still a sound when its bytes say so; a container could be
        // either, so it stays a plain File.
        result.kind = MediaSniff::family(format) == MediaSniff::SoundFamily ? MediaEntry::Sound : MediaEntry::File;
        result.problem = problem;
        return;
    }
    const AvMedia::Info &info = media.info();
    result.durationMs = info.durationMs;
    QStringList codecs;
    // Empty codec names are skipped, so a film reads "(h264, aac)" and a sound just "(opus)".
    for (const QString &codec : {info.videoCodec, info.audioCodec}) {
        if (!codec.isEmpty())
            codecs.append(codec);
    }
    result.format += QStringLiteral(" (%1)").arg(codecs.join(QStringLiteral(", ")));
    AvTranscoder::Limits limits;
    limits.maxSide = options.filmSide;
    limits.maxSeconds = options.maxSeconds;

    if (info.videoStream < 0) {
        result.kind = MediaEntry::Sound;
        if (playable(format, QString(), info.audioCodec)) {
            result.shown = result.original;
            return;
        }
        if (!options.convert) {
            result.problem = QStringLiteral("kept as stored: a browser cannot play a %1").arg(result.format);
            return;
        }
        const QString target = stem + QLatin1String(".m4a");
        // Kept apart from the Result, so a failed conversion leaves the length read from the
        // original.
        qint64 duration = -1;
        if (!AvTranscoder::toM4a(result.original, format, target, limits, duration, problem)) {
            result.problem = problem;
            return;
        }
        result.shown = target;
        result.durationMs = duration;
        return;
    }

    result.kind = MediaEntry::Film;
    // The frame is measured as stored, before turning: 1920 x 1080 with a rotation of 90 is shown
    // as 1080 x 1920.
    const bool turned = info.rotation == 90 || info.rotation == 270;
    result.size = turned ? info.frame.transposed() : info.frame;
    const bool asItIs = playable(format, info.videoCodec, info.audioCodec);
    if (!options.convert) {
        if (asItIs)
            result.shown = result.original;
        else
            result.problem = QStringLiteral("kept as stored: a browser cannot play a %1").arg(result.format);
        return;
    }
    // The first picture is both the poster and the proof that the pictures decode.
    QImage poster;
    bool alpha = false;
    // Runs even for a film the browser could play as it is: one whose first picture does not
    // decode is reported as a problem and not linked as playable.
    if (!media.firstPicture(poster, alpha, problem)) {
        result.problem = problem;
        return;
    }
    const QString posterPath = stem + QLatin1String("-poster.jpg");
    // A poster that cannot be written does not stop the film; the path is recorded only on
    // success.
    if (poster.convertToFormat(QImage::Format_RGB888).save(posterPath, "JPEG", kJpegQuality))
        result.poster = posterPath;
    // The size of the decoded picture replaces the one worked out from the stream's information.
    result.size = poster.size();
    if (asItIs) {
        result.shown = result.original;
        return;
    }
    // Estimates the work before starting it. Frames are only made smaller: 1920 x 1080 at a side
    // of 1280 counts as 1280 x 720, or 921,600 pixels. With the default limit of 110,592,000, 100
    // seconds of it convert and 200 do not.
    const double side = qMax(info.frame.width(), info.frame.height());
    const double factor = side > options.filmSide ? options.filmSide / side : 1.0;
    const double pixels = info.frame.width() * factor * info.frame.height() * factor;
    // An unknown length counts as the longest allowed, so such a film converts only when its
    // frames are small.
    const double seconds = info.durationMs > 0 ? info.durationMs / 1000.0 : options.maxSeconds;
    if (pixels * seconds > options.filmPixelSeconds) {
        result.note = QStringLiteral("a %1 film too long to convert here: shown by its first picture")
                          .arg(info.videoCodec.toUpper());
        return;
    }
    const QString target = stem + QLatin1String(".mp4");
    qint64 duration = -1;
    // From here on a failure is a note and not a problem, because a non-empty problem would make
    // the page drop the poster.
    if (!AvTranscoder::toMp4(result.original, format, target, limits, duration, problem)) {
        result.note = QStringLiteral("shown by its first picture: %1").arg(problem);
        return;
    }
    result.shown = target;
    // An unknown or zero length from the transcoder does not replace the one already known.
    if (duration > 0)
        result.durationMs = duration;
}

} // namespace

// The checks run from cheap to costly and each returns at once with its reason, so the decoders
// see only non-empty files of a recognised format.
MediaEntry::Result MediaEntry::prepare(const QString &source, const QString &folder, const QString &stem,
                                       const Options &options)
{
    Result result;
    result.original = source;
    const QFileInfo info(source);
    // Also false for a folder.
    if (!info.isFile()) {
        result.problem = QStringLiteral("the file is not there");
        return result;
    }
    result.bytes = info.size();
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("the file cannot be read: %1").arg(file.errorString());
        return result;
    }
    // Only the head is read, and the file is closed before a decoder opens it again by path.
    const MediaSniff::Format format = MediaSniff::sniff(file.read(MediaSniff::kHeadSize));
    file.close();
    result.format = MediaSniff::words(format);
    if (result.bytes == 0) {
        result.problem = QStringLiteral("the file is empty");
        return result;
    }
    if (format == MediaSniff::Unknown) {
        result.problem = MediaSniff::familyOfName(source) == MediaSniff::NoFamily
            ? QStringLiteral("not a picture, sound or film this export reads")
            : QStringLiteral("named %1, but its bytes are no picture, sound or film this export reads")
                  .arg(suffixOf(source));
        return result;
    }
    if (nameLies(source, format))
        result.note = QStringLiteral("named %1, but its bytes are a %2").arg(suffixOf(source), result.format);
    // The folder is made only when conversion is on, since nothing is written otherwise.
    if (options.convert && !QDir().mkpath(folder)) {
        result.problem = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    const QString base = QDir(folder).filePath(stem);
    // Kept aside because the film path may overwrite note; both are joined with "; " at the end.
    const QString lie = result.note;
    if (MediaSniff::family(format) == MediaSniff::PictureFamily)
        preparePicture(format, base, options, result);
    else
        prepareStreams(format, base, options, result);
    // The name's lie is worth saying even when something else is also said.
    if (!lie.isEmpty() && result.note != lie)
        result.note = result.note.isEmpty() ? lie : lie + QStringLiteral("; ") + result.note;
    // A library's own words may run over lines; the page gives each reason one.
    result.problem = result.problem.simplified();
    result.note = result.note.simplified();
    return result;
}
