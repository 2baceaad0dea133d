#pragma once
// FFmpeg's libraries, opened on first use rather than linked: only a movie
// needs them, and mapping and relocating them (with the codec libraries they
// pull, over a hundred) would otherwise cost every start of every program,
// q7tool's quick commands among them. Inside the platform layer only.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform {

// The FFmpeg calls the movie source makes, each named as the function it is.
#define Q7_FFMPEG_CALLS(X)                                                                                     \
  X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_free) X(av_freep)           \
  X(av_guess_frame_rate) X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free)                 \
  X(av_packet_unref) X(av_read_frame) X(av_rescale_q) X(av_seek_frame) X(avcodec_alloc_context3)               \
  X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context)           \
  X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input)            \
  X(avformat_find_stream_info) X(avformat_open_input) X(avio_alloc_context) X(avio_context_free)               \
  X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

struct FfmpegLibrary {
#define Q7_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
  Q7_FFMPEG_CALLS(Q7_FFMPEG_MEMBER)
#undef Q7_FFMPEG_MEMBER
};

// The libraries of the major versions these headers describe, opened once
// (later calls return the same); every call found, or null with the reason
// (the library or the function missing) in `error`.
const FfmpegLibrary* OpenFfmpegLibrary(std::string* error);

}  // namespace platform
