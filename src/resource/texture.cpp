#include "resource/texture.h"

#include <new>
#include <vector>

#include "graphics/d3d_resource.h"
#include "kernel/byte_order.h"
#include "platform/gpu/gpu_descs.h"

namespace {

using platform::GpuFormat;
using Block = Kt2ResourceBlock;

struct FormatRow {
  Kt2TextureFormatInfo info;
  GpuFormat linear;
  GpuFormat srgb;
};

// Ids 0 to 29: bits per pixel, block edge, GPU format without and with the sRGB flag.
constexpr FormatRow kFormats[kKt2FormatCount] = {
    {{0, 1}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{32, 1}, GpuFormat::kBgra8Unorm, GpuFormat::kBgra8UnormSrgb},
    {{16, 1}, GpuFormat::kB5G6R5Unorm, GpuFormat::kB5G6R5Unorm},
    {{16, 1}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{16, 1}, GpuFormat::kB5G5R5A1Unorm, GpuFormat::kB5G5R5A1Unorm},
    {{16, 1}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{32, 1}, GpuFormat::kD24UnormS8Uint, GpuFormat::kD24UnormS8Uint},
    {{32, 1}, GpuFormat::kR24UnormX8, GpuFormat::kR24UnormX8},
    {{8, 1}, GpuFormat::kR8Unorm, GpuFormat::kR8Unorm},
    {{16, 1}, GpuFormat::kR16Unorm, GpuFormat::kR16Unorm},
    {{16, 1}, GpuFormat::kD16Unorm, GpuFormat::kD16Unorm},
    {{16, 1}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{32, 1}, GpuFormat::kR32Float, GpuFormat::kR32Float},
    {{64, 1}, GpuFormat::kRgba16Float, GpuFormat::kRgba16Float},
    {{128, 1}, GpuFormat::kRgba32Float, GpuFormat::kRgba32Float},
    {{4, 4}, GpuFormat::kBc1Unorm, GpuFormat::kBc1UnormSrgb},
    {{8, 4}, GpuFormat::kBc2Unorm, GpuFormat::kBc2UnormSrgb},
    {{8, 4}, GpuFormat::kBc3Unorm, GpuFormat::kBc3UnormSrgb},
    {{4, 4}, GpuFormat::kBc1Unorm, GpuFormat::kBc1UnormSrgb},
    {{8, 4}, GpuFormat::kBc3Unorm, GpuFormat::kBc3UnormSrgb},
    {{8, 4}, GpuFormat::kBc5Unorm, GpuFormat::kBc5Unorm},
    {{4, 4}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{4, 4}, GpuFormat::kBc4Unorm, GpuFormat::kBc4Unorm},
    {{32, 1}, GpuFormat::kRgba8Unorm, GpuFormat::kRgba8UnormSrgb},
    {{2, 4}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{4, 4}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{32, 1}, GpuFormat::kUnknown, GpuFormat::kUnknown},
    {{8, 1}, GpuFormat::kR8Unorm, GpuFormat::kR8Unorm},
    {{16, 1}, GpuFormat::kRg8Unorm, GpuFormat::kRg8Unorm},
    {{8, 4}, GpuFormat::kBc7Unorm, GpuFormat::kBc7UnormSrgb},
};

// "$TXR" block data.
enum : uint32_t {
  kTxrFlags = 4,
  kTxrFirstLocation = 5,
  kTxrWidth = 6,
  kTxrHeight = 8,
  kTxrRowPitch = 10,
  kTxrFormat = 12,
  kTxrMipCount = 13,
  kTxrSize = 16,
};

uint32_t LevelSize(uint32_t size, uint32_t level) { return level < 32 && (size >> level) != 0 ? size >> level : 1; }

}  // namespace

const Kt2TextureFormatInfo* Kt2GetTextureFormatInfo(uint32_t formatId) {
  return formatId < kKt2FormatCount ? &kFormats[formatId].info : nullptr;
}

GpuFormat Kt2GetTextureGpuFormat(uint32_t formatId, bool srgb) {
  if (formatId >= kKt2FormatCount) return GpuFormat::kUnknown;
  return srgb ? kFormats[formatId].srgb : kFormats[formatId].linear;
}

bool Kt2TextureFormatFromCode(uint32_t code, uint32_t* formatId, bool* compressed) {
  uint32_t id = 0;
  bool block = false;
  if (code <= 14) {
    id = code;
  } else if (code <= 22) {
    id = code, block = true;
  } else {
    switch (code) {
      case 23:
        id = 24;
        break;
      case 24:
        id = 25;
        break;
      case 27:
        id = 23;
        break;
      case 28:
        id = 29, block = true;
        break;
      default:  // 25 and 26 name ids past the table; from 29 on there is no id
        return false;
    }
  }
  *formatId = id;
  *compressed = block;
  return true;
}

uint32_t Kt2TextureRowPitch(uint32_t formatId, uint32_t levelWidth) {
  const Kt2TextureFormatInfo* f = Kt2GetTextureFormatInfo(formatId);
  if (f == nullptr) return 0;
  const uint32_t block_bytes = f->block_edge * f->block_edge * f->bits_per_pixel / 8;
  return block_bytes * ((levelWidth + f->block_edge - 1) / f->block_edge);
}

uint64_t Kt2TextureLevelSize(uint32_t formatId, uint32_t levelWidth, uint32_t levelHeight) {
  const Kt2TextureFormatInfo* f = Kt2GetTextureFormatInfo(formatId);
  if (f == nullptr) return 0;
  return uint64_t{Kt2TextureRowPitch(formatId, levelWidth)} * ((levelHeight + f->block_edge - 1) / f->block_edge);
}

Kt2Texture::Kt2Texture() : Kt2ResourceItem(kKt2TypeTexture) {}

Kt2Texture::~Kt2Texture() {
  _ReleaseDevice();
  _ReleaseExtraData();
}

void Kt2Texture::_ReleaseExtraData() {
  delete[] extra_data_;
  extra_data_ = nullptr;
  extra_count_ = 0;
}

const uint8_t* Kt2Texture::GetExtraData(int32_t n, uint32_t* size) const {
  if (size) *size = 0;
  if (n < 0 || n >= extra_count_) return nullptr;
  if (size) *size = extra_data_[n].size;
  return extra_data_[n].data;
}

void Kt2Texture::_ReleaseDevice() {
  KtD3DSafeRelease(view_);
  KtD3DSafeRelease(texture_);
}

bool Kt2Texture::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  const uint8_t* data = Block::GetData(block);
  if (data == nullptr || Block::GetDataSize(block) < kTxrSize) return false;
  uint32_t format_id = 0;
  bool compressed = false;
  if (!Kt2TextureFormatFromCode(data[kTxrFormat], &format_id, &compressed)) return false;

  _ReleaseDevice();
  _ReleaseExtraData();
  first_location_ = data[kTxrFirstLocation];
  // The entries before the first level's carry data of other kinds (a font block); the bases are known only
  // now, so they are resolved here.
  if (first_location_ > 0) {
    extra_data_ = new (std::nothrow) _ExtraData[first_location_];
    if (extra_data_ == nullptr) return false;
    extra_count_ = int32_t(first_location_);
    for (int32_t i = 0; i < extra_count_; ++i) {
      uint32_t extra_size = 0;
      extra_data_[i].data = ResolveDataLocation(i, bases, &extra_size);
      extra_data_[i].size = extra_data_[i].data != nullptr ? extra_size : 0;
    }
  }
  uint32_t size = 0;
  pixels_ = ResolveDataLocation(static_cast<int32_t>(first_location_), bases, &size);
  data_size_ = pixels_ != nullptr ? size : 0;
  width_ = ReadLe16(data + kTxrWidth);
  height_ = ReadLe16(data + kTxrHeight);
  row_pitch_ = ReadLe16(data + kTxrRowPitch);
  mip_count_ = data[kTxrMipCount];
  depth_ = 1;
  flags_ = data[kTxrFlags] & kKt2TextureBlockFlagMask;
  if (compressed) flags_ |= kKt2TextureCompressed;
  format_id_ = format_id;
  memory_pitch_ = 0;
  return CreateDeviceTexture(block, end, &bases);
}

bool Kt2Texture::CreateFromMemory(const char* name, uint32_t formatId, const void* pixels, uint32_t dataSize,
                                  uint32_t width, uint32_t height, uint32_t rowPitch, uint32_t flags,
                                  uint32_t mipCount) {
  _ReleaseDevice();
  SetName(name);
  format_id_ = formatId == kKt2FormatLightProbe ? uint32_t{kKt2FormatBgra8} : formatId;
  pixels_ = static_cast<const uint8_t*>(pixels);
  data_size_ = dataSize;
  width_ = width;
  height_ = height;
  depth_ = 1;
  row_pitch_ = rowPitch;
  memory_pitch_ = rowPitch;
  _ReleaseExtraData();
  flags_ = flags;
  mip_count_ = mipCount;
  first_location_ = 0;
  return CreateDeviceTexture(nullptr, nullptr, nullptr);
}

bool Kt2Texture::CreateFromImage(const char* name, uint32_t formatId, const void* pixels, uint32_t dataSize,
                                 uint32_t width, uint32_t height, uint32_t flags, uint32_t mipCount) {
  return CreateFromMemory(name, formatId, pixels, dataSize, width, height, height != 0 ? dataSize / height : 0, flags,
                          mipCount);
}

bool Kt2Texture::CreateDeviceTexture(uint8_t* block, const uint8_t* end, const Kt2ResourceBases* bases) {
  (void)end;
  if (flags_ & kKt2TextureNoDevice) return true;
  const Kt2TextureFormatInfo* format = Kt2GetTextureFormatInfo(format_id_);
  if (format == nullptr || mip_count_ == 0) return false;
  // Without a block there are no data locations: one 2D texture whose first level is the given pixels.
  const bool from_block = block != nullptr && bases != nullptr;
  const bool cube = from_block && (flags_ & kKt2TextureCube) != 0;
  const uint32_t faces = cube ? 6 : 1;
  uint32_t width = width_, height = height_;
  if (flags_ & kKt2TextureCompressed) {
    width = (width + 3) & ~3u;
    height = (height + 3) & ~3u;
  }

  std::vector<platform::GpuInitialData> levels(size_t{faces} * mip_count_);
  for (uint32_t face = 0; face < faces; ++face) {
    for (uint32_t level = 0; level < mip_count_; ++level) {
      const uint32_t level_width = LevelSize(width, level), level_height = LevelSize(height, level);
      platform::GpuInitialData& entry = levels[platform::GpuSubresource(level, face, mip_count_)];
      entry.row_pitch = Kt2TextureRowPitch(format_id_, level_width);
      uint64_t needed = Kt2TextureLevelSize(format_id_, level_width, level_height);
      const uint8_t* bytes = nullptr;
      uint32_t size = 0;
      if (!from_block) {
        if (level != 0 || pixels_ == nullptr) continue;  // levels past the first start empty
        // The caller's rows may be padded; a pitch shorter than a packed row is taken as packed.
        if (memory_pitch_ > entry.row_pitch) {
          const uint32_t rows = (level_height + format->block_edge - 1) / format->block_edge;
          needed = uint64_t{memory_pitch_} * (rows - 1) + entry.row_pitch;
          entry.row_pitch = memory_pitch_;
        }
        bytes = pixels_;
        size = data_size_;
      } else if (!cube && level == 0) {
        bytes = pixels_;
        size = data_size_;
      } else {
        bytes = ResolveDataLocation(static_cast<int32_t>(first_location_ + face * mip_count_ + level), *bases, &size);
      }
      // Every level must lie whole inside the data it was found in.
      if (bytes == nullptr || size < needed) return false;
      entry.data = bytes;
    }
  }

  platform::GpuTextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.mip_levels = mip_count_;
  desc.array_size = faces;
  desc.misc = cube ? uint32_t{platform::kGpuMiscTextureCube} : 0u;
  desc.format = Kt2GetTextureGpuFormat(format_id_, (flags_ & kKt2TextureSrgb) != 0);
  desc.usage = (flags_ & kKt2TextureDynamic) ? platform::GpuUsage::kDynamic : platform::GpuUsage::kDefault;
  desc.bind = platform::kGpuBindShaderResource;
  _ReleaseDevice();
  const bool any_data = from_block || pixels_ != nullptr;
  texture_ = KtD3DResourceTexture2D::Create(GetName(), desc, any_data ? levels.data() : nullptr,
                                            static_cast<uint32_t>(levels.size()));
  if (texture_ == nullptr) return from_block;  // a block's item keeps its description
  platform::GpuShaderResourceViewDesc view;
  view.format = desc.format;
  view.dimension = cube ? platform::GpuViewDimension::kTextureCube : platform::GpuViewDimension::kTexture2D;
  view.mip_levels = mip_count_;
  view_ = KtD3DResourceShaderResourceView::Create(GetName(), &view, texture_);
  return view_ != nullptr || from_block;
}
