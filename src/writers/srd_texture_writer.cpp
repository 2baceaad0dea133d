#include "writers/srd_texture_writer.h"

#include <algorithm>
#include <cstring>

#include "writers/bc_encoder.h"

bool GetSrdTextureCodeInfo(uint32_t code, SrdTextureCodeInfo* info) {
  // Bits per pixel of codes 0 to 14 (code = format id).
  static const uint8_t kPlain[15] = {0, 32, 16, 16, 16, 16, 32, 32, 8, 16, 16, 16, 32, 64, 128};
  // Codes 15 to 22 (block-compressed).
  static const uint8_t kBlock[8] = {4, 8, 8, 4, 8, 8, 4, 4};
  if (code <= 14) {
    *info = {kPlain[code], 1, false};
  } else if (code <= 22) {
    *info = {kBlock[code - 15], 4, true};
  } else if (code == 23) {
    *info = {2, 4, false};
  } else if (code == 24) {
    *info = {4, 4, false};
  } else if (code == 27) {
    *info = {32, 1, false};
  } else if (code == 28) {
    *info = {8, 4, true};
  } else {
    return false;
  }
  return true;
}

uint32_t SrdTextureLevelDimension(uint32_t code, uint32_t size, uint32_t level) {
  SrdTextureCodeInfo info{};
  if (GetSrdTextureCodeInfo(code, &info) && info.compressed) size = (size + 3) & ~3u;
  const uint32_t s = level < 32 ? size >> level : 0;
  return s != 0 ? s : 1;
}

uint32_t SrdTextureRowPitch(uint32_t code, uint32_t levelWidth) {
  SrdTextureCodeInfo info{};
  if (!GetSrdTextureCodeInfo(code, &info)) return 0;
  const uint32_t block_bytes = info.block_edge * info.block_edge * info.bits_per_pixel / 8;
  return block_bytes * ((levelWidth + info.block_edge - 1) / info.block_edge);
}

uint64_t SrdTextureLevelSize(uint32_t code, uint32_t levelWidth, uint32_t levelHeight) {
  SrdTextureCodeInfo info{};
  if (!GetSrdTextureCodeInfo(code, &info)) return 0;
  return uint64_t{SrdTextureRowPitch(code, levelWidth)} * ((levelHeight + info.block_edge - 1) / info.block_edge);
}

bool MakeSrdTexture(SrdWriter* writer, const SrdTexture& texture, SrdBlock* out, std::string* error) {
  SrdTextureCodeInfo info{};
  if (!GetSrdTextureCodeInfo(texture.format_code, &info)) {
    if (error) *error = "format code " + std::to_string(texture.format_code) + " is not one the reader accepts";
    return false;
  }
  const uint32_t faces = (texture.flags & kSrdTextureFlagCube) ? 6 : 1;
  if (texture.levels.size() != size_t{faces} * texture.mip_count) {
    if (error) *error = "expected " + std::to_string(faces * texture.mip_count) + " levels";
    return false;
  }
  SrdInfo rsi(texture.name);
  for (uint32_t i = 0; i < texture.first_location; ++i)
    rsi.AddLocation(SrdBase::kInfo, i < texture.extra_data.size() ? texture.extra_data[i] : std::vector<uint8_t>(16, 0));
  for (uint32_t face = 0; face < faces; ++face) {
    for (uint32_t level = 0; level < texture.mip_count; ++level) {
      const std::vector<uint8_t>& bytes = texture.levels[size_t{face} * texture.mip_count + level];
      const uint64_t size =
          SrdTextureLevelSize(texture.format_code, SrdTextureLevelDimension(texture.format_code, texture.width, level),
                              SrdTextureLevelDimension(texture.format_code, texture.height, level));
      if (bytes.size() != size) {
        if (error)
          *error = "level " + std::to_string(level) + " holds " + std::to_string(bytes.size()) + " bytes instead of " +
                   std::to_string(size);
        return false;
      }
      rsi.AddLocation(texture.base, bytes);
    }
  }
  const uint32_t pitch =
      SrdTextureRowPitch(texture.format_code, SrdTextureLevelDimension(texture.format_code, texture.width, 0));
  SrdData record;
  record.U32(0)
      .U8(texture.flags & 0x7F)
      .U8(texture.first_location)
      .U16(texture.width)
      .U16(texture.height)
      .U16(uint16_t(std::min<uint32_t>(pitch, 0xFFFF)))
      .U8(texture.format_code)
      .U8(texture.mip_count)
      .U16(0);
  *out = writer->MakeItem(kKt2TagTexture, record.Take(), rsi);
  return true;
}

bool AddSrdTexture(SrdWriter* writer, const SrdTexture& texture, std::string* error) {
  SrdBlock block;
  if (!MakeSrdTexture(writer, texture, &block, error)) return false;
  writer->AddBlock(std::move(block));
  return true;
}

namespace {

// Half the size (at least 1), each pixel the mean of the 2x2 pixels above it.
std::vector<uint8_t> HalveRgba(const std::vector<uint8_t>& in, uint32_t width, uint32_t height) {
  const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  std::vector<uint8_t> out;
  out.reserve(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t sum = in[(size_t{y0} * width + x0) * 4 + c] + in[(size_t{y0} * width + x1) * 4 + c] +
                             in[(size_t{y1} * width + x0) * 4 + c] + in[(size_t{y1} * width + x1) * 4 + c];
        out.push_back(uint8_t((sum + 2) / 4));
      }
    }
  }
  return out;
}

}  // namespace

bool BuildSrdTexture(const std::string& name, const uint8_t* rgba, uint32_t width, uint32_t height,
                     SrdTextureEncoding encoding, bool mips, SrdTexture* out, std::string* error) {
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) {
    if (error) *error = "the image must be 1 to 65535 pixels each way";
    return false;
  }
  const bool block = encoding == SrdTextureEncoding::kBc1 || encoding == SrdTextureEncoding::kBc3;
  SrdTexture t;
  t.name = name;
  t.width = uint16_t(width);
  t.height = uint16_t(height);
  t.format_code = encoding == SrdTextureEncoding::kRgba8   ? kSrdTextureCodeRgba8
                  : encoding == SrdTextureEncoding::kBgra8 ? kSrdTextureCodeBgra8
                  : encoding == SrdTextureEncoding::kBc1   ? kSrdTextureCodeBc1
                                                           : kSrdTextureCodeBc3;
  // Level 0 as the reader sizes it: block formats padded to whole blocks.
  uint32_t w = SrdTextureLevelDimension(t.format_code, width, 0);
  uint32_t h = SrdTextureLevelDimension(t.format_code, height, 0);
  std::vector<uint8_t> level(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      std::memcpy(&level[(size_t{y} * w + x) * 4],
                  rgba + (size_t{std::min(y, height - 1)} * width + std::min(x, width - 1)) * 4, 4);
  uint32_t count = 1;
  if (mips)
    for (uint32_t s = std::max(w, h); s > 1; s >>= 1) ++count;
  t.mip_count = uint8_t(std::min(count, 255u));
  for (uint32_t l = 0; l < t.mip_count; ++l) {
    if (l > 0) {
      level = HalveRgba(level, w, h);
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
    if (block) {
      t.levels.push_back(EncodeBlockCompressed(
          encoding == SrdTextureEncoding::kBc1 ? BcEncoding::kBc1 : BcEncoding::kBc3, level.data(), w, h, w * 4));
    } else if (encoding == SrdTextureEncoding::kBgra8) {
      std::vector<uint8_t> bgra = level;
      for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
      t.levels.push_back(std::move(bgra));
    } else {
      t.levels.push_back(level);
    }
  }
  *out = std::move(t);
  return true;
}
