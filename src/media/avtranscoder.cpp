/*
 * Converts a sound to AAC in MP4, or a film to H.264 with AAC sound, packet by packet. toM4a() and
 * toMp4() go through convert(), which runs one Job and removes the target on failure. Job::run()
 * picks at most one sound and one picture stream and gives each a Lane. Packets pass through
 * feed() and takeFrames() to encodeAudio() or encodePicture(), and drain() writes the result.
 * Encoders must be open before the header is written; at the end decoder, resampler, fifo and
 * encoder are flushed in that order, then the trailer follows.
 */
#include "avtranscoder.h"

#include "avfree.h"
#include "avmedia.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace {

// The written sound's bit rate, per channel: speech and music both stay clear.
constexpr int kAudioBitRatePerChannel = 64000;
// x264's speed and quality: fast enough for a phone's films, clear at the page's size.
const char kVideoPreset[] = "veryfast";
const char kVideoQuality[] = "23";

struct InputClose {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct OutputClose {
    void operator()(AVFormatContext *context) const
    {
        // The file is closed before the context holding its pb is freed. pb is still null when a
        // job fails before avio_open(), which avio_closep() accepts.
        if (!(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct ResampleFree {
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct FifoFree {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};
using Codec = std::unique_ptr<AVCodecContext, AvCodecFree>;
using Frame = std::unique_ptr<AVFrame, AvFrameFree>;
using Packet = std::unique_ptr<AVPacket, AvPacketFree>;

QString said(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// A missing decoder, failed setup and failed opening all give an empty pointer, so callers make
// one test and word the problem themselves.
Codec openDecoder(const AVStream *stream)
{
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return Codec();
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return Codec();
    // Files are converted side by side; each one on a single thread.
    codec->thread_count = 1;
    // The unit of the packets' timestamps; openVideo() gives the encoder the same unit where it is
    // valid.
    codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return Codec();
    return codec;
}

// One stream of the input on its way to one stream of the output.
struct Lane {
    // Stream index in the input file. -1 marks an unused lane: no packet matches it, and its
    // decoder and encoder stay empty.
    int input = -1;
    // Owned by the output context, so it is valid only as long as m_out holds that context.
    AVStream *output = nullptr;
    Codec decoder;
    Codec encoder;
    Frame decoded{av_frame_alloc()};
    // Sound: resampled into the encoder's form and cut into its frame size.
    std::unique_ptr<SwrContext, ResampleFree> resample;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    // Samples per channel handed to the encoder, counted at the encoder's rate; it doubles as the
    // pts of the next sound frame.
    qint64 samplesOut = 0;
    // Pictures: scaled into the encoder's size and form.
    std::unique_ptr<SwsContext, AvScaleFree> scale;
    // The pts of the last picture in the encoder's time base, AV_NOPTS_VALUE until there is one.
    qint64 lastPts = AV_NOPTS_VALUE;
    qint64 framesOut = 0;
};

// Good for one run, since the lanes and counters are not reset. Members are destroyed in reverse
// order, so the codecs go first, then the output, then the input. The limits and the problem text
// are held by reference and must outlive the job.
class Job
{
public:
    Job(const AvTranscoder::Limits &limits, QString &problem) : m_limits(limits), m_problem(problem) {}

    bool run(const QString &source, MediaSniff::Format format, const QString &target, bool film,
             qint64 &durationMs);

private:
    // Returns false so that a step can store its reason and stop in one expression, as return
    // fail(...) or ok || fail(...).
    bool fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }
    bool openAudio(Lane &lane);
    bool openVideo(Lane &lane);
    bool feed(Lane &lane, const AVPacket *packet);
    bool takeFrames(Lane &lane);
    bool encodeAudio(Lane &lane, bool last);
    bool encodePicture(Lane &lane, const AVFrame *frame);
    bool drain(Lane &lane, const AVFrame *frame);
    bool pastLimit(const Lane &lane) const;

    const AvTranscoder::Limits &m_limits;
    QString &m_problem;
    std::unique_ptr<AVFormatContext, InputClose> m_in;
    std::unique_ptr<AVFormatContext, OutputClose> m_out;
    Packet m_packet{av_packet_alloc()};
    Packet m_encoded{av_packet_alloc()};
    Lane m_audio;
    Lane m_video;
};

bool Job::openAudio(Lane &lane)
{
    const AVStream *in = m_in->streams[lane.input];
    lane.decoder = openDecoder(in);
    if (!lane.decoder)
        return fail(QStringLiteral("the sound (%1) cannot be decoded").arg(QString::fromLatin1(avcodec_get_name(in->codecpar->codec_id))));
    AVCodecContext *decoder = lane.decoder.get();
    // Some files give a channel count without a layout, or no count. The resampler needs a
    // definite layout, so the default for that count is set, and a missing count is taken as mono.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0) {
        const int channels = decoder->ch_layout.nb_channels > 0 ? decoder->ch_layout.nb_channels : 1;
        av_channel_layout_uninit(&decoder->ch_layout);
        av_channel_layout_default(&decoder->ch_layout, channels);
    }
    // No sound is recorded below 1 kHz; a rate far off makes the resampler's work endless.
    if (decoder->sample_rate < 1000 || decoder->sample_rate > 384000)
        return fail(QStringLiteral("the sound's sample rate (%1) is not one a sound has").arg(decoder->sample_rate));
    const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac)
        return fail(QStringLiteral("this FFmpeg has no AAC encoder"));
    lane.encoder.reset(avcodec_alloc_context3(aac));
    AVCodecContext *encoder = lane.encoder.get();
    // Mono stays mono and anything with more than two channels is mixed down to stereo, so the bit
    // rate is 64000 or 128000.
    const int channels = decoder->ch_layout.nb_channels >= 2 ? 2 : 1;
    av_channel_layout_default(&encoder->ch_layout, channels);
    // The encoder's nearest rate at or above the sound's own, else its highest.
    int rate = 0;
    // For a sound at 40000 Hz and offered rates of 48000, 44100 and 32000, rate becomes 48000,
    // then 44100, and 32000 is passed over as too low.
    for (const int *offered = aac->supported_samplerates; offered && *offered; ++offered) {
        if (*offered >= decoder->sample_rate && (rate == 0 || *offered < rate))
            rate = *offered;
    }
    // 48000 is used when the encoder lists no rates, or none as high as the sound's own.
    encoder->sample_rate = rate ? rate : 48000;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->bit_rate = kAudioBitRatePerChannel * channels;
    // One tick is one sample, which lets encodeAudio() use its sample count as the pts without
    // converting it.
    encoder->time_base = AVRational{1, encoder->sample_rate};
    // MP4 keeps the codec's setup data in the file header instead of the packets. The flag works
    // only if it is set before avcodec_open2().
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder, aac, nullptr) < 0)
        return fail(QStringLiteral("the AAC encoder cannot be started"));
    lane.output = avformat_new_stream(m_out.get(), nullptr);
    if (!lane.output || avcodec_parameters_from_context(lane.output->codecpar, encoder) < 0)
        return fail(QStringLiteral("the sound stream cannot be written"));
    lane.output->time_base = encoder->time_base;
    SwrContext *resample = nullptr;
    if (swr_alloc_set_opts2(&resample, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                            &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0)
        return fail(QStringLiteral("the sound cannot be resampled"));
    lane.resample.reset(resample);
    if (swr_init(resample) < 0)
        return fail(QStringLiteral("the sound cannot be resampled"));
    // The size is only a start, as av_audio_fifo_write() enlarges the fifo when needed. An encoder
    // without a fixed frame size reports 0; 1024 then stands in, as in encodeAudio().
    lane.fifo.reset(av_audio_fifo_alloc(encoder->sample_fmt, channels, encoder->frame_size > 0 ? encoder->frame_size : 1024));
    return bool(lane.fifo) || fail(QStringLiteral("out of memory"));
}

bool Job::openVideo(Lane &lane)
{
    const AVStream *in = m_in->streams[lane.input];
    lane.decoder = openDecoder(in);
    if (!lane.decoder)
        return fail(QStringLiteral("the pictures (%1) cannot be decoded").arg(QString::fromLatin1(avcodec_get_name(in->codecpar->codec_id))));
    const AVCodecContext *decoder = lane.decoder.get();
    if (decoder->width <= 0 || decoder->height <= 0 || decoder->width > 16384 || decoder->height > 16384)
        return fail(QStringLiteral("the film's picture size is not one a film has"));
    const AVCodec *x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264)
        return fail(QStringLiteral("this FFmpeg has no H.264 encoder"));
    lane.encoder.reset(avcodec_alloc_context3(x264));
    AVCodecContext *encoder = lane.encoder.get();
    // Made smaller to fit the longest side, both sides even as 4:2:0 needs.
    double factor = double(m_limits.maxSide) / qMax(decoder->width, decoder->height);
    // A film already within maxSide keeps its size; it is not enlarged.
    if (factor > 1)
        factor = 1;
    // With maxSide 1000, a film of 2000 x 1126 has factor 0.5 and gives 1000 x 563; clearing the
    // lowest bit makes that 1000 x 562. The floor of 2 keeps a very narrow film from ending with a
    // side of 0.
    encoder->width = qMax(2, int(decoder->width * factor) & ~1);
    encoder->height = qMax(2, int(decoder->height * factor) & ~1);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // Keeping the input stream's time base lets encodePicture() pass timestamps on unscaled. A
    // base with a zero or negative part cannot be used, so 1/600 replaces it.
    encoder->time_base = in->time_base.num > 0 && in->time_base.den > 0 ? in->time_base : AVRational{1, 600};
    encoder->framerate = av_guess_frame_rate(m_in.get(), const_cast<AVStream *>(in), nullptr);
    encoder->sample_aspect_ratio = decoder->sample_aspect_ratio;
    encoder->thread_count = 1;
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "preset", kVideoPreset, 0);
    av_dict_set(&options, "crf", kVideoQuality, 0);
    const int opened = avcodec_open2(encoder, x264, &options);
    av_dict_free(&options);
    if (opened < 0)
        return fail(QStringLiteral("the H.264 encoder cannot be started (%1)").arg(said(opened)));
    lane.output = avformat_new_stream(m_out.get(), nullptr);
    if (!lane.output || avcodec_parameters_from_context(lane.output->codecpar, encoder) < 0)
        return fail(QStringLiteral("the picture stream cannot be written"));
    lane.output->time_base = encoder->time_base;
    // The turn the phone held the film at goes with the pictures, as the original has it.
    size_t size = 0;
    // The pictures are encoded unturned, so a player needs this matrix to show them upright. It
    // has to be in place before run() writes the header.
    if (const uint8_t *matrix = av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
        if (uint8_t *copy = av_stream_new_side_data(lane.output, AV_PKT_DATA_DISPLAYMATRIX, size))
            std::memcpy(copy, matrix, size);
    }
    return true;
}

// Measured on what was converted, not on the length the file claims. With maxSeconds 60, sound at
// 48000 Hz is past the limit above 2880000 samples, and pictures in a 1/600 time base above pts
// 36000.
bool Job::pastLimit(const Lane &lane) const
{
    if (!lane.encoder)
        return false;
    if (&lane == &m_audio)
        return lane.samplesOut > qint64(m_limits.maxSeconds * lane.encoder->sample_rate);
    return lane.lastPts != AV_NOPTS_VALUE
        && lane.lastPts * av_q2d(lane.encoder->time_base) > m_limits.maxSeconds;
}

// Hands the encoder's packets to the file; frame null flushes it.
bool Job::drain(Lane &lane, const AVFrame *frame)
{
    // The loop below empties the encoder on each call, so the next frame finds room. AVERROR_EOF
    // means the encoder was already flushed and is no failure.
    int error = avcodec_send_frame(lane.encoder.get(), frame);
    if (error < 0 && error != AVERROR_EOF)
        return fail(QStringLiteral("the encoder refused a frame (%1)").arg(said(error)));
    while ((error = avcodec_receive_packet(lane.encoder.get(), m_encoded.get())) == 0) {
        // The muxer may change the stream's time base when the header is written, so times are
        // converted here and not assumed equal to the encoder's.
        av_packet_rescale_ts(m_encoded.get(), lane.encoder->time_base, lane.output->time_base);
        m_encoded->stream_index = lane.output->index;
        // The call takes over the packet's data and leaves m_encoded blank, ready for the next
        // packet.
        error = av_interleaved_write_frame(m_out.get(), m_encoded.get());
        if (error < 0)
            return fail(QStringLiteral("the converted file cannot be written (%1)").arg(said(error)));
    }
    // EAGAIN says the encoder wants another frame and EOF that it is fully flushed; any other code
    // is a real failure.
    return error == AVERROR(EAGAIN) || error == AVERROR_EOF
        || fail(QStringLiteral("the encoder failed (%1)").arg(said(error)));
}

// Decoded frames seldom match the encoder's frame size, so samples wait in the fifo. With 2500
// samples and a size of 1024, two frames go out and 452 samples stay for the next call; with last
// set they go out as one short frame. Only the final frame may be short, so last belongs to the
// end of the stream.
bool Job::encodeAudio(Lane &lane, bool last)
{
    AVCodecContext *encoder = lane.encoder.get();
    const int size = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    while (av_audio_fifo_size(lane.fifo.get()) >= size || (last && av_audio_fifo_size(lane.fifo.get()) > 0)) {
        const int count = qMin(size, av_audio_fifo_size(lane.fifo.get()));
        Frame frame(av_frame_alloc());
        frame->nb_samples = count;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return fail(QStringLiteral("out of memory"));
        av_audio_fifo_read(lane.fifo.get(), reinterpret_cast<void **>(frame->data), count);
        frame->pts = lane.samplesOut;
        lane.samplesOut += count;
        if (!drain(lane, frame.get()))
            return false;
    }
    return true;
}

bool Job::encodePicture(Lane &lane, const AVFrame *frame)
{
    AVCodecContext *encoder = lane.encoder.get();
    if (frame->width <= 0 || frame->height <= 0 || frame->width > 16384 || frame->height > 16384)
        return fail(QStringLiteral("a picture of the film has no size"));
    Frame scaled(av_frame_alloc());
    scaled->width = encoder->width;
    scaled->height = encoder->height;
    scaled->format = encoder->pix_fmt;
    if (av_frame_get_buffer(scaled.get(), 0) < 0)
        return fail(QStringLiteral("out of memory"));
    // Frames whose size changed mid-film are scaled from their own size.
    lane.scale.reset(sws_getCachedContext(lane.scale.release(), frame->width, frame->height,
                                          AVPixelFormat(frame->format), encoder->width, encoder->height,
                                          encoder->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // sws_getCachedContext() takes over the released context and returns it if it still fits, else
    // frees it and makes a new one. On null there is nothing left to free.
    if (!lane.scale)
        return fail(QStringLiteral("the film's pictures cannot be scaled"));
    sws_scale(lane.scale.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
    // The encoder needs rising timestamps. Pictures stamped 100, 100 and 90 go out as 100, 101 and
    // 102; one without a stamp follows the last by one tick, or starts at 0.
    qint64 pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = lane.lastPts == AV_NOPTS_VALUE ? 0 : lane.lastPts + 1;
    if (lane.lastPts != AV_NOPTS_VALUE && pts <= lane.lastPts)
        pts = lane.lastPts + 1;
    lane.lastPts = pts;
    scaled->pts = pts;
    ++lane.framesOut;
    return drain(lane, scaled.get());
}

// Takes every frame the decoder has ready and passes it on.
bool Job::takeFrames(Lane &lane)
{
    AVFrame *frame = lane.decoded.get();
    int error = 0;
    // The loop also ends without failing on a decoding error, in keeping with feed(), which passes
    // over damaged packets. If nothing at all was decoded, run() reports it from the counters.
    while ((error = avcodec_receive_frame(lane.decoder.get(), frame)) == 0) {
        bool ok = true;
        // The lane's address tells sound from pictures, so these functions have to be given
        // m_audio or m_video themselves, not another Lane.
        if (&lane == &m_audio) {
            AVCodecContext *encoder = lane.encoder.get();
            // An upper bound that includes samples the resampler still holds from earlier frames;
            // swr_convert() returns how many it really made.
            const int room = int(swr_get_out_samples(lane.resample.get(), frame->nb_samples));
            if (room > 0) {
                uint8_t **samples = nullptr;
                if (av_samples_alloc_array_and_samples(&samples, nullptr, encoder->ch_layout.nb_channels, room,
                                                       encoder->sample_fmt, 0) < 0)
                    return fail(QStringLiteral("out of memory"));
                const int made = swr_convert(lane.resample.get(), samples, room,
                                             const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
                if (made > 0)
                    av_audio_fifo_write(lane.fifo.get(), reinterpret_cast<void **>(samples), made);
                // samples[0] is the one block that holds the data of all channels, so it is freed
                // first, then the array of pointers. Both go before a failure is acted on.
                av_freep(&samples[0]);
                av_freep(&samples);
                if (made < 0)
                    ok = fail(QStringLiteral("the sound cannot be resampled"));
            }
            ok = ok && encodeAudio(lane, false);
        } else {
            ok = encodePicture(lane, frame);
        }
        av_frame_unref(frame);
        if (!ok)
            return false;
        // Checked after each frame, so a film that is too long stops soon after the limit instead
        // of being converted to its end.
        if (pastLimit(lane))
            return fail(QStringLiteral("longer than %1 seconds, more than its conversion is allowed").arg(m_limits.maxSeconds));
    }
    return true;
}

// A null packet tells the decoder that the stream has ended, and it then gives out the frames it
// held back. takeFrames() empties the decoder after each packet, which leaves room for the next.
bool Job::feed(Lane &lane, const AVPacket *packet)
{
    const int error = avcodec_send_packet(lane.decoder.get(), packet);
    // A damaged packet is passed over, as a player would; the stream goes on.
    if (error < 0 && error != AVERROR(EAGAIN) && error != AVERROR_EOF && error != AVERROR_INVALIDDATA)
        return fail(QStringLiteral("the file cannot be decoded (%1)").arg(said(error)));
    return takeFrames(lane);
}

bool Job::run(const QString &source, MediaSniff::Format format, const QString &target, bool film,
              qint64 &durationMs)
{
    AvMedia::quietLibraries();
    if (!AvMedia::demuxerFor(format))
        return fail(QStringLiteral("no reader for a %1").arg(MediaSniff::words(format)));
    AVFormatContext *in = nullptr;
    int error = AvMedia::openInput(&in, source, AvMedia::demuxerFor(format));
    if (error < 0)
        return fail(QStringLiteral("the %1 cannot be read (%2)").arg(MediaSniff::words(format), said(error)));
    m_in.reset(in);
    if ((error = avformat_find_stream_info(in, nullptr)) < 0)
        return fail(QStringLiteral("the %1's streams cannot be read (%2)").arg(MediaSniff::words(format), said(error)));
    // Sound is picked for both kinds of target, pictures only for a film. Attached pictures such
    // as covers do not count as film.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *stream = in->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && m_audio.input < 0)
            m_audio.input = int(i);
        else if (film && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && m_video.input < 0
                 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_video.input = int(i);
    }
    // A film must have pictures but may be silent; a sound file must have sound.
    if (film ? m_video.input < 0 : m_audio.input < 0)
        return fail(film ? QStringLiteral("the film holds no pictures") : QStringLiteral("the file holds no sound"));

    AVFormatContext *out = nullptr;
    // With the "file:" prefix, a name containing a colon is not read as a protocol.
    const QByteArray targetName = "file:" + QFile::encodeName(QFileInfo(target).absoluteFilePath());
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", targetName.constData()) < 0 || !out)
        return fail(QStringLiteral("the MP4 writer cannot be started"));
    m_out.reset(out);
    // Both streams must exist before the header is written. Pictures are set up first and so
    // become the first stream of the output. A film whose sound cannot be set up fails as a whole.
    if (m_video.input >= 0 && !openVideo(m_video))
        return false;
    if (m_audio.input >= 0 && !openAudio(m_audio))
        return false;
    // The target is opened only once the encoders have started, so a source that cannot be
    // converted does not get as far as creating a file.
    if ((error = avio_open(&out->pb, targetName.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(QStringLiteral("the converted file cannot be made (%1)").arg(said(error)));
    if ((error = avformat_write_header(out, nullptr)) < 0)
        return fail(QStringLiteral("the converted file cannot be started (%1)").arg(said(error)));

    while ((error = av_read_frame(in, m_packet.get())) >= 0) {
        Lane *lane = m_packet->stream_index == m_audio.input ? &m_audio
            : m_packet->stream_index == m_video.input        ? &m_video
                                                             : nullptr;
        // Packets of streams without a lane are dropped. The packet is released before the result
        // is looked at, so m_packet is blank for the next read.
        const bool ok = !lane || feed(*lane, m_packet.get());
        av_packet_unref(m_packet.get());
        if (!ok)
            return false;
    }
    for (Lane *lane : {&m_video, &m_audio}) {
        if (!lane->encoder)
            continue;
        // Flushing the decoder comes first, since its last frames still have to pass through the
        // resampler or scaler and the encoder.
        if (!feed(*lane, nullptr))
            return false;
        if (lane == &m_audio) {
            // What the resampler still holds, then the last short frame.
            AVCodecContext *encoder = lane->encoder.get();
            uint8_t **samples = nullptr;
            const int room = 4096;
            if (av_samples_alloc_array_and_samples(&samples, nullptr, encoder->ch_layout.nb_channels, room,
                                                   encoder->sample_fmt, 0) >= 0) {
                int made = 0;
                // Null input asks the resampler for its remaining samples, at most 4096 a turn,
                // until it returns 0 or an error. They must be in the fifo before the last short
                // frame is cut.
                while ((made = swr_convert(lane->resample.get(), samples, room, nullptr, 0)) > 0)
                    av_audio_fifo_write(lane->fifo.get(), reinterpret_cast<void **>(samples), made);
                av_freep(&samples[0]);
                av_freep(&samples);
            }
            if (!encodeAudio(*lane, true))
                return false;
        }
        // The encoder is flushed last, as it accepts no more frames afterwards.
        if (!drain(*lane, nullptr))
            return false;
    }
    // Damaged packets are passed over without failing, so a file with nothing decodable gets this
    // far; the counters show that nothing came out.
    if (film ? m_video.framesOut == 0 : m_audio.samplesOut == 0)
        return fail(film ? QStringLiteral("no picture of the film could be decoded: it is damaged or cut short")
                         : QStringLiteral("no sound could be decoded: the file is damaged or cut short"));
    // MP4 gets its index of samples here; without it a player cannot find the sound or the
    // pictures.
    if ((error = av_write_trailer(out)) < 0)
        return fail(QStringLiteral("the converted file cannot be finished (%1)").arg(said(error)));
    const qint64 audioMs = m_audio.encoder ? m_audio.samplesOut * 1000 / m_audio.encoder->sample_rate : 0;
    const qint64 videoMs = m_video.encoder && m_video.lastPts != AV_NOPTS_VALUE
        ? qint64(m_video.lastPts * av_q2d(m_video.encoder->time_base) * 1000)
        : 0;
    // The longer stream decides. 96000 samples at 48000 Hz make 2000 ms; a last picture at pts
    // 1500 in a 1/600 time base makes 2500 ms, so the result is 2500. A failed run leaves
    // durationMs untouched.
    durationMs = qMax(audioMs, videoMs);
    return true;
}

bool convert(const QString &source, MediaSniff::Format format, const QString &target, bool film,
             const AvTranscoder::Limits &limits, qint64 &durationMs, QString &problem)
{
    bool ok = false;
    {
        // The inner block destroys the job, and with it closes the output file, before the removal
        // below; some platforms do not delete a file that is still open.
        Job job(limits, problem);
        ok = job.run(source, format, target, film, durationMs);
    }
    // A file left half-written would be shown as if it played.
    if (!ok)
        QFile::remove(target);
    return ok;
}

} // namespace

// film is false, so picture streams in the source are ignored and a source without sound fails.
bool AvTranscoder::toM4a(const QString &source, MediaSniff::Format format, const QString &target,
                         const Limits &limits, qint64 &durationMs, QString &problem)
{
    return convert(source, format, target, false, limits, durationMs, problem);
}

// film is true: the first sound stream is converted along with the pictures when there is one.
bool AvTranscoder::toMp4(const QString &source, MediaSniff::Format format, const QString &target,
                         const Limits &limits, qint64 &durationMs, QString &problem)
{
    return convert(source, format, target, true, limits, durationMs, problem);
}
