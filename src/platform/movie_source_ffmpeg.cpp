// The movie source over FFmpeg: a custom I/O context whose read and seek call
// the caller's byte source, the first video stream decoded by libavcodec and
// handed over as YUY2 by libswscale.
#include <algorithm>
#include <cstring>

#include "platform/movie_source.h"

#include "platform/ffmpeg_library.h"

namespace platform {

bool MemoryMovieByteSource::SetPosition(int64_t position) {
  if (position < 0 || position > GetLength()) return false;
  position_ = position;
  return true;
}

int64_t MemoryMovieByteSource::Read(void* buffer, int64_t size) {
  if (size < 0) return -1;
  const int64_t count = std::min(size, GetLength() - position_);
  if (count > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
  position_ += count;
  return count;
}

namespace {

constexpr int kIoBufferSize = 64 * 1024;

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  const int64_t read = static_cast<MovieByteSource*>(opaque)->Read(buffer, size);
  if (read < 0) return AVERROR(EIO);
  return read == 0 ? AVERROR_EOF : static_cast<int>(read);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence) {
  auto* bytes = static_cast<MovieByteSource*>(opaque);
  const int64_t length = bytes->GetLength();
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return length >= 0 ? length : AVERROR(ENOSYS);
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += bytes->GetPosition();
      break;
    case SEEK_END:
      if (length < 0) return AVERROR(ENOSYS);
      offset += length;
      break;
    default:
      return AVERROR(EINVAL);
  }
  return bytes->SetPosition(offset) ? offset : AVERROR(EINVAL);
}

// Y 16, U and V 128: black in limited range, two pixels a group.
void FillBlackYuy2(uint8_t* row, int32_t width) {
  for (int32_t x = 0; x < width; x += 2) {
    row[x * 2 + 0] = 16;
    row[x * 2 + 1] = 128;
    row[x * 2 + 2] = 16;
    row[x * 2 + 3] = 128;
  }
}

class FfmpegMovieSource final : public MovieSource {
 public:
  explicit FfmpegMovieSource(const FfmpegLibrary& ff) : ff_(&ff) {}
  ~FfmpegMovieSource() override {
    ff_->sws_freeContext(scaler_);
    ff_->av_frame_free(&frame_);
    ff_->av_packet_free(&packet_);
    ff_->avcodec_free_context(&codec_);
    ff_->avformat_close_input(&format_);
    if (io_ != nullptr) ff_->av_freep(&io_->buffer);
    ff_->avio_context_free(&io_);
  }

  bool Open(MovieByteSource* bytes, std::string* error) {
    auto fail = [error](const char* what) {
      if (error != nullptr) *error = what;
      return false;
    };
    auto* io_buffer = static_cast<uint8_t*>(ff_->av_malloc(kIoBufferSize));
    if (io_buffer == nullptr) return fail("out of memory");
    io_ = ff_->avio_alloc_context(io_buffer, kIoBufferSize, 0, bytes, &ReadPacket, nullptr, &SeekPacket);
    if (io_ == nullptr) {
      ff_->av_free(io_buffer);
      return fail("out of memory");
    }
    format_ = ff_->avformat_alloc_context();
    if (format_ == nullptr) return fail("out of memory");
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (ff_->avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return fail("not a movie container");
    if (ff_->avformat_find_stream_info(format_, nullptr) < 0) return fail("no stream information");
    const AVCodec* decoder = nullptr;
    stream_index_ = ff_->av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_index_ < 0 || decoder == nullptr) return fail("no video stream this build can decode");
    // Only the video stream is read; the packets of the others are dropped unread.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
      if (static_cast<int>(i) != stream_index_) format_->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = format_->streams[stream_index_];
    codec_ = ff_->avcodec_alloc_context3(decoder);
    if (codec_ == nullptr || ff_->avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
      return fail("the video stream's parameters are unusable");
    codec_->thread_count = 1;  // the window thread decodes; the workers are the game's
    if (ff_->avcodec_open2(codec_, decoder, nullptr) < 0) return fail("the decoder does not open");
    if (codec_->width <= 0 || codec_->height <= 0 || codec_->width > 8192 || codec_->height > 8192)
      return fail("the frame size is out of range");
    frame_ = ff_->av_frame_alloc();
    packet_ = ff_->av_packet_alloc();
    if (frame_ == nullptr || packet_ == nullptr) return fail("out of memory");
    info_.visible_width = codec_->width;
    info_.visible_height = codec_->height;
    info_.width = std::max(codec_->coded_width, codec_->width);
    info_.height = std::max(codec_->coded_height, codec_->height);
    // The container's nominal rate (an average over the stream's time is off by its last frame).
    const AVRational rate = ff_->av_guess_frame_rate(format_, stream, nullptr);
    info_.rate_numerator = rate.num;
    info_.rate_denominator = rate.den;
    if (format_->duration != AV_NOPTS_VALUE) info_.duration_us = format_->duration;
    info_.codec = decoder->name;
    time_base_ = stream->time_base;
    return true;
  }

  const MovieStreamInfo& info() const override { return info_; }

  MovieReadStatus ReadFrame(MovieFrameBuffer* out) override {
    if (out == nullptr) return MovieReadStatus::kError;
    for (;;) {
      const int received = ff_->avcodec_receive_frame(codec_, frame_);
      if (received == 0) return Convert(out) ? MovieReadStatus::kFrame : MovieReadStatus::kError;
      if (received == AVERROR_EOF) return MovieReadStatus::kEnd;
      if (received != AVERROR(EAGAIN)) return MovieReadStatus::kError;
      if (draining_) return MovieReadStatus::kEnd;
      const int read = ff_->av_read_frame(format_, packet_);
      if (read < 0) {
        if (read != AVERROR_EOF) return MovieReadStatus::kError;
        draining_ = true;
        if (ff_->avcodec_send_packet(codec_, nullptr) < 0) return MovieReadStatus::kEnd;
        continue;
      }
      if (packet_->stream_index == stream_index_) {
        const int sent = ff_->avcodec_send_packet(codec_, packet_);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
          ff_->av_packet_unref(packet_);
          return MovieReadStatus::kError;
        }
      }
      ff_->av_packet_unref(packet_);
    }
  }

  bool Seek(int64_t time_us) override {
    const int64_t target = ff_->av_rescale_q(std::max<int64_t>(time_us, 0), AVRational{1, 1000000}, time_base_);
    if (ff_->av_seek_frame(format_, stream_index_, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    ff_->avcodec_flush_buffers(codec_);
    draining_ = false;
    return true;
  }

 private:
  bool Convert(MovieFrameBuffer* out) {
    const int32_t width = info_.width, height = info_.height;
    const int32_t visible_width = std::min(frame_->width, width), visible_height = std::min(frame_->height, height);
    const int32_t stride = (width + 1) / 2 * 4;
    out->bytes.resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
    out->stride = stride;
    out->width = width;
    out->height = height;
    const int64_t pts = frame_->best_effort_timestamp;
    out->time_us = pts == AV_NOPTS_VALUE ? 0 : ff_->av_rescale_q(pts, time_base_, AVRational{1, 1000000});
    scaler_ = ff_->sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   visible_width, visible_height, AV_PIX_FMT_YUYV422, SWS_POINT, nullptr, nullptr,
                                   nullptr);
    if (scaler_ == nullptr) {
      ff_->av_frame_unref(frame_);
      return false;
    }
    uint8_t* planes[4] = {out->bytes.data(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    ff_->sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    ff_->av_frame_unref(frame_);
    // What the coded size adds beyond the picture stays black.
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = out->bytes.data() + static_cast<size_t>(y) * stride;
      if (y >= visible_height) {
        FillBlackYuy2(row, width);
      } else if (visible_width < width) {
        const int32_t from = visible_width & ~1;
        FillBlackYuy2(row + from * 2, width - from);
      }
    }
    return true;
  }

  const FfmpegLibrary* ff_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_index_ = -1;
  AVRational time_base_{1, 1};
  bool draining_ = false;
  MovieStreamInfo info_;
};

}  // namespace

std::unique_ptr<MovieSource> OpenMovieSource(MovieByteSource* bytes, std::string* error) {
  if (bytes == nullptr) {
    if (error != nullptr) *error = "no bytes to read";
    return nullptr;
  }
  const FfmpegLibrary* ff = OpenFfmpegLibrary(error);
  if (ff == nullptr) return nullptr;
  ff->av_log_set_level(AV_LOG_QUIET);
  auto source = std::make_unique<FfmpegMovieSource>(*ff);
  if (!source->Open(bytes, error)) return nullptr;
  return source;
}

}  // namespace platform
