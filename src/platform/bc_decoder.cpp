// BC1-BC5 decoding. BC1 colour blocks: two RGB565 end points and 2-bit indices;
// the end points' order selects four colours or three and transparent black.
// Alpha and single-channel blocks: two 8-bit end points and 3-bit indices; the
// order selects eight interpolated values or six and the constants 0 and 255.
#include "platform/bc_decoder.h"

#include <cstring>

#include "platform/byte_order.h"

namespace platform {
namespace {

void Expand565(uint16_t c, uint8_t rgb[3]) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = uint8_t((r << 3) | (r >> 2));
  rgb[1] = uint8_t((g << 2) | (g >> 4));
  rgb[2] = uint8_t((b << 3) | (b >> 2));
}

// The colour part of BC1-BC3; `four_always` for BC2/BC3, whose colours never take the three-colour mode.
void DecodeColor(const uint8_t* block, bool four_always, uint8_t out[64]) {
  const uint16_t c0 = ReadLe16(block), c1 = ReadLe16(block + 2);
  uint8_t palette[4][4];
  Expand565(c0, palette[0]);
  Expand565(c1, palette[1]);
  palette[0][3] = palette[1][3] = 255;
  if (four_always || c0 > c1) {
    for (int c = 0; c < 3; ++c) {
      palette[2][c] = uint8_t((2 * palette[0][c] + palette[1][c] + 1) / 3);
      palette[3][c] = uint8_t((palette[0][c] + 2 * palette[1][c] + 1) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int c = 0; c < 3; ++c) palette[2][c] = uint8_t((palette[0][c] + palette[1][c]) / 2);
    palette[2][3] = 255;
    std::memset(palette[3], 0, 4);
  }
  const uint32_t indices = ReadLe32(block + 4);
  for (int i = 0; i < 16; ++i) std::memcpy(out + i * 4, palette[(indices >> (2 * i)) & 3], 4);
}

// An 8-byte BC4-style block into 16 values, written every `stride` bytes of `out`.
void DecodeChannel(const uint8_t* block, uint8_t* out, int stride) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint8_t values[8];
  values[0] = uint8_t(a0);
  values[1] = uint8_t(a1);
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) values[i + 1] = uint8_t(((7 - i) * a0 + i * a1 + 3) / 7);
  } else {
    for (int i = 1; i < 5; ++i) values[i + 1] = uint8_t(((5 - i) * a0 + i * a1 + 2) / 5);
    values[6] = 0;
    values[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i * stride] = values[(bits >> (3 * i)) & 7];
}

}  // namespace

bool HasBlockDecoder(GpuFormat format) {
  switch (format) {
    case GpuFormat::kBc1Unorm:
    case GpuFormat::kBc1UnormSrgb:
    case GpuFormat::kBc2Unorm:
    case GpuFormat::kBc2UnormSrgb:
    case GpuFormat::kBc3Unorm:
    case GpuFormat::kBc3UnormSrgb:
    case GpuFormat::kBc4Unorm:
    case GpuFormat::kBc5Unorm:
      return true;
    default:
      return false;
  }
}

bool DecodeBlock(GpuFormat format, const uint8_t* block, uint8_t out[64]) {
  switch (format) {
    case GpuFormat::kBc1Unorm:
    case GpuFormat::kBc1UnormSrgb:
      DecodeColor(block, false, out);
      return true;
    case GpuFormat::kBc2Unorm:
    case GpuFormat::kBc2UnormSrgb:
      DecodeColor(block + 8, true, out);
      for (int i = 0; i < 16; ++i) {
        uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 15;
        out[i * 4 + 3] = uint8_t(a * 17);
      }
      return true;
    case GpuFormat::kBc3Unorm:
    case GpuFormat::kBc3UnormSrgb:
      DecodeColor(block + 8, true, out);
      DecodeChannel(block, out + 3, 4);
      return true;
    case GpuFormat::kBc4Unorm:
      for (int i = 0; i < 16; ++i) out[i * 4 + 1] = out[i * 4 + 2] = 0, out[i * 4 + 3] = 255;
      DecodeChannel(block, out, 4);
      return true;
    case GpuFormat::kBc5Unorm:
      for (int i = 0; i < 16; ++i) out[i * 4 + 2] = 0, out[i * 4 + 3] = 255;
      DecodeChannel(block, out, 4);
      DecodeChannel(block + 8, out + 1, 4);
      return true;
    default:
      return false;
  }
}

bool DecodeBlockCompressed(GpuFormat format, const uint8_t* blocks, uint32_t block_pitch, uint32_t width,
                           uint32_t height, uint8_t* rgba, uint32_t rgba_pitch) {
  if (!HasBlockDecoder(format)) return false;
  const uint32_t block_bytes = GpuFormatBytes(format);
  uint8_t pixels[64];
  for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
    for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
      DecodeBlock(format, blocks + size_t(by) * block_pitch + size_t(bx) * block_bytes, pixels);
      for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
        const uint32_t columns = width - bx * 4 < 4 ? width - bx * 4 : 4;
        std::memcpy(rgba + size_t(by * 4 + y) * rgba_pitch + size_t(bx) * 16, pixels + y * 16, columns * 4);
      }
    }
  }
  return true;
}

}  // namespace platform
