// Makes the sample game's movies, MPEG-4 part 2 in an MP4 container, written
// bit-exact (no encoder or creation stamps), so the same sources give the
// same file:
// - logo: the boot movie "boot/movie_logo.mp4", two seconds at 30 frames a
//   second, 320 x 180, of our own drawn mark: a ring that draws itself round
//   from the top, a diamond that grows in its middle, the whole faded from
//   and to black;
// - bars: the test movie "movie/movie_90.mp4", three seconds at 30 frames a
//   second, 640 x 360: eight 75 % bars (white, yellow, cyan, green, magenta,
//   red, blue, black) over the top three quarters, and a white square that
//   crosses the bottom quarter from left to right;
// - hd: the benchmarks' 1080p movie, one second at 30 frames a second, 1920 x
//   1080: the bars over a moving pattern of rings, detail the coder must spend
//   bits on, as a film's frames have.
// - captioned: the captioned story movie "movie/movie_03_US.mp4", 24 seconds
//   at 30 frames a second (its caption lines come from the 14th second to
//   the 22nd), 320 x 180: a still dark slate with a dim glow, dark enough
//   everywhere for the white caption line drawn over it to stand out, and the
//   same in every frame, so a picture taken while a line shows is known.
//
// Usage: make_movie logo|bars|hd|captioned OUT.mp4
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

constexpr int kRate = 30;
constexpr float kPi = 3.14159265f;

struct Movie {
  int width, height, frames, bit_rate;
};
constexpr Movie kLogo{320, 180, 60, 600000};
constexpr Movie kBars{640, 360, 90, 4000000};
constexpr Movie kHd{1920, 1080, 30, 12000000};
constexpr Movie kCaptioned{320, 180, 720, 200000};

struct Rgb {
  float r, g, b;
};

float Smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The logo's picture at time t (seconds) and pixel (x, y).
Rgb LogoPixel(float t, float x, float y) {
  const float cx = kLogo.width * 0.5f, cy = kLogo.height * 0.5f;
  const float dx = x - cx, dy = y - cy;
  const float distance = std::sqrt(dx * dx + dy * dy);
  Rgb color = Mix(Rgb{0.03f, 0.06f, 0.12f}, Rgb{0.08f, 0.16f, 0.26f}, 1.0f - std::min(distance / 180.0f, 1.0f));
  // The ring: drawn clockwise from the top over the first second.
  const float sweep = std::min(t / 1.0f, 1.0f) * 2 * kPi;
  float angle = std::atan2(dx, -dy);  // 0 at the top, clockwise on the y-down screen
  if (angle < 0) angle += 2 * kPi;
  const float ring = 1.0f - Smooth(3.0f, 4.5f, std::fabs(distance - 58.0f));
  if (angle <= sweep) color = Mix(color, Rgb{0.62f, 0.86f, 0.95f}, ring);
  // The diamond grows between 0.8 and 1.4 seconds.
  const float size = 34.0f * Smooth(0.8f, 1.4f, t);
  const float diamond = 1.0f - Smooth(size - 1.0f, size + 0.5f, std::fabs(dx) + std::fabs(dy));
  color = Mix(color, Rgb{0.96f, 0.97f, 1.0f}, size > 0 ? diamond : 0.0f);
  // From black and back to black.
  const float fade = Smooth(0.0f, 0.3f, t) * (1.0f - Smooth(1.7f, 2.0f, t));
  return {color.r * fade, color.g * fade, color.b * fade};
}

// The test movie's picture: the bars, and the square moving over the bottom quarter.
Rgb BarsPixel(float t, float x, float y) {
  constexpr float kLevel = 0.75f;
  static constexpr Rgb kBarColors[8] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                        {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
  const float bars_bottom = kBars.height * 0.75f;
  if (y < bars_bottom) {
    const Rgb c = kBarColors[std::clamp(int(x * 8 / kBars.width), 0, 7)];
    return {c.r * kLevel, c.g * kLevel, c.b * kLevel};
  }
  constexpr float kSide = 48.0f;
  const float left = (kBars.width - kSide) * t / (float(kBars.frames) / kRate);
  const float top = bars_bottom + (kBars.height - bars_bottom - kSide) * 0.5f;
  const bool inside = x >= left && x < left + kSide && y >= top && y < top + kSide;
  return inside ? Rgb{1, 1, 1} : Rgb{0.1f, 0.1f, 0.1f};
}

// The 1080p picture: the bars' colours under moving rings and a sweeping shade.
Rgb HdPixel(float t, float x, float y) {
  const Rgb bar = BarsPixel(0.0f, x / kHd.width * kBars.width, y / kHd.height * kBars.height * 0.75f);
  const float dx = x - kHd.width * (0.5f + 0.3f * std::sin(t * 2.0f)), dy = y - kHd.height * 0.5f;
  const float rings = 0.5f + 0.5f * std::sin(std::sqrt(dx * dx + dy * dy) * 0.08f - t * 9.0f);
  const float shade = 0.5f + 0.5f * std::sin(x * 0.013f + y * 0.021f + t * 3.0f);
  return Mix(bar, Rgb{rings, shade, 1.0f - rings}, 0.45f);
}

// The captioned movie's picture: slate, and a dim glow up on the left.
Rgb CaptionedPixel(float /*t*/, float x, float y) {
  const float dx = x - kCaptioned.width * 0.3f, dy = y - kCaptioned.height * 0.4f;
  const float glow = 1.0f - Smooth(0.0f, 90.0f, std::sqrt(dx * dx + dy * dy));
  return Mix(Rgb{0.10f, 0.12f, 0.16f}, Rgb{0.22f, 0.24f, 0.32f}, glow);
}

using PixelFunction = Rgb (*)(float t, float x, float y);

uint8_t Byte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// BT.601 limited range.
void FillFrame(AVFrame* frame, int index, const Movie& movie, PixelFunction pixel) {
  const float t = float(index) / kRate;
  for (int y = 0; y < movie.height; ++y) {
    for (int x = 0; x < movie.width; ++x) {
      const Rgb c = pixel(t, x + 0.5f, y + 0.5f);
      frame->data[0][y * frame->linesize[0] + x] = Byte(16 + 219 * (0.299f * c.r + 0.587f * c.g + 0.114f * c.b));
    }
  }
  for (int y = 0; y < movie.height / 2; ++y) {
    for (int x = 0; x < movie.width / 2; ++x) {
      Rgb c{0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const Rgb p = pixel(t, 2 * x + (k & 1) + 0.5f, 2 * y + (k >> 1) + 0.5f);
        c = {c.r + p.r / 4, c.g + p.g / 4, c.b + p.b / 4};
      }
      frame->data[1][y * frame->linesize[1] + x] = Byte(128 + 224 * (-0.168736f * c.r - 0.331264f * c.g + 0.5f * c.b));
      frame->data[2][y * frame->linesize[2] + x] = Byte(128 + 224 * (0.5f * c.r - 0.418688f * c.g - 0.081312f * c.b));
    }
  }
}

bool Drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

bool Write(const char* path, const Movie& movie, PixelFunction pixel) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", path) < 0 || format == nullptr) return false;
  format->flags |= AVFMT_FLAG_BITEXACT;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVStream* stream = encoder != nullptr ? avformat_new_stream(format, nullptr) : nullptr;
  AVCodecContext* codec = stream != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = codec != nullptr && frame != nullptr && packet != nullptr;
  if (ok) {
    codec->width = movie.width;
    codec->height = movie.height;
    codec->time_base = AVRational{1, kRate};
    codec->framerate = AVRational{kRate, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->bit_rate = movie.bit_rate;
    codec->gop_size = kRate;
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(codec, encoder, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
  }
  if (ok) {
    stream->time_base = codec->time_base;
    frame->format = codec->pix_fmt;
    frame->width = movie.width;
    frame->height = movie.height;
    ok = av_frame_get_buffer(frame, 0) >= 0 && avio_open(&format->pb, path, AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(format, nullptr) >= 0;
  }
  for (int i = 0; ok && i < movie.frames; ++i) {
    ok = av_frame_make_writable(frame) >= 0;
    if (!ok) break;
    FillFrame(frame, i, movie, pixel);
    frame->pts = i;
    ok = avcodec_send_frame(codec, frame) >= 0 && Drain(codec, format, stream, packet);
  }
  if (ok) ok = avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, format, stream, packet);
  if (ok) ok = av_write_trailer(format) >= 0;
  if (format->pb != nullptr) avio_closep(&format->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avformat_free_context(format);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool logo = argc == 3 && std::strcmp(argv[1], "logo") == 0;
  const bool bars = argc == 3 && std::strcmp(argv[1], "bars") == 0;
  const bool hd = argc == 3 && std::strcmp(argv[1], "hd") == 0;
  const bool captioned = argc == 3 && std::strcmp(argv[1], "captioned") == 0;
  if (!logo && !bars && !hd && !captioned) {
    std::fprintf(stderr, "usage: make_movie logo|bars|hd|captioned OUT.mp4\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  const Movie& movie = logo ? kLogo : bars ? kBars : captioned ? kCaptioned : kHd;
  const PixelFunction pixel = logo ? &LogoPixel : bars ? &BarsPixel : captioned ? &CaptionedPixel : &HdPixel;
  if (!Write(argv[2], movie, pixel)) {
    std::fprintf(stderr, "make_movie: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
