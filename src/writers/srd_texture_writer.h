#pragma once
// Writes texture items ("$TXR") into resource containers through SrdWriter:
// the 16-byte texture record and one data location per level (face by face
// for cube maps), the levels going to ".srdv". For tests, q7tool and the
// sample game.
//
// Texture record (little-endian): 0 u32 0, 4 u8 flags (bits 0-6; bit 3 cube,
// bit 4 sRGB), 5 u8 data-location entry of the first level, 6 u16 width, 8 u16
// height, 10 u16 row pitch of the first level, 12 u8 format code, 13 u8 mip
// count, 14 u16 0.
//
// Level sizes follow what the reader expects: a level is max(1, width >> l)
// by max(1, height >> l) pixels, width and height first rounded up to 4 for
// the block-compressed codes; a row holds ceil(level width / block edge)
// blocks (pixels for edge 1).
#include <cstdint>
#include <string>
#include <vector>

#include "writers/srd_writer.h"

enum : uint8_t {
  kSrdTextureFlagCube = 1 << 3,
  kSrdTextureFlagSrgb = 1 << 4,
};

// Format codes the writer names; every code from 0 to 24 and 27, 28 is accepted.
enum : uint8_t {
  kSrdTextureCodeBgra8 = 1,
  kSrdTextureCodeR8 = 8,
  kSrdTextureCodeRgba16F = 13,
  kSrdTextureCodeBc1 = 15,
  kSrdTextureCodeBc3 = 17,
  kSrdTextureCodeBc5 = 20,
  kSrdTextureCodeBc4 = 22,
  kSrdTextureCodeRgba8 = 27,
  kSrdTextureCodeBc7 = 28,
};

struct SrdTextureCodeInfo {
  uint32_t bits_per_pixel;
  uint32_t block_edge;
  bool compressed;  // the reader rounds the size up to whole 4x4 blocks
};
// False for the codes the reader refuses (25, 26 and from 29 on).
bool GetSrdTextureCodeInfo(uint32_t code, SrdTextureCodeInfo* info);
// Width or height of level `level` as the reader computes it.
uint32_t SrdTextureLevelDimension(uint32_t code, uint32_t size, uint32_t level);
uint32_t SrdTextureRowPitch(uint32_t code, uint32_t levelWidth);
uint64_t SrdTextureLevelSize(uint32_t code, uint32_t levelWidth, uint32_t levelHeight);

struct SrdTexture {
  std::string name;
  uint8_t format_code = kSrdTextureCodeRgba8;
  uint8_t flags = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t mip_count = 1;
  // Levels, face by face for cube maps (6 x mip count), each level's packed rows.
  std::vector<std::vector<uint8_t>> levels;
  // Locations added before the levels (the record's first-level index), and where the levels go.
  uint8_t first_location = 0;
  // The data of those entries (inside the "$RSI" data), e.g. a font block; 16 zero bytes where none is given.
  std::vector<std::vector<uint8_t>> extra_data;
  SrdBase base = SrdBase::kSrdv;
};

// The item block of one texture, not yet placed. False (with a reason) for an
// unknown code or levels whose number or sizes do not match the description.
bool MakeSrdTexture(SrdWriter* writer, const SrdTexture& texture, SrdBlock* out, std::string* error);
// The same, placed at the top level of the container.
bool AddSrdTexture(SrdWriter* writer, const SrdTexture& texture, std::string* error);

enum class SrdTextureEncoding : uint8_t { kRgba8, kBgra8, kBc1, kBc3 };

// A texture from RGBA8 pixels (rows packed): converted to the encoding, with
// every mip level down to 1x1 when `mips` (box-filtered). Block-compressed
// encodings pad the image to whole blocks by repeating its edge.
bool BuildSrdTexture(const std::string& name, const uint8_t* rgba, uint32_t width, uint32_t height,
                     SrdTextureEncoding encoding, bool mips, SrdTexture* out, std::string* error);
