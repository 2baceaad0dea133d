#include "writers/theory_chain_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "writers/srd_texture_writer.h"

namespace {

constexpr uint32_t kEdge = 64;
constexpr uint32_t kRow = 16;

}  // namespace

bool AddTheoryChainTexture(SrdWriter* writer, std::string* error) {
  std::vector<uint8_t> rgba(size_t{kEdge} * kEdge * 4, 0);
  for (uint32_t y = 0; y < kEdge; ++y) {
    const uint32_t pattern = y / kRow;
    const float v = (float(y % kRow) + 0.5f) / kRow * 2.0f - 1.0f;  // -1 .. 1 across the row
    for (uint32_t x = 0; x < kEdge; ++x) {
      // Two links a 32-texel period: a flat ring, then an edge-on bar.
      const float u = (float(x % 32) + 0.5f) / 16.0f - 1.0f;  // -1 .. 1 over one link pair
      float cover = 0.0f, light = 0.0f;
      if (u < 0.0f) {
        const float du = (u + 0.5f) / 0.55f, dv = v / 0.85f;
        const float r = std::sqrt(du * du + dv * dv);
        if (r > 0.55f && r < 1.0f) {
          cover = 1.0f;
          light = 1.0f - std::fabs(r - 0.78f) * 3.0f;
        }
      } else {
        const float du = (u - 0.5f) / 0.6f;
        if (std::fabs(v) < 0.3f && std::fabs(du) < 1.0f) {
          cover = 1.0f;
          light = 1.0f - std::fabs(v) * 2.5f;
        }
      }
      const float shine = 0.15f * float(pattern);
      const float level = std::clamp(0.35f + 0.5f * light + shine * (u + 1.0f) * 0.5f, 0.0f, 1.0f);
      uint8_t* t = &rgba[(size_t{y} * kEdge + x) * 4];
      t[0] = uint8_t(level * 200.0f);
      t[1] = uint8_t(level * 205.0f);
      t[2] = uint8_t(level * 220.0f);
      t[3] = cover > 0.0f ? 255 : 0;
    }
  }
  SrdTexture texture;
  return BuildSrdTexture("t_riron_zel-kchain_000.png", rgba.data(), kEdge, kEdge, SrdTextureEncoding::kRgba8, false,
                         &texture, error) &&
         AddSrdTexture(writer, texture, error);
}
