#pragma once
// The music visualiser file ("sound/<cue>.vis"): eight bar levels for every
// 1/60 s of a music cue, which the adventure screens read at the playing
// sound's position. Little-endian:
//
//   u32 packed flag   0: float frames, other: packed frames
//   u32 frame count   frames of 1/60 s
//   u32 loop start    in samples
//   u32 loop length   in samples; 0 = no loop
//   frame data        float: 8 floats a frame, level = value / 256
//                     packed: 6 bytes a frame, two 24-bit words of four 6-bit
//                     levels (bits 18-23, 12-17, 6-11, 0-5), level = value / 63
//
// The game and q7tool share this reader. The game is lenient as the file
// format allows: a frame the bytes do not hold reads as zeros. The tool's
// check (VisCheckFile) refuses such a file.
#include <cstddef>
#include <cstdint>

constexpr int32_t kVisLevelCount = 8;
constexpr size_t kVisHeaderSize = 16;
constexpr size_t kVisFloatFrameSize = 32;
constexpr size_t kVisPackedFrameSize = 6;
constexpr int64_t kVisFramesPerSecond = 60;
constexpr float kVisFloatFullScale = 256.0f;  // the stored float of a full bar
constexpr uint32_t kVisPackedFullScale = 63;

struct VisHeader {
  uint32_t packed = 0;
  uint32_t frame_count = 0;
  uint32_t loop_start = 0;
  uint32_t loop_length = 0;
};

// A view over a file's bytes (kept, not copied).
class VisView {
 public:
  // False (with a one-line reason) for fewer bytes than the header.
  bool Open(const uint8_t* bytes, size_t size, char* error = nullptr, size_t error_size = 0);
  bool IsOpen() const { return frames_ != nullptr; }
  const VisHeader& GetHeader() const { return header_; }
  bool IsPacked() const { return header_.packed != 0; }
  size_t GetFrameSize() const { return IsPacked() ? kVisPackedFrameSize : kVisFloatFrameSize; }
  // Frames the bytes hold, at most the frame count.
  uint32_t GetStoredFrames() const;
  // The frame at a playback position of `samples` played at `rate` Hz, after
  // the loop: -1 for none (a rate of 0 or less, a negative position, a frame
  // at or past the frame count).
  int64_t FrameAt(int64_t samples, int32_t rate) const;
  // The eight levels of a frame; zeros and false for a frame the file or its
  // bytes do not hold.
  bool ReadFrame(int64_t frame, float out[kVisLevelCount]) const;
  // FrameAt, then ReadFrame.
  bool LevelsAt(int64_t samples, int32_t rate, float out[kVisLevelCount]) const;

 private:
  VisHeader header_{};
  const uint8_t* frames_ = nullptr;
  size_t frame_bytes_ = 0;
};

// The loop applied to a playback position: past loop start + length it wraps
// back into the loop. Positions before the loop's end are kept.
int64_t VisLoopPosition(const VisHeader& header, int64_t samples);
// One stored frame's levels, as the game scales them.
void VisDecodeFloatFrame(const uint8_t* frame, float out[kVisLevelCount]);
void VisDecodePackedFrame(const uint8_t* frame, float out[kVisLevelCount]);
// A packed frame's stored 6-bit values (0 to 63), in level order.
void VisUnpackFrame(const uint8_t* frame, uint32_t out[kVisLevelCount]);
// The whole file for the tool: its bytes hold exactly its frames. False with
// a one-line reason (no full stop) otherwise.
bool VisCheckFile(const uint8_t* bytes, size_t size, char* error, size_t error_size);
