#pragma once
// A texture item ("$TXR"): its description read from the block, the pixel data
// of every level (and cube face) found through the item's data locations, and
// the device texture with its shader resource view made at once. Textures are
// also made at run time from pixels in memory (render targets, dummy textures).
#include <cstddef>
#include <cstdint>

#include "resource/resource_item.h"

class KtD3DResourceTexture2D;
class KtD3DResourceShaderResourceView;

// Texture flag bits.
enum : uint32_t {
  kKt2TextureCube = 1u << 3,        // six faces
  kKt2TextureSrgb = 1u << 4,        // the sRGB form of the format
  kKt2TextureCompressed = 1u << 7,  // block-compressed format (4x4 blocks)
  kKt2TextureDynamic = 1u << 9,     // CPU-writable
  kKt2TextureNoDevice = 1u << 29,   // keep the description only
  kKt2TextureBlockFlagMask = 0x7F,  // bits stored from the block's flag byte
};

// Texture format ids (the format table's rows).
enum : uint32_t {
  kKt2FormatUnknown = 0,
  kKt2FormatBgra8 = 1,
  kKt2FormatB5G6R5 = 2,
  kKt2FormatB5G5R5A1 = 4,
  kKt2FormatD24S8 = 6,
  kKt2FormatR24X8 = 7,
  kKt2FormatR8 = 8,
  kKt2FormatR16 = 9,
  kKt2FormatD16 = 10,
  kKt2FormatR32F = 12,
  kKt2FormatRgba16F = 13,
  kKt2FormatRgba32F = 14,
  kKt2FormatBc1 = 15,
  kKt2FormatBc2 = 16,
  kKt2FormatBc3 = 17,
  kKt2FormatBc1b = 18,
  kKt2FormatBc3b = 19,
  kKt2FormatBc5 = 20,
  kKt2FormatBc4 = 22,
  kKt2FormatRgba8 = 23,
  kKt2FormatR8b = 27,
  kKt2FormatRg8 = 28,
  kKt2FormatBc7 = 29,
  kKt2FormatCount = 30,
  // The light probes' 8 x 8 texels: no row of the table; their bytes are
  // B8G8R8A8, and a texture made from memory with it is made as that.
  kKt2FormatLightProbe = 33,
};

namespace platform {
enum class GpuFormat : uint8_t;
}

// One row of the format table.
struct Kt2TextureFormatInfo {
  uint32_t bits_per_pixel;
  uint32_t block_edge;  // 1, or 4 for block-compressed formats
};

// Null for ids outside the table.
const Kt2TextureFormatInfo* Kt2GetTextureFormatInfo(uint32_t formatId);
// The GPU format of a format id, linear or with the sRGB flag; kUnknown for ids outside the table.
platform::GpuFormat Kt2GetTextureGpuFormat(uint32_t formatId, bool srgb);
// Block format code -> format id and compressed flag. False for codes whose id names no row of the
// table (25 and 26 give ids 31 and 32; codes from 29 on have no id).
bool Kt2TextureFormatFromCode(uint32_t code, uint32_t* formatId, bool* compressed);
// Bytes of one row of blocks (of pixels when the block edge is 1) of a level `levelWidth` pixels wide:
// bytes per block x ceil(levelWidth / block edge). 0 for an id outside the table.
uint32_t Kt2TextureRowPitch(uint32_t formatId, uint32_t levelWidth);
// Bytes of a whole level: row pitch x ceil(levelHeight / block edge). 0 for an id outside the table.
uint64_t Kt2TextureLevelSize(uint32_t formatId, uint32_t levelWidth, uint32_t levelHeight);

class Kt2Texture : public Kt2ResourceItem {
 public:
  Kt2Texture();
  ~Kt2Texture() override;

  // False when the block is malformed: too short, a format code outside the table, a level whose data is
  // missing or shorter than the level. A device that cannot make the texture leaves the item without one.
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;
  // `pixels` (may be null) holds the first level, rows `rowPitch` bytes apart (0 or a pitch shorter than a
  // packed row: packed); further levels start empty, as there is no block to find them in. False when the
  // data is shorter than that level or the device texture cannot be made.
  virtual bool CreateFromMemory(const char* name, uint32_t formatId, const void* pixels, uint32_t dataSize,
                                uint32_t width, uint32_t height, uint32_t rowPitch, uint32_t flags, uint32_t mipCount);
  // As CreateFromMemory with row pitch = data size / height.
  virtual bool CreateFromImage(const char* name, uint32_t formatId, const void* pixels, uint32_t dataSize,
                               uint32_t width, uint32_t height, uint32_t flags, uint32_t mipCount);

  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  uint32_t GetDepth() const { return depth_; }
  uint32_t GetRowPitch() const { return row_pitch_; }
  uint32_t GetMipCount() const { return mip_count_; }
  uint32_t GetFlags() const { return flags_; }
  uint32_t GetFormatId() const { return format_id_; }
  const uint8_t* GetPixels() const { return pixels_; }
  uint32_t GetDataSize() const { return data_size_; }
  bool IsCube() const { return (flags_ & kKt2TextureCube) != 0; }
  bool IsCompressed() const { return (flags_ & kKt2TextureCompressed) != 0; }
  // Extra data entries: the data-location entries of the item's "$RSI" that
  // come before the first level's (a font texture's font block is entry 0).
  // Null (size 0) for an entry that is absent or lies outside its data.
  int32_t GetExtraDataCount() const { return extra_count_; }
  const uint8_t* GetExtraData(int32_t n, uint32_t* size) const;
  KtD3DResourceTexture2D* GetDeviceTexture() const { return texture_; }
  KtD3DResourceShaderResourceView* GetView() const { return view_; }

 protected:
  // Makes the device texture and its view from the levels found through the block's data locations (no block:
  // the first level only). False when a level's data is missing or too short; a device that cannot make the
  // texture leaves texture and view null. Nothing is made when flag bit 29 is set.
  bool CreateDeviceTexture(uint8_t* block, const uint8_t* end, const Kt2ResourceBases* bases);
  // Releases the view and the device texture.
  void _ReleaseDevice();
  void _ReleaseExtraData();

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t depth_ = 0;
  uint32_t row_pitch_ = 0;
  uint32_t mip_count_ = 0;
  uint32_t flags_ = 0;
  const uint8_t* pixels_ = nullptr;
  uint32_t data_size_ = 0;
  uint32_t format_id_ = 0;
  uint32_t first_location_ = 0;  // data-location entry of the first level
  uint32_t memory_pitch_ = 0;    // CreateFromMemory: the caller's row pitch of the first level
  KtD3DResourceTexture2D* texture_ = nullptr;
  KtD3DResourceShaderResourceView* view_ = nullptr;

 private:
  struct _ExtraData {
    const uint8_t* data;
    uint32_t size;
  };
  _ExtraData* extra_data_ = nullptr;  // resolved while the block's bases are known
  int32_t extra_count_ = 0;
};
