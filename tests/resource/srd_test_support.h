#pragma once
// Helpers of the resource-container tests: a factory of test items with any
// type id (counting constructions and destructions), containers written with
// our writer, and access to an item's "$RSI" bytes for patching.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "writers/srd_writer.h"
#include "kernel/byte_order.h"
#include "kernel/resource_block.h"

namespace q7test {

// Every live TestItem; a test that ends with a non-zero count leaked items.
inline std::atomic<int32_t>& LiveTestItems() {
  static std::atomic<int32_t> live{0};
  return live;
}

class TestItem : public Kt2ResourceItem {
 public:
  explicit TestItem(int32_t type) : Kt2ResourceItem(type) { ++LiveTestItems(); }
  ~TestItem() override { --LiveTestItems(); }
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override {
    if (!Kt2ResourceBlock::IsValid(block, end)) return false;
    return Kt2ResourceItem::ReadBlock(Kt2ResourceBlock::GetFirstChild(block), Kt2ResourceBlock::GetChildEnd(block),
                                      bases);
  }
};

// "$Tnn" (nn decimal, 00-99) makes a TestItem of type nn; other tags none.
class TestFactory : public Kt2IResourceFactory {
 public:
  Kt2ResourceItem* Create(const uint8_t* block) override {
    if (block[0] != '$' || block[1] != 'T' || block[2] < '0' || block[2] > '9' || block[3] < '0' || block[3] > '9') {
      return nullptr;
    }
    ++created;
    return new TestItem((block[2] - '0') * 10 + (block[3] - '0'));
  }
  int32_t created = 0;
};

inline uint32_t TestTag(int32_t type) {
  const char tag[5] = {'$', 'T', char('0' + type / 10), char('0' + type % 10), 0};
  return Kt2Tag(tag);
}

// An item block of a test type with the given name (and its "$RSI").
inline SrdBlock TestItemBlock(SrdWriter& writer, int32_t type, const std::string& name,
                              std::vector<uint8_t> data = {1, 2, 3, 4}) {
  return writer.MakeItem(TestTag(type), std::move(data), SrdInfo(name));
}

inline SrdImages Finish(SrdWriter& writer) {
  SrdImages images;
  std::string error;
  EXPECT_TRUE(writer.Finish(&images, &error)) << error;
  return images;
}

inline bool LoadImages(Kt2ResourceFile* file, SrdImages& images, Kt2IResourceFactory* factory) {
  return Kt2ResourceFile::Load(file, images.srd.data(), images.srd.size(),
                               images.srdi.empty() ? nullptr : images.srdi.data(), images.srdi.size(),
                               images.srdv.empty() ? nullptr : images.srdv.data(), images.srdv.size(), factory);
}

// The offset in `image` of the "$RSI" data of the n-th top-level block after
// the leading "$CFH" and `skip` further blocks (the header block: skip 1).
inline size_t InfoDataOffset(std::vector<uint8_t>& image, int32_t skip, int32_t n = 0) {
  uint8_t* end = image.data() + image.size();
  uint8_t* block = image.data();
  if (Kt2ResourceBlock::IsFileHeader(block)) block = Kt2ResourceBlock::GetNext(block, end);
  for (int32_t i = 0; i < skip + n && block != nullptr; ++i) block = Kt2ResourceBlock::GetNext(block, end);
  uint8_t* info = block ? Kt2ResourceBlock::FindInfoBlock(block, end) : nullptr;
  EXPECT_NE(info, nullptr);
  return info ? size_t(Kt2ResourceBlock::GetData(info) - image.data()) : 0;
}

// Patches of fixture bytes at an offset; the byte order is the kernel's.
inline void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) { WriteLe16(bytes.data() + offset, value); }
inline void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { WriteLe32(bytes.data() + offset, value); }
inline void PutBigU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  WriteBe32(bytes.data() + offset, value);
}

}  // namespace q7test
