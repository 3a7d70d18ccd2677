#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

// FFmpeg's objects for std::unique_ptr, each freed by its own call.
struct AvCodecFree {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct AvFrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct AvPacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct AvScaleFree {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
