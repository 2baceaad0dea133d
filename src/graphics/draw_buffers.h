#pragma once
// Device-wide buffers of draw execution, made with the graphic server's device
// and released with it: the default index buffers by primitive type (point,
// line and triangle lists read an ascending run, fans and quads the index
// patterns that turn them into triangle lists), the eleven upload buffers that
// take transient vertex data of up to 64 KB, and two ladders of constant
// buffers (vertex and pixel stage) that carry the shaders' constants. All are
// wrappers, so a lost device makes them again from their descriptions.
#include <bit>
#include <cstdint>

class KtD3DResourceBuffer;

constexpr int32_t kKtPrimitiveTypeSlots = 12;  // indexed by primitive type 0-11
constexpr int32_t kKtUploadBufferCount = 11;   // 64 << i bytes
constexpr uint32_t kKtUploadBufferSmallest = 64;
constexpr uint32_t kKtUploadBufferLargest = 64u << (kKtUploadBufferCount - 1);  // 65,536
constexpr int32_t kKtConstantLadderCount = 13;                                  // 16 << i bytes, up to 65,536
constexpr uint32_t kKtDefaultIndexAscending = 65535;  // index i = i
constexpr uint32_t kKtDefaultIndexFan = 196599;       // (0, k + 1, k + 2) for 65,533 triangles
constexpr uint32_t kKtDefaultIndexQuad = 98298;       // six per quad for 16,383 quads

struct KtDrawBuffers {
  // Primitive types 1-5 and 9: ascending; 6 and 10: fan; 7, 8 and 11: quad.
  // Entry 0 is null. Entries 9-11 are the owning references.
  KtD3DResourceBuffer* default_index[kKtPrimitiveTypeSlots];
  const uint16_t* default_index_data[kKtPrimitiveTypeSlots];
  uint32_t default_index_count[kKtPrimitiveTypeSlots];
  KtD3DResourceBuffer* upload[kKtUploadBufferCount];
  KtD3DResourceBuffer* constants[2][kKtConstantLadderCount];  // [0] vertex stage, [1] pixel stage
};

// Makes every buffer on the graphic server's device (the index data once per
// process). False when a buffer could not be made; what was made stays.
bool KtDrawBuffersCreate();
// Gives every buffer up through the deferred release.
void KtDrawBuffersRelease();
// The buffers, or null before KtDrawBuffersCreate and after the release.
const KtDrawBuffers* KtDrawBuffersGet();

// The smallest upload buffer that holds `size` bytes; -1 above 65,536 bytes.
// Inline: every memory stream of every draw asks.
inline int32_t KtDrawUploadBufferIndex(uint32_t size) {
  if (size <= kKtUploadBufferSmallest) return 0;
  if (size > kKtUploadBufferLargest) return -1;
  return static_cast<int32_t>(std::bit_width(size - 1)) - std::countr_zero(kKtUploadBufferSmallest);
}
// The smallest constant buffer of the ladder that holds `size` bytes; -1 above.
int32_t KtDrawConstantBufferIndex(uint32_t size);
