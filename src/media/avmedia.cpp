/*
 * Reads what a media file holds and decodes its first picture into a QImage, on top of FFmpeg.
 * open() maps the sniffed format to one demuxer, opens the file through openInput() and fills
 * m_info from the first sound stream and the first picture stream that is not cover art.
 * firstPicture() works on m_format and the stream index in m_info, so open() has to succeed first.
 * Failures come back as false with a line in problem. demuxerFor() and openInput() are static and
 * keep no state, so other code can open a file the same way.
 */
#include "avmedia.h"

#include "avfree.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <mutex>

namespace {

// The demuxer that reads each sniffed format; a file reaches no other.
struct Demuxer {
    MediaSniff::Format format;
    const char *name;
};
// A format without a row has no reader, and open() refuses it before the file is touched. Two
// formats may share a demuxer, as IsoMedia and Heif do.
const Demuxer kDemuxers[] = {
    {MediaSniff::Caf, "caf"},       {MediaSniff::Amr, "amr"},       {MediaSniff::Mp3, "mp3"},
    {MediaSniff::Wav, "wav"},       {MediaSniff::Flac, "flac"},     {MediaSniff::Ogg, "ogg"},
    {MediaSniff::IsoMedia, "mov"},  {MediaSniff::Heif, "mov"},      {MediaSniff::Matroska, "matroska"},
    {MediaSniff::Tiff, "tiff_pipe"}, {MediaSniff::Jpeg, "jpeg_pipe"}, {MediaSniff::Png, "png_pipe"},
    {MediaSniff::WebP, "webp_pipe"}, {MediaSniff::Bmp, "bmp_pipe"},  {MediaSniff::Gif, "gif"},
};

// Pictures beyond this many pixels are refused before a decoder allocates them.
constexpr qint64 kMaxPixels = qint64(16384) * 16384;
// The packets read looking for the first picture before giving up.
constexpr int kMaxPacketsForPicture = 2000;


QString said(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// The display matrix's turn, as a multiple of 90 degrees clockwise.
int rotationOf(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The matrix is nine 32-bit values, 36 bytes; shorter data would be read past its end.
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    // FFmpeg gives the angle counterclockwise, so the sign is turned. An angle of 90 becomes -90,
    // which rounds to quarter -1, and (-1 + 4) % 4 * 90 gives 270 degrees clockwise. A singular
    // matrix gives NaN and counts as no turn.
    const double degrees = -av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (std::isnan(degrees))
        return 0;
    const int quarter = int(std::lround(degrees / 90.0)) % 4;
    return (quarter + 4) % 4 * 90;
}

} // namespace

// Defined here because the header only forward-declares AVFormatContext and does not include
// FFmpeg.
void AvMedia::FormatClose::operator()(AVFormatContext *context) const
{
    avformat_close_input(&context);
}

AvMedia::AvMedia() = default;
AvMedia::~AvMedia() = default;

void AvMedia::quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// On success the caller owns *context and has to close it; when avformat_open_input() fails it
// leaves null there. A null or unknown demuxer name is answered with an error before the path is
// used.
int AvMedia::openInput(AVFormatContext **context, const QString &path, const char *demuxer)
{
    const AVInputFormat *format = demuxer ? av_find_input_format(demuxer) : nullptr;
    if (!format)
        return AVERROR_DEMUXER_NOT_FOUND;
    // A name such as "concat:…" is a file's name here, never a protocol; nothing but the file
    // itself is opened.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int error = avformat_open_input(context, url.constData(), format, &options);
    // FFmpeg takes out the options it used and leaves the rest in the dictionary, which is freed
    // on success and failure alike.
    av_dict_free(&options);
    return error;
}

const char *AvMedia::demuxerFor(MediaSniff::Format format)
{
    for (const Demuxer &row : kDemuxers) {
        if (row.format == format)
            return row.name;
    }
    return nullptr;
}

bool AvMedia::open(const QString &path, MediaSniff::Format format, QString &problem)
{
    quietLibraries();
    // Cleared first, so a failed open leaves no stream index from an earlier file and
    // firstPicture() then reports that there is no picture.
    m_info = Info();
    if (!demuxerFor(format)) {
        problem = QStringLiteral("no reader for a %1").arg(MediaSniff::words(format));
        return false;
    }
    AVFormatContext *context = nullptr;
    int error = openInput(&context, path, demuxerFor(format));
    if (error < 0) {
        problem = QStringLiteral("the %1 cannot be read: its header is damaged (%2)")
                      .arg(MediaSniff::words(format), said(error));
        return false;
    }
    // m_format owns the context from here, so the later returns need no cleanup; a file opened
    // earlier is closed now.
    m_format.reset(context);
    error = avformat_find_stream_info(context, nullptr);
    if (error < 0) {
        problem = QStringLiteral("the %1 cannot be read: its streams are damaged (%2)")
                      .arg(MediaSniff::words(format), said(error));
        return false;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVCodecParameters *codec = stream->codecpar;
        // The first stream of each kind counts. Attached pictures are skipped, so a song with a
        // cover has sound but no picture stream.
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && m_info.videoStream < 0
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            m_info.videoStream = int(i);
            m_info.videoCodec = QString::fromLatin1(avcodec_get_name(codec->codec_id));
            m_info.frame = QSize(codec->width, codec->height);
            m_info.rotation = rotationOf(stream);
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO && m_info.audioStream < 0) {
            m_info.audioStream = int(i);
            m_info.audioCodec = QString::fromLatin1(avcodec_get_name(codec->codec_id));
        }
    }
    // FFmpeg counts in millionths of a second: 90500000 / 1000 gives 90500 ms. An unknown duration
    // is negative and leaves durationMs at -1.
    if (context->duration > 0)
        m_info.durationMs = context->duration / (AV_TIME_BASE / 1000);
    if (m_info.videoStream < 0 && m_info.audioStream < 0) {
        problem = QStringLiteral("the %1 holds no sound and no picture").arg(MediaSniff::words(format));
        return false;
    }
    return true;
}

// Reads on from where m_format stands, so a second call does not start over at the beginning of
// the file. image is set only on success, while alpha may already be set when the conversion
// fails.
bool AvMedia::firstPicture(QImage &image, bool &alpha, QString &problem)
{
    if (!m_format || m_info.videoStream < 0) {
        problem = QStringLiteral("the file holds no picture");
        return false;
    }
    const AVStream *stream = m_format->streams[m_info.videoStream];
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        problem = QStringLiteral("no decoder for %1 pictures").arg(m_info.videoCodec);
        return false;
    }
    std::unique_ptr<AVCodecContext, AvCodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        problem = QStringLiteral("the picture stream cannot be set up");
        return false;
    }
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        problem = QStringLiteral("the %1 picture stream cannot be opened").arg(m_info.videoCodec);
        return false;
    }
    std::unique_ptr<AVPacket, AvPacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, AvFrameFree> frame(av_frame_alloc());
    bool got = false;
    bool ended = false;
    // Each turn reads at most one packet, of whichever stream, and asks for one picture. At the
    // end of the file a null packet makes the decoder give out pictures it still holds, and later
    // turns only receive.
    for (int read = 0; !got && read < kMaxPacketsForPicture; ++read) {
        if (!ended) {
            const int error = av_read_frame(m_format.get(), packet.get());
            if (error < 0) {
                ended = true;
                avcodec_send_packet(codec.get(), nullptr);
            } else {
                if (packet->stream_index == m_info.videoStream)
                    avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        // EAGAIN before the end means the decoder wants more packets. Other errors do not stop the
        // loop either, so a damaged packet can be followed by a good one.
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0)
            got = true;
        else if (received == AVERROR_EOF || (ended && received == AVERROR(EAGAIN)))
            break;
    }
    if (!got) {
        problem = QStringLiteral("no picture could be decoded: the file is damaged or cut short");
        return false;
    }
    if (frame->width <= 0 || frame->height <= 0 || qint64(frame->width) * frame->height > kMaxPixels) {
        problem = QStringLiteral("the picture's size is not one a picture has");
        return false;
    }
    const AVPixFmtDescriptor *described = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // This tells whether the pixel format has an alpha channel, not whether some pixel is really
    // transparent.
    alpha = described && (described->flags & AV_PIX_FMT_FLAG_ALPHA);
    const AVPixelFormat target = alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    std::unique_ptr<SwsContext, AvScaleFree> scale(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
                       target, SWS_BILINEAR, nullptr, nullptr, nullptr));
    QImage picture(frame->width, frame->height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (!scale || picture.isNull()) {
        problem = QStringLiteral("the picture cannot be converted");
        return false;
    }
    uint8_t *planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    // Quarter turns of 90 and 270 swap width and height, so the result can differ from
    // m_info.frame, which stays as stored.
    if (m_info.rotation != 0)
        picture = picture.transformed(QTransform().rotate(m_info.rotation));
    image = picture;
    return true;
}
