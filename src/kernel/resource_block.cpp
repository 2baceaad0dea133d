#include "kernel/resource_block.h"

#include "kernel/byte_order.h"

namespace {

uint64_t RoundUp16(uint64_t value) { return (value + 15) & ~uint64_t(15); }

// Offset of the block's data (and of its padded data's end) from the block.
uint64_t DataOffset(const uint8_t* block) {
  return kKt2BlockHeaderSize + uint64_t(Kt2ResourceBlock::GetExtraHeaderSize(block));
}
uint64_t ChildOffset(const uint8_t* block) {
  return DataOffset(block) + RoundUp16(Kt2ResourceBlock::GetDataSize(block));
}

}  // namespace

bool Kt2ResourceBlock::IsValid(const uint8_t* block, const uint8_t* end) {
  if (block == nullptr || end == nullptr || block > end) return false;
  const uint64_t room = uint64_t(end - block);
  if (room < kKt2BlockHeaderSize) return false;
  return GetTotalSize(block) <= room;
}

uint32_t Kt2ResourceBlock::GetTag(const uint8_t* block) { return ReadBe32(block); }
uint32_t Kt2ResourceBlock::GetDataSize(const uint8_t* block) { return ReadBe32(block + 4); }
uint32_t Kt2ResourceBlock::GetChildSize(const uint8_t* block) { return ReadBe32(block + 8); }
uint32_t Kt2ResourceBlock::GetExtraHeaderSize(const uint8_t* block) { return uint32_t(block[12]) * 16; }

uint8_t* Kt2ResourceBlock::GetData(uint8_t* block) {
  return GetDataSize(block) == 0 ? nullptr : block + DataOffset(block);
}
const uint8_t* Kt2ResourceBlock::GetData(const uint8_t* block) { return GetData(const_cast<uint8_t*>(block)); }

uint8_t* Kt2ResourceBlock::GetFirstChild(uint8_t* block) {
  return GetChildSize(block) == 0 ? nullptr : block + ChildOffset(block);
}
const uint8_t* Kt2ResourceBlock::GetFirstChild(const uint8_t* block) {
  return GetFirstChild(const_cast<uint8_t*>(block));
}

uint8_t* Kt2ResourceBlock::GetChildEnd(uint8_t* block) { return block + ChildOffset(block) + GetChildSize(block); }
const uint8_t* Kt2ResourceBlock::GetChildEnd(const uint8_t* block) { return GetChildEnd(const_cast<uint8_t*>(block)); }

uint8_t* Kt2ResourceBlock::GetNext(uint8_t* block, const uint8_t* end) {
  if (!IsValid(block, end) || IsTerminator(block)) return nullptr;
  uint8_t* next = block + GetTotalSize(block);
  return IsValid(next, end) ? next : nullptr;
}
const uint8_t* Kt2ResourceBlock::GetNext(const uint8_t* block, const uint8_t* end) {
  return GetNext(const_cast<uint8_t*>(block), end);
}

uint64_t Kt2ResourceBlock::GetTotalSize(const uint8_t* block) { return ChildOffset(block) + GetChildSize(block); }

bool Kt2ResourceBlock::IsFileHeader(const uint8_t* block) { return GetTag(block) == kKt2TagFileHeader; }
bool Kt2ResourceBlock::IsTerminator(const uint8_t* block) { return GetTag(block) == kKt2TagTerminator; }
bool Kt2ResourceBlock::HasTag(const uint8_t* block, uint32_t tag) { return GetTag(block) == tag; }

uint8_t* Kt2ResourceBlock::FindInfoBlock(uint8_t* itemBlock, const uint8_t* end, const uint8_t** infoEndOut) {
  uint8_t* block = itemBlock;
  // Each step moves at least one header forward inside a shrinking region, so the walk ends.
  while (IsValid(block, end)) {
    if (HasTag(block, kKt2TagInfo)) {
      if (GetDataSize(block) < kKt2InfoLocations) return nullptr;
      if (infoEndOut) *infoEndOut = end;
      return block;
    }
    uint8_t* child = GetFirstChild(block);
    if (child == nullptr) return nullptr;
    end = GetChildEnd(block);
    block = child;
  }
  return nullptr;
}

int32_t Kt2ResourceBlock::GetDataLocationCount(const uint8_t* infoData, uint32_t infoDataSize) {
  if (infoData == nullptr || infoDataSize < kKt2InfoLocations) return 0;
  const uint32_t fits = (infoDataSize - kKt2InfoLocations) / kKt2InfoLocationEntrySize;
  const uint32_t count = infoData[kKt2InfoLocationCount];
  return int32_t(count < fits ? count : fits);
}

uint8_t* Kt2ResourceBlock::ResolveDataLocation(int32_t index, uint8_t* infoData, uint32_t infoDataSize,
                                               const Kt2ResourceBases& bases, uint32_t* sizeOut) {
  if (sizeOut) *sizeOut = 0;
  if (index < 0 || index >= GetDataLocationCount(infoData, infoDataSize)) return nullptr;
  const uint8_t* entry = infoData + kKt2InfoLocations + uint32_t(index) * kKt2InfoLocationEntrySize;
  const uint32_t location = ReadLe32(entry);
  const uint32_t size = ReadLe32(entry + 4);
  uint8_t* base = nullptr;
  uint64_t base_size = 0;
  switch (location >> 29) {
    case kKt2LocationInfo:
      base = infoData;
      base_size = infoDataSize;
      break;
    case kKt2LocationSrdi:
      base = bases.srdi;
      base_size = bases.srdi_size;
      break;
    case kKt2LocationSrdv:
      base = bases.srdv;
      base_size = bases.srdv_size;
      break;
    default:
      return nullptr;
  }
  // A missing companion gives no data rather than a bare offset.
  if (base == nullptr) return nullptr;
  const uint64_t offset = location & 0x1FFFFFFFu;
  if (offset + size > base_size) return nullptr;
  if (sizeOut) *sizeOut = size;
  return base + offset;
}

uint8_t* Kt2ResourceBlock::GetDataLocation(int32_t index, uint8_t* itemBlock, const uint8_t* end,
                                           const Kt2ResourceBases& bases, uint32_t* sizeOut) {
  if (sizeOut) *sizeOut = 0;
  uint8_t* info = FindInfoBlock(itemBlock, end);
  if (info == nullptr) return nullptr;
  return ResolveDataLocation(index, GetData(info), GetDataSize(info), bases, sizeOut);
}
