#include "resource/resource_item.h"

#include <cstring>
#include <new>

#include "kernel/byte_order.h"
#include "kernel/string_hash.h"

namespace {

using Block = Kt2ResourceBlock;

// A NUL-terminated text at `offset` whose terminator lies inside the data; null otherwise.
const char* TextAt(const uint8_t* data, uint32_t size, uint32_t offset) {
  if (offset >= size) return nullptr;
  const void* terminator = std::memchr(data + offset, 0, size - offset);
  return terminator ? reinterpret_cast<const char*>(data + offset) : nullptr;
}

bool Overlaps(uint64_t a, uint64_t aSize, uint64_t b, uint64_t bSize) { return a < b + bSize && b < a + aSize; }

// Applies the relocation table once (its count is then zeroed in the image).
// Every entry is checked before any is applied: the 64-bit word and the offset
// it holds must lie inside the data, and no word may overlap the fixed header or
// the relocation table itself (applying one must not move another).
bool ApplyRelocations(uint8_t* data, uint32_t size) {
  const uint32_t count = ReadLe16(data + kKt2InfoRelocationCount);
  if (count == 0) return true;
  const uint32_t table = ReadLe16(data + kKt2InfoRelocationTable);
  const uint64_t table_size = uint64_t(count) * 4;
  if (table + table_size > size) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadLe32(data + table + i * 4);
    if (uint64_t(offset) + 8 > size) return false;
    if (offset < kKt2InfoLocations || Overlaps(offset, 8, table, table_size)) return false;
    if (ReadLe64(data + offset) >= size) return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadLe32(data + table + i * 4);
    const uint64_t pointer = ReadLe64(data + offset) + reinterpret_cast<uintptr_t>(data);
    std::memcpy(data + offset, &pointer, sizeof(pointer));
  }
  data[kKt2InfoRelocationCount] = 0;
  data[kKt2InfoRelocationCount + 1] = 0;
  return true;
}

}  // namespace

Kt2ResourceItem::Kt2ResourceItem(int32_t typeId) : type_id_(typeId) {}

Kt2ResourceItem::~Kt2ResourceItem() { _ReleaseItem(); }

void Kt2ResourceItem::_ReleaseItem() {
  delete[] attributes_;
  attributes_ = nullptr;
  if (owned_name_ != nullptr && name_ == owned_name_) name_ = nullptr;
  delete[] owned_name_;
  owned_name_ = nullptr;
  type_id_ = kKt2TypeDestroyed;
}

bool Kt2ResourceItem::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  (void)bases;
  uint8_t* info = Block::FindInfoBlock(block, end);
  if (info == nullptr) return false;
  uint8_t* data = Block::GetData(info);
  const uint32_t size = Block::GetDataSize(info);
  // Relocations first, so that names and attributes are checked on the very bytes
  // they are read from afterwards.
  if (!ApplyRelocations(data, size)) return false;
  const char* name = TextAt(data, size, ReadLe32(data + kKt2InfoName));
  if (name == nullptr) return false;
  if (!_ReadAttributes(data, size)) return false;
  info_data_ = data;
  info_data_size_ = size;
  // An owned name (SetName) stays the name.
  if (owned_name_ == nullptr) {
    name_ = name;
    name_hash_ = KtStringHash(name);
  }
  return true;
}

bool Kt2ResourceItem::_ReadAttributes(uint8_t* data, uint32_t size) {
  const uint32_t count = ReadLe16(data + kKt2InfoAttributeCount);
  if (count == 0) {
    delete[] attributes_;
    attributes_ = nullptr;
    return true;
  }
  const uint32_t table = ReadLe16(data + kKt2InfoAttributeTable);
  if (uint64_t(table) + uint64_t(count) * 16 > size) return false;
  auto* records = new (std::nothrow) Kt2ResourceAttribute[count];
  if (records == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + table + i * 16;
    const uint32_t value_offset = ReadLe32(entry + 4);
    const uint32_t value_size = ReadLe32(entry + 8);
    const int16_t parent = int16_t(ReadLe16(entry + 12));
    const char* name = TextAt(data, size, ReadLe32(entry));
    // Parents come before their children (a writer emits them so); this also rules out cycles.
    const bool valid = name != nullptr && uint64_t(value_offset) + value_size <= size && parent < int32_t(i);
    if (!valid) {
      delete[] records;
      return false;
    }
    records[i] = {name, KtStringHash(name), data + value_offset, value_size, nullptr, nullptr};
  }
  // Linked from the last entry to the first, so every list keeps table order.
  Kt2ResourceAttribute* top = nullptr;
  for (uint32_t i = count; i-- > 0;) {
    const int16_t parent = int16_t(ReadLe16(data + table + i * 16 + 12));
    Kt2ResourceAttribute** head = parent < 0 ? &top : &records[parent].first_child;
    records[i].next = *head;
    *head = &records[i];
  }
  delete[] attributes_;
  attributes_ = records;
  return true;
}

bool Kt2ResourceItem::Setup(uint8_t* image, size_t imageSize, uint8_t* srdi, size_t srdiSize, uint8_t* srdv,
                            size_t srdvSize) {
  if (image == nullptr) return false;
  const Kt2ResourceBases bases{image, imageSize, srdi, srdi ? srdiSize : 0, srdv, srdv ? srdvSize : 0};
  const uint8_t* end = image + imageSize;
  uint8_t* block = image;
  if (!Block::IsValid(block, end)) return false;
  if (Block::IsFileHeader(block)) block = Block::GetNext(block, end);
  if (block == nullptr) return false;
  return ReadBlock(block, end, bases);
}

void Kt2ResourceItem::SetName(const char* name) {
  if (name == nullptr) return;
  const size_t length = std::strlen(name);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy == nullptr) return;
  std::memcpy(copy, name, length + 1);
  delete[] owned_name_;
  owned_name_ = copy;
  name_ = copy;
  name_hash_ = KtStringHash(copy);
}

const Kt2ResourceAttribute* Kt2ResourceItem::FindAttribute(const char* name) const {
  if (name == nullptr) return nullptr;
  return FindAttributeByHash(KtStringHash(name));
}

const Kt2ResourceAttribute* Kt2ResourceItem::FindAttributeByHash(uint32_t hash) const {
  for (const Kt2ResourceAttribute* a = attributes_; a != nullptr; a = a->next) {
    if (a->name_hash == hash) return a;
  }
  return nullptr;
}

int32_t Kt2ResourceItem::GetAttributeCount() const {
  int32_t count = 0;
  for (const Kt2ResourceAttribute* a = attributes_; a != nullptr; a = a->next) ++count;
  return count;
}

const Kt2ResourceAttribute* Kt2ResourceItem::GetAttribute(int32_t index) const {
  if (index < 0) return nullptr;
  const Kt2ResourceAttribute* a = attributes_;
  for (; a != nullptr && index > 0; --index) a = a->next;
  return a;
}

uint8_t* Kt2ResourceItem::ResolveDataLocation(int32_t index, const Kt2ResourceBases& bases, uint32_t* sizeOut) const {
  return Block::ResolveDataLocation(index, info_data_, info_data_size_, bases, sizeOut);
}
