#pragma once
// A movie's first video stream, decoded frame by frame into YUY2 (4 bytes per
// two pixels: Y0 U Y1 V). The bytes come from the caller's MovieByteSource,
// so the layers above decide where a movie lives (an archive entry, a file).
// Audio streams are never read: the game plays a movie's sound as a cue.
//
// Backend: FFmpeg (libavformat over a custom I/O context, libavcodec,
// libswscale). Nothing above this layer sees FFmpeg.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Where the movie's bytes come from; the decoder reads and seeks through it only.
class MovieByteSource {
 public:
  virtual ~MovieByteSource() = default;
  // The size in bytes; negative when unknown.
  virtual int64_t GetLength() = 0;
  virtual int64_t GetPosition() = 0;
  // False (the position unchanged) for a position outside 0 .. length.
  virtual bool SetPosition(int64_t position) = 0;
  // Up to `size` bytes at the position, which advances by what was read: the
  // count read (0 at the end), or negative on a read error.
  virtual int64_t Read(void* buffer, int64_t size) = 0;
};

struct MovieStreamInfo {
  // The frame as coded (the frame buffer's size) and the part meant to be
  // seen (the display size; smaller when the coded size is padded, such as
  // 1088 rows shown as 1080).
  int32_t width = 0, height = 0;
  int32_t visible_width = 0, visible_height = 0;
  // Frames per second as a fraction; the denominator may be 0 when the file
  // gives no rate.
  int32_t rate_numerator = 0, rate_denominator = 0;
  int64_t duration_us = -1;  // -1 when unknown
  std::string codec;
};

enum class MovieReadStatus : int32_t {
  kFrame = 0,  // a frame was written
  kEnd = 1,    // the stream has no more frames
  kError = 2,
};

// One decoded frame in YUY2: `height` rows of `stride` bytes, the coded size;
// rows below the visible height are black.
struct MovieFrameBuffer {
  std::vector<uint8_t> bytes;
  int32_t stride = 0;
  int32_t width = 0, height = 0;
  int64_t time_us = 0;  // presentation time
};

class MovieSource {
 public:
  virtual ~MovieSource() = default;
  virtual const MovieStreamInfo& info() const = 0;
  // Decodes the next frame into `frame` (its buffer is reused when large enough).
  virtual MovieReadStatus ReadFrame(MovieFrameBuffer* frame) = 0;
  // Back to `time_us` (the key frame at or before it); false when the stream cannot seek.
  virtual bool Seek(int64_t time_us) = 0;
};

// Opens the first video stream readable through `bytes` (which must outlive
// the source). Null with `error` set when the bytes are not a movie this
// build can decode.
std::unique_ptr<MovieSource> OpenMovieSource(MovieByteSource* bytes, std::string* error);

// A byte source over a block of memory (tests, tools).
class MemoryMovieByteSource final : public MovieByteSource {
 public:
  explicit MemoryMovieByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t GetLength() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t GetPosition() override { return position_; }
  bool SetPosition(int64_t position) override;
  int64_t Read(void* buffer, int64_t size) override;

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace platform
