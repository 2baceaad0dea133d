// q7tool srd: looks inside resource containers (".srd") and writes them.
//   srd dump FILE      the block tree: tag, data size, child size; item blocks
//                      with their type and name, "$RSI" blocks with their counts
//   srd texture ...    a texture container from a PNG (srd_texture_command.cpp)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resource/resource_factory.h"
#include "kernel/resource_block.h"
#include "tool_common.h"

namespace {

using Block = Kt2ResourceBlock;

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
  const uint32_t offset = Block::ReadU32(data + kKt2InfoName);
  if (offset >= size || std::memchr(data + offset, 0, size - offset) == nullptr) return "";
  return reinterpret_cast<const char*>(data + offset);
}

// Prints one list of blocks; false when a block leaves its region (reported).
bool DumpList(uint8_t* block, const uint8_t* end, const uint8_t* image, int depth) {
  while (block != nullptr) {
    if (!Block::IsValid(block, end)) {
      ToolError("block at offset %zu runs past its region", size_t(block - image));
      return false;
    }
    std::printf("%*s%s  data %u  children %u", depth * 2, "", TagText(block).c_str(), Block::GetDataSize(block),
                Block::GetChildSize(block));
    const int32_t type = Kt2ResourceFactory::GetTypeForTag(Block::GetTag(block));
    if (type >= 0) std::printf("  type %d  \"%s\"", type, ItemName(block, end).c_str());
    if (Block::HasTag(block, kKt2TagInfo) && Block::GetDataSize(block) >= kKt2InfoLocations) {
      const uint8_t* data = Block::GetData(block);
      std::printf("  locations %u  attributes %u  relocations %u", data[kKt2InfoLocationCount],
                  Block::ReadU16(data + kKt2InfoAttributeCount), Block::ReadU16(data + kKt2InfoRelocationCount));
    }
    std::printf("\n");
    if (uint8_t* child = Block::GetFirstChild(block)) {
      if (!DumpList(child, Block::GetChildEnd(block), image, depth + 1)) return false;
    }
    if (Block::IsTerminator(block)) return true;
    uint8_t* next = Block::GetNext(block, end);
    if (next == nullptr) {
      const uint8_t* after = block + Block::GetTotalSize(block);
      if (after == end) {
        ToolError("the list ending at offset %zu has no \"$CT0\"", size_t(end - image));
      } else {
        ToolError("block at offset %zu runs past its region", size_t(after - image));
      }
      return false;
    }
    block = next;
  }
  return true;
}

int Dump(int argc, char** argv) {
  if (argc != 2) return ToolError("usage: q7tool srd dump FILE");
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadFile(argv[1], &image, &error)) return ToolError("%s", error.c_str());
  if (image.size() < kKt2BlockHeaderSize) return ToolError("%s: too short for a block", argv[1]);
  return DumpList(image.data(), image.data() + image.size(), image.data(), 0) ? 0 : 1;
}

}  // namespace

// argv[0] is "srd".
int SrdCommand(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "dump") == 0) return Dump(argc - 1, argv + 1);
  if (argc >= 2 && std::strcmp(argv[1], "texture") == 0) return SrdTextureCommand(argc - 1, argv + 1);
  return ToolError("usage: q7tool srd dump FILE | q7tool srd texture IN.png OUT.srd [options]");
}
