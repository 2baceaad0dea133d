#pragma once
// Sound data shared by the sound benchmarks.
#include <cmath>
#include <cstdint>
#include <vector>

#include "writers/hca_encoder.h"

namespace q7bench {

// Two seconds of a looping HCA stream of noise-like content (a chord with a
// drifting tone), so that every band is coded, as in music and voices.
inline std::vector<uint8_t> LoopingHcaStream(int32_t channels, int32_t rate, uint32_t seed) {
  const int64_t frames = rate * 2;
  std::vector<float> pcm(static_cast<size_t>(frames * channels));
  uint32_t noise = seed * 2654435761u + 1;
  for (int64_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const float t = static_cast<float>(i) / rate;
      pcm[static_cast<size_t>(i * channels + c)] =
          0.3f * std::sin(6.2831853f * (220.0f + 30.0f * c + seed) * t) +
          0.2f * std::sin(6.2831853f * (1500.0f + 400.0f * t) * t) +
          0.05f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
  }
  HcaEncoderOptions options;
  options.loop_start = 0;
  options.loop_end = frames;
  std::vector<uint8_t> out;
  HcaEncode(pcm.data(), frames, channels, rate, options, &out);
  return out;
}

}  // namespace q7bench
