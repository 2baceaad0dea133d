#include "formats/vis_file.h"

#include "formats/format_error.h"
#include "kernel/byte_order.h"

namespace {

void Zero(float out[kVisLevelCount]) {
  for (int32_t i = 0; i < kVisLevelCount; ++i) out[i] = 0.0f;
}

}  // namespace

bool VisView::Open(const uint8_t* bytes, size_t size, char* error, size_t error_size) {
  *this = VisView();
  if (bytes == nullptr || size < kVisHeaderSize) {
    return FormatRefuse(error, error_size, "%zu bytes, fewer than the %zu-byte header", bytes != nullptr ? size : 0,
                        kVisHeaderSize);
  }
  header_.packed = ReadLe32(bytes);
  header_.frame_count = ReadLe32(bytes + 4);
  header_.loop_start = ReadLe32(bytes + 8);
  header_.loop_length = ReadLe32(bytes + 12);
  frames_ = bytes + kVisHeaderSize;
  frame_bytes_ = size - kVisHeaderSize;
  return true;
}

uint32_t VisView::GetStoredFrames() const {
  const size_t held = frame_bytes_ / GetFrameSize();
  return held < header_.frame_count ? uint32_t(held) : header_.frame_count;
}

int64_t VisLoopPosition(const VisHeader& header, int64_t samples) {
  const int64_t start = header.loop_start, length = header.loop_length;
  if (length != 0 && samples >= start + length) samples = (samples - start) % length + start;
  return samples;
}

int64_t VisView::FrameAt(int64_t samples, int32_t rate) const {
  // A rate of 0 would divide by zero; the position and its product stay in 64 bits.
  if (!IsOpen() || rate <= 0 || samples < 0) return -1;
  const int64_t frame = VisLoopPosition(header_, samples) * kVisFramesPerSecond / rate;
  return frame < int64_t(header_.frame_count) ? frame : -1;
}

void VisDecodeFloatFrame(const uint8_t* frame, float out[kVisLevelCount]) {
  for (int32_t i = 0; i < kVisLevelCount; ++i) {
    out[i] = ReadLeF32(frame + 4 * i) * 0.25f * 0.015625f;
  }
}

void VisUnpackFrame(const uint8_t* frame, uint32_t out[kVisLevelCount]) {
  for (int32_t word = 0; word < 2; ++word) {
    const uint32_t bits = ReadLe24(frame + 3 * word);
    for (int32_t i = 0; i < 4; ++i) out[4 * word + i] = (bits >> (18 - 6 * i)) & 0x3F;
  }
}

void VisDecodePackedFrame(const uint8_t* frame, float out[kVisLevelCount]) {
  uint32_t stored[kVisLevelCount];
  VisUnpackFrame(frame, stored);
  for (int32_t i = 0; i < kVisLevelCount; ++i) out[i] = float(stored[i]) / float(kVisPackedFullScale);
}

bool VisView::ReadFrame(int64_t frame, float out[kVisLevelCount]) const {
  Zero(out);
  if (!IsOpen() || frame < 0 || frame >= int64_t(GetStoredFrames())) return false;
  const uint8_t* bytes = frames_ + size_t(frame) * GetFrameSize();
  if (IsPacked()) {
    VisDecodePackedFrame(bytes, out);
  } else {
    VisDecodeFloatFrame(bytes, out);
  }
  return true;
}

bool VisView::LevelsAt(int64_t samples, int32_t rate, float out[kVisLevelCount]) const {
  return ReadFrame(FrameAt(samples, rate), out);
}

bool VisCheckFile(const uint8_t* bytes, size_t size, char* error, size_t error_size) {
  VisView view;
  if (!view.Open(bytes, size, error, error_size)) return false;
  const uint64_t want = uint64_t(view.GetHeader().frame_count) * view.GetFrameSize();
  const uint64_t have = size - kVisHeaderSize;
  if (have < want) {
    return FormatRefuse(error, error_size, "%llu frames need %llu bytes of frame data, the file holds %llu",
                        (unsigned long long)view.GetHeader().frame_count, (unsigned long long)want,
                        (unsigned long long)have);
  }
  if (have > want) {
    return FormatRefuse(error, error_size, "%llu bytes past its %llu frames", (unsigned long long)(have - want),
                        (unsigned long long)view.GetHeader().frame_count);
  }
  return true;
}
