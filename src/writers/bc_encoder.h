#pragma once
// A small block-compression encoder (BC1, BC3) for test fixtures and the
// sample game: end points from the block's colour range, each pixel the
// nearest palette entry. Quality is modest; decoding is exact to the format.
#include <cstdint>
#include <vector>

enum class BcEncoding : uint8_t { kBc1, kBc3 };

// 8 bytes (BC1) or 16 (BC3) per 4x4 block.
uint32_t BcBlockBytes(BcEncoding encoding);

// One block from 16 RGBA8 pixels, row by row. BC1 keeps alpha as one bit
// (below 128: transparent black); BC3 keeps it in its alpha block.
void EncodeBc1Block(const uint8_t rgba[64], uint8_t out[8]);
void EncodeBc3Block(const uint8_t rgba[64], uint8_t out[16]);

// A whole image of `width` x `height` RGBA8 pixels, rows `pitch` bytes apart:
// rows of blocks, packed. Blocks over the edge repeat the last row and column.
std::vector<uint8_t> EncodeBlockCompressed(BcEncoding encoding, const uint8_t* rgba, uint32_t width, uint32_t height,
                                           uint32_t pitch);
