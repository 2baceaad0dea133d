#include "writers/bc_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/byte_order.h"

namespace {

uint16_t To565(const uint8_t rgb[3]) {
  return uint16_t(((rgb[0] * 31 + 127) / 255) << 11 | ((rgb[1] * 63 + 127) / 255) << 5 | ((rgb[2] * 31 + 127) / 255));
}

void From565(uint16_t c, int out[3]) {
  int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

// The colour half: end points from the RGB range of the pixels that count.
// `punch_through`: BC1 with transparent pixels, in three-colour mode.
void EncodeColor(const uint8_t rgba[64], bool allow_punch_through, uint8_t out[8]) {
  bool transparent[16];
  bool any_transparent = false;
  int count = 0;
  float mean[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    transparent[i] = allow_punch_through && rgba[i * 4 + 3] < 128;
    any_transparent |= transparent[i];
    if (transparent[i]) continue;
    ++count;
    for (int c = 0; c < 3; ++c) mean[c] += rgba[i * 4 + c];
  }
  uint8_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  if (count > 0) {
    for (float& m : mean) m /= float(count);
    // End points on the colours' main axis (a few power-iteration steps over
    // their covariance), at the extreme projections of the pixels.
    float cov[3][3] = {};
    for (int i = 0; i < 16; ++i) {
      if (transparent[i]) continue;
      float d[3];
      for (int c = 0; c < 3; ++c) d[c] = rgba[i * 4 + c] - mean[c];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) cov[a][b] += d[a] * d[b];
    }
    // Start from the covariance row of the widest channel: never orthogonal to the main axis.
    int widest = 0;
    for (int c = 1; c < 3; ++c)
      if (cov[c][c] > cov[widest][widest]) widest = c;
    float axis[3] = {cov[widest][0], cov[widest][1], cov[widest][2]};
    for (int step = 0; step < 8; ++step) {
      float next[3] = {};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) next[a] += cov[a][b] * axis[b];
      const float length = std::max({std::fabs(next[0]), std::fabs(next[1]), std::fabs(next[2])});
      if (length < 1e-6f) break;
      for (int a = 0; a < 3; ++a) axis[a] = next[a] / length;
    }
    float low = 1e30f, high = -1e30f;
    for (int i = 0; i < 16; ++i) {
      if (transparent[i]) continue;
      float t = 0;
      for (int c = 0; c < 3; ++c) t += (rgba[i * 4 + c] - mean[c]) * axis[c];
      low = std::min(low, t), high = std::max(high, t);
    }
    const float norm = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    for (int c = 0; c < 3; ++c) {
      const float step = norm > 0 ? axis[c] / norm : 0.0f;
      lo[c] = uint8_t(std::clamp(std::lround(mean[c] + low * step), 0L, 255L));
      hi[c] = uint8_t(std::clamp(std::lround(mean[c] + high * step), 0L, 255L));
    }
  }
  uint16_t c0 = To565(hi), c1 = To565(lo);
  // Four-colour mode needs c0 > c1, three-colour mode c0 <= c1.
  if (any_transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  int palette[4][3];
  From565(c0, palette[0]);
  From565(c1, palette[1]);
  const bool four = c0 > c1;
  int colors = 4;
  for (int c = 0; c < 3; ++c) {
    if (four) {
      palette[2][c] = (2 * palette[0][c] + palette[1][c] + 1) / 3;
      palette[3][c] = (palette[0][c] + 2 * palette[1][c] + 1) / 3;
    } else {
      palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
      colors = 3;
    }
  }
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    uint32_t best = 3;  // transparent black in three-colour mode
    if (!transparent[i]) {
      int best_distance = 1 << 30;
      for (int k = 0; k < colors; ++k) {
        int d = 0;
        for (int c = 0; c < 3; ++c) {
          int e = palette[k][c] - rgba[i * 4 + c];
          d += e * e;
        }
        if (d < best_distance) best_distance = d, best = uint32_t(k);
      }
    }
    indices |= best << (2 * i);
  }
  WriteLe16(out, c0);
  WriteLe16(out + 2, c1);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(indices >> (8 * i));
}

void EncodeAlpha(const uint8_t rgba[64], uint8_t out[8]) {
  uint8_t lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) lo = std::min(lo, rgba[i * 4 + 3]), hi = std::max(hi, rgba[i * 4 + 3]);
  // Eight-value mode (a0 > a1) when the range allows it; equal end points give that one value.
  uint8_t a0 = hi, a1 = lo;
  int values[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (int i = 1; i < 5; ++i) values[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    values[6] = 0;
    values[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0, best_distance = 1 << 30;
    for (int k = 0; k < 8; ++k) {
      int d = values[k] - rgba[i * 4 + 3];
      d = d < 0 ? -d : d;
      if (d < best_distance) best_distance = d, best = k;
    }
    bits |= uint64_t(best) << (3 * i);
  }
  out[0] = a0;
  out[1] = a1;
  for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(bits >> (8 * i));
}

}  // namespace

uint32_t BcBlockBytes(BcEncoding encoding) { return encoding == BcEncoding::kBc1 ? 8 : 16; }

void EncodeBc1Block(const uint8_t rgba[64], uint8_t out[8]) { EncodeColor(rgba, true, out); }

void EncodeBc3Block(const uint8_t rgba[64], uint8_t out[16]) {
  EncodeAlpha(rgba, out);
  EncodeColor(rgba, false, out + 8);
}

std::vector<uint8_t> EncodeBlockCompressed(BcEncoding encoding, const uint8_t* rgba, uint32_t width, uint32_t height,
                                           uint32_t pitch) {
  const uint32_t columns = (width + 3) / 4, rows = (height + 3) / 4;
  const uint32_t block_bytes = BcBlockBytes(encoding);
  std::vector<uint8_t> out(size_t{columns} * rows * block_bytes);
  if (width == 0 || height == 0) return out;
  uint8_t pixels[64];
  for (uint32_t by = 0; by < rows; ++by) {
    for (uint32_t bx = 0; bx < columns; ++bx) {
      for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
          const uint32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
          std::memcpy(pixels + (y * 4 + x) * 4, rgba + size_t(sy) * pitch + size_t(sx) * 4, 4);
        }
      }
      uint8_t* block = out.data() + (size_t(by) * columns + bx) * block_bytes;
      if (encoding == BcEncoding::kBc1) {
        EncodeBc1Block(pixels, block);
      } else {
        EncodeBc3Block(pixels, block);
      }
    }
  }
  return out;
}
