#pragma once
// Decoding of block-compressed pixels (BC1 to BC5) into RGBA8, for devices
// that cannot sample those formats themselves.
#include <cstdint>

#include "platform/gpu/gpu_descs.h"

namespace platform {

// True when DecodeBlockCompressed handles the format (BC1-BC5 and their sRGB forms).
bool HasBlockDecoder(GpuFormat format);

// Decodes one subresource of `width` x `height` pixels: rows of 4x4 blocks,
// `block_pitch` bytes apart, into RGBA8 rows `rgba_pitch` bytes apart (blocks
// that hang over the edge are cut). BC4 gives (r, 0, 0, 255) and BC5
// (r, g, 0, 255), as sampling them would. False for a format without a decoder.
bool DecodeBlockCompressed(GpuFormat format, const uint8_t* blocks, uint32_t block_pitch, uint32_t width,
                           uint32_t height, uint8_t* rgba, uint32_t rgba_pitch);

// One 4x4 block into 16 RGBA8 pixels, row by row. False for a format without a decoder.
bool DecodeBlock(GpuFormat format, const uint8_t* block, uint8_t out[64]);

}  // namespace platform
