// q7tool srd: looks inside resource containers (".srd") and writes them.
//   srd dump FILE         the block tree: tag, data size, child size; item blocks
//                         with their type and name and what the game's item
//                         class reads from them, "$RSI" blocks with their counts,
//                         "$OVT" volume trees node by node
//   srd extract FILE DIR  every texture's top level as a PNG
//   srd texture ...       a texture container from a PNG (srd_texture_command.cpp)
// The companions FILE"i" and FILE"v" are read when they exist, as the package
// manager hands them to the container's load.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/resource_block.h"
#include "platform/bc_decoder.h"
#include "platform/png.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/texture.h"
#include "srd_item_text.h"
#include "srd_volume_tree_text.h"
#include "tool_common.h"

namespace {

using Block = Kt2ResourceBlock;
using Bytes = std::vector<uint8_t>;
// Called for each block in tree order; false stops the walk (with `error` set).
using Visit = std::function<bool(uint8_t* block, const uint8_t* end, int depth)>;

std::string TagText(const uint8_t* block) {
  std::string tag;
  for (int i = 0; i < 4; ++i) tag += (block[i] >= 0x20 && block[i] < 0x7F) ? char(block[i]) : '?';
  return tag;
}

// The item's name from its "$RSI", or "" when it has none that ends inside the data.
std::string ItemName(uint8_t* block, const uint8_t* end) {
  uint8_t* info = Block::FindInfoBlock(block, end);
  if (info == nullptr) return "";
  const uint8_t* data = Block::GetData(info);
  const uint32_t size = Block::GetDataSize(info);
  const uint32_t offset = ReadLe32(data + kKt2InfoName);
  if (offset >= size || std::memchr(data + offset, 0, size - offset) == nullptr) return "";
  return reinterpret_cast<const char*>(data + offset);
}

// Walks one list of blocks and their children; false when a block leaves its
// region or a list has no "$CT0" (`error` says where).
bool Walk(uint8_t* block, const uint8_t* end, const uint8_t* image, int depth, const Visit& visit,
          std::string* error) {
  if (depth > 64) {
    *error = "blocks nested too deep";
    return false;
  }
  while (block != nullptr) {
    if (!Block::IsValid(block, end)) {
      *error = "block at offset " + std::to_string(block - image) + " runs past its region";
      return false;
    }
    if (!visit(block, end, depth)) return false;
    if (uint8_t* child = Block::GetFirstChild(block)) {
      if (!Walk(child, Block::GetChildEnd(block), image, depth + 1, visit, error)) return false;
    }
    if (Block::IsTerminator(block)) return true;
    uint8_t* next = Block::GetNext(block, end);
    if (next == nullptr) {
      const uint8_t* after = block + Block::GetTotalSize(block);
      *error = after == end ? "the list ending at offset " + std::to_string(end - image) + " has no \"$CT0\""
                            : "block at offset " + std::to_string(after - image) + " runs past its region";
      return false;
    }
    block = next;
  }
  return true;
}

// A container and its companions, as the game's loader gets them.
struct Images {
  Bytes srd, srdi, srdv;
  Kt2ResourceBases Bases() {
    Kt2ResourceBases bases;
    bases.image = srd.data();
    bases.image_size = srd.size();
    bases.srdi = srdi.empty() ? nullptr : srdi.data();
    bases.srdi_size = srdi.size();
    bases.srdv = srdv.empty() ? nullptr : srdv.data();
    bases.srdv_size = srdv.size();
    return bases;
  }
};

bool ReadImages(const std::string& path, Images* images, std::string* error) {
  if (!ToolReadGameFile(path, &images->srd, error)) return false;
  std::error_code failure;
  for (const char* suffix : {"i", "v"}) {
    const std::string companion = path + suffix;
    if (!std::filesystem::exists(companion, failure)) continue;
    if (!ToolReadGameFile(companion, *suffix == 'i' ? &images->srdi : &images->srdv, error)) return false;
  }
  // Every block's tag is "$" and three letters: a file that does not start
  // with one is something else, whatever its later bytes say.
  const uint8_t* first = images->srd.data();
  const bool tagged = images->srd.size() >= 4 && first[0] == '$' &&
                      std::all_of(first + 1, first + 4, [](uint8_t c) { return c > 0x20 && c < 0x7F; });
  if (!tagged || images->srd.size() < kKt2BlockHeaderSize ||
      !Block::IsValid(images->srd.data(), images->srd.data() + images->srd.size())) {
    *error = path + ": not a resource container (" +
             (tagged ? "its first block \"" + TagText(first) + "\" runs past the file's end"
                     : std::string("it does not start with a block tag such as \"$CFH\"")) +
             ")";
    return false;
  }
  return true;
}

// The item of an item block, read by the game's class for its tag; null when the
// block is no item or the class refuses it (`refused` tells which).
Kt2ResourceItem* ReadItem(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases, bool* refused) {
  *refused = false;
  Kt2ResourceItem* item = Kt2ResourceFactory::CreateForTag(Block::GetTag(block));
  if (item == nullptr) return nullptr;
  if (!item->ReadBlock(block, end, bases)) {
    delete item;
    *refused = true;
    return nullptr;
  }
  return item;
}

int Dump(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("srd", "dump");
  Images images;
  std::string error;
  if (!ReadImages(argv[1], &images, &error)) return ToolError("%s", error.c_str());
  // Items are read from a copy: reading applies relocations, and the tree shows the file as it is.
  Images read = images;
  const Kt2ResourceBases bases = read.Bases();
  std::string text;
  const Visit print = [&](uint8_t* block, const uint8_t* end, int depth) {
    char line[256];
    std::snprintf(line, sizeof(line), "%*s%s  data %u  children %u", depth * 2, "", TagText(block).c_str(),
                  Block::GetDataSize(block), Block::GetChildSize(block));
    text += line;
    const int32_t type = Kt2ResourceFactory::GetTypeForTag(Block::GetTag(block));
    if (type >= 0) text += "  type " + std::to_string(type) + "  \"" + ItemName(block, end) + "\"";
    if (Block::HasTag(block, kKt2TagInfo) && Block::GetDataSize(block) >= kKt2InfoLocations) {
      const uint8_t* data = Block::GetData(block);
      std::snprintf(line, sizeof(line), "  locations %u  attributes %u  relocations %u", data[kKt2InfoLocationCount],
                    ReadLe16(data + kKt2InfoAttributeCount), ReadLe16(data + kKt2InfoRelocationCount));
      text += line;
    }
    text += "\n";
    if (type >= 0) {
      const size_t offset = size_t(block - images.srd.data());
      bool refused = false;
      Kt2ResourceItem* item =
          ReadItem(read.srd.data() + offset, read.srd.data() + (end - images.srd.data()), bases, &refused);
      text += std::string(size_t(depth) * 2 + 4, ' ') +
              (item != nullptr ? SrdItemText(*item) : "the game refuses this item (damaged or incomplete)") + "\n";
      delete item;
    }
    if (Block::HasTag(block, kKt2TagRendererVolumeTree)) {
      const size_t offset = size_t(block - images.srd.data());
      text += SrdVolumeTreeText(read.srd.data() + offset, read.srd.data() + (end - images.srd.data()), bases,
                                depth * 2 + 4);
    }
    return true;
  };
  const bool whole = Walk(images.srd.data(), images.srd.data() + images.srd.size(), images.srd.data(), 0, print, &error);
  const int printed = ToolPrint(text, "srd dump");
  if (!whole) return ToolError("%s: %s", argv[1], error.c_str());
  return printed;
}

// --- extract ---------------------------------------------------------------

// Level 0 of a texture as RGBA8 rows; false (with a reason) for formats without a picture form.
bool ToRgba(uint32_t formatId, const uint8_t* pixels, uint32_t size, uint32_t width, uint32_t height,
            std::vector<uint8_t>* rgba, std::string* reason) {
  const Kt2TextureFormatInfo* info = Kt2GetTextureFormatInfo(formatId);
  const platform::GpuFormat format = Kt2GetTextureGpuFormat(formatId, false);
  if (info == nullptr || width == 0 || height == 0) {
    *reason = "no picture form";
    return false;
  }
  // Compressed levels cover whole blocks: the level is stored rounded up to 4.
  const uint32_t stored_width = info->block_edge == 4 ? (width + 3) & ~3u : width;
  const uint32_t stored_height = info->block_edge == 4 ? (height + 3) & ~3u : height;
  const uint32_t pitch = Kt2TextureRowPitch(formatId, stored_width);
  if (pixels == nullptr || size < Kt2TextureLevelSize(formatId, stored_width, stored_height)) {
    *reason = "its level data is missing or short";
    return false;
  }
  rgba->assign(size_t(width) * height * 4, 0);
  if (platform::HasBlockDecoder(format))
    return platform::DecodeBlockCompressed(format, pixels, pitch, width, height, rgba->data(), width * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + size_t(y) * pitch;
    uint8_t* out = rgba->data() + size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, out += 4) {
      switch (format) {
        case platform::GpuFormat::kRgba8Unorm:
          std::memcpy(out, row + 4 * x, 4);
          break;
        case platform::GpuFormat::kBgra8Unorm:
          out[0] = row[4 * x + 2], out[1] = row[4 * x + 1], out[2] = row[4 * x], out[3] = row[4 * x + 3];
          break;
        case platform::GpuFormat::kR8Unorm:  // as sampling gives them: the missing channels 0, alpha 1
          out[0] = row[x], out[3] = 255;
          break;
        case platform::GpuFormat::kRg8Unorm:
          out[0] = row[2 * x], out[1] = row[2 * x + 1], out[3] = 255;
          break;
        case platform::GpuFormat::kB5G6R5Unorm: {
          const uint32_t v = ReadLe16(row + 2 * x);
          out[0] = uint8_t(((v >> 11) & 31) * 255 / 31), out[1] = uint8_t(((v >> 5) & 63) * 255 / 63);
          out[2] = uint8_t((v & 31) * 255 / 31), out[3] = 255;
          break;
        }
        case platform::GpuFormat::kB5G5R5A1Unorm: {
          const uint32_t v = ReadLe16(row + 2 * x);
          out[0] = uint8_t(((v >> 10) & 31) * 255 / 31), out[1] = uint8_t(((v >> 5) & 31) * 255 / 31);
          out[2] = uint8_t((v & 31) * 255 / 31), out[3] = (v & 0x8000) ? 255 : 0;
          break;
        }
        default:
          *reason = "no picture form for " + SrdFormatName(formatId);
          return false;
      }
    }
  }
  return true;
}

// A file name from an item name: no separators, nothing hidden, never empty, unique in the folder.
std::string FileName(const std::string& name, size_t index, std::set<std::string>* used) {
  std::string base;
  for (const char c : name) base += (c == '/' || c == '\\' || uint8_t(c) < 0x20) ? '_' : c;
  if (base.empty() || base[0] == '.') base = "texture_" + std::to_string(index) + base;
  std::string file = base;
  for (int n = 2; !used->insert(file).second; ++n) file = base + "_" + std::to_string(n);
  return file;
}

int Extract(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("srd", "extract");
  Images images;
  std::string error;
  if (!ReadImages(argv[1], &images, &error)) return ToolError("%s", error.c_str());
  const std::filesystem::path dir = argv[2];
  std::error_code failure;
  std::filesystem::create_directories(dir, failure);
  if (failure) return ToolError("%s: %s", argv[2], failure.message().c_str());
  const Kt2ResourceBases bases = images.Bases();
  std::set<std::string> used;
  size_t textures = 0;
  int result = 0;
  const Visit extract = [&](uint8_t* block, const uint8_t* end, int) {
    if (!Block::HasTag(block, kKt2TagTexture)) return true;
    ++textures;
    const std::string label = ItemName(block, end);
    bool refused = false;
    Kt2ResourceItem* item = ReadItem(block, end, bases, &refused);
    if (item == nullptr) {
      result = ToolError("%s: texture \"%s\": the game refuses it (damaged or incomplete)", argv[1], label.c_str());
      return true;
    }
    const auto* texture = static_cast<Kt2Texture*>(item);
    const std::string file = FileName(label, textures, &used);
    // A cube's six faces each have a top level: one picture each.
    const uint32_t faces = texture->IsCube() ? 6 : 1;
    const uint8_t first = Block::GetData(block)[5];
    for (uint32_t face = 0; face < faces; ++face) {
      uint32_t size = texture->GetDataSize();
      const uint8_t* pixels = texture->GetPixels();
      if (face > 0) {
        pixels = Block::GetDataLocation(int32_t(first + face * texture->GetMipCount()), block, end, bases, &size);
      }
      std::vector<uint8_t> rgba;
      std::string reason;
      const std::string path =
          (dir / (faces == 1 ? file + ".png" : file + ".face" + std::to_string(face) + ".png")).string();
      if (!ToRgba(texture->GetFormatId(), pixels, size, texture->GetWidth(), texture->GetHeight(), &rgba, &reason)) {
        result = ToolError("%s: texture \"%s\": %s", argv[1], label.c_str(), reason.c_str());
      } else if (!platform::WritePng(path, texture->GetWidth(), texture->GetHeight(), rgba.data(),
                                     texture->GetWidth() * 4, &reason)) {
        result = ToolError("%s: %s", path.c_str(), reason.c_str());
      }
    }
    delete item;
    return true;
  };
  if (!Walk(images.srd.data(), images.srd.data() + images.srd.size(), images.srd.data(), 0, extract, &error))
    return ToolError("%s: %s", argv[1], error.c_str());
  if (textures == 0) return ToolError("%s: no texture items", argv[1]);
  return result;
}

}  // namespace

bool ToolCheckResourceContainer(const uint8_t* srd, size_t srdSize, const uint8_t* srdi, size_t srdiSize,
                                const uint8_t* srdv, size_t srdvSize, std::string* error) {
  Images images;
  images.srd.assign(srd, srd + srdSize);
  if (srdi != nullptr) images.srdi.assign(srdi, srdi + srdiSize);
  if (srdv != nullptr) images.srdv.assign(srdv, srdv + srdvSize);
  if (images.srd.size() < kKt2BlockHeaderSize) {
    *error = "resource container: too short for a block";
    return false;
  }
  // The structure first, with a reason for the first fault; then every item
  // through its class, as the loader reads them.
  const Kt2ResourceBases bases = images.Bases();
  std::string failed;
  const Visit items = [&](uint8_t* block, const uint8_t* end, int depth) {
    if (depth != 0) return true;  // the loader reads the top-level items
    bool refused = false;
    delete ReadItem(block, end, bases, &refused);
    if (refused && failed.empty()) failed = TagText(block) + " item \"" + ItemName(block, end) + "\"";
    return true;
  };
  std::string walk;
  if (!Walk(images.srd.data(), images.srd.data() + images.srd.size(), images.srd.data(), 0, items, &walk)) {
    *error = "resource container: " + walk;
    return false;
  }
  if (!failed.empty()) {
    *error = "resource container: the " + failed + " is damaged or incomplete";
    return false;
  }
  Images copy;
  copy.srd.assign(srd, srd + srdSize);
  if (srdi != nullptr) copy.srdi.assign(srdi, srdi + srdiSize);
  if (srdv != nullptr) copy.srdv.assign(srdv, srdv + srdvSize);
  Kt2ResourceFile file;
  const Kt2ResourceBases b = copy.Bases();
  if (!Kt2ResourceFile::Load(&file, b.image, b.image_size, b.srdi, b.srdi_size, b.srdv, b.srdv_size,
                             Kt2ResourceFactory::GetInstance())) {
    *error = "resource container: the game's loader refuses it";
    return false;
  }
  return true;
}

bool ToolReadResourceContainer(const std::string& path, Bytes* srd, Bytes* srdi, Bytes* srdv, std::string* error) {
  Images images;
  if (!ReadImages(path, &images, error)) return false;
  *srd = std::move(images.srd);
  *srdi = std::move(images.srdi);
  *srdv = std::move(images.srdv);
  return true;
}

int SrdDumpCommand(int argc, char** argv) { return Dump(argc, argv); }
int SrdExtractCommand(int argc, char** argv) { return Extract(argc, argv); }
