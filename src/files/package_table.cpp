#include "files/package_table.h"

#include <cstring>

#include "files/package_index.h"
#include "kernel/byte_order.h"

namespace {

// The entry count of a well-formed table, or -1.
int64_t CheckTable(const uint8_t* block, size_t size) {
  if (block == nullptr || size < PackageTable::kHeaderSize || ReadLe32(block) != kPackageMagic) return -1;
  const uint32_t count = ReadLe32(block + 8);
  if (count > (size - PackageTable::kHeaderSize) / sizeof(PackageTableEntry)) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = block + PackageTable::kHeaderSize + size_t(i) * sizeof(PackageTableEntry);
    const uint32_t offset = ReadLe32(entry);
    const uint32_t length = ReadLe32(entry + 4);
    if (offset > size || length > size - offset) return -1;
    if (std::memchr(entry + 16, 0, 32) == nullptr) return -1;
  }
  return count;
}

}  // namespace

PackageTable::PackageTable(const void* block, size_t size) {
  const int64_t count = CheckTable(static_cast<const uint8_t*>(block), size);
  if (count < 0) return;
  block_ = static_cast<const uint8_t*>(block);
  count_ = uint32_t(count);
  valid_ = true;
}

bool PackageTable::IsTable(const void* block, size_t size) {
  return CheckTable(static_cast<const uint8_t*>(block), size) >= 0;
}

// Entries are read as bytes: a table may sit at any address.
const uint8_t* PackageTable::_EntryBytes(uint32_t index) const {
  return index < count_ ? block_ + kHeaderSize + size_t(index) * sizeof(PackageTableEntry) : nullptr;
}

const uint8_t* PackageTable::_Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (uint32_t i = 0; i < count_; ++i) {
    const uint8_t* entry = _EntryBytes(i);
    if (std::strcmp(reinterpret_cast<const char*>(entry + 16), name) == 0) return entry;
  }
  return nullptr;
}

const PackageTableEntry* PackageTable::GetEntry(uint32_t index) const {
  return reinterpret_cast<const PackageTableEntry*>(_EntryBytes(index));
}

const PackageTableEntry* PackageTable::FindEntry(const char* name) const {
  return reinterpret_cast<const PackageTableEntry*>(_Find(name));
}

const char* PackageTable::GetName(uint32_t index) const {
  const uint8_t* entry = _EntryBytes(index);
  return entry != nullptr ? reinterpret_cast<const char*>(entry + 16) : nullptr;
}

uint32_t PackageTable::GetOffset(uint32_t index) const {
  const uint8_t* entry = _EntryBytes(index);
  return entry != nullptr ? ReadLe32(entry) : 0;
}

uint32_t PackageTable::GetSize(uint32_t index) const {
  const uint8_t* entry = _EntryBytes(index);
  return entry != nullptr ? ReadLe32(entry + 4) : 0;
}

const void* PackageTable::GetData(uint32_t index) const {
  const uint8_t* entry = _EntryBytes(index);
  return entry != nullptr ? block_ + ReadLe32(entry) : nullptr;
}

uint32_t PackageTable::GetOffset(const char* name) const {
  const uint8_t* entry = _Find(name);
  return entry != nullptr ? ReadLe32(entry) : 0;
}

uint32_t PackageTable::GetSize(const char* name) const {
  const uint8_t* entry = _Find(name);
  return entry != nullptr ? ReadLe32(entry + 4) : 0;
}

const void* PackageTable::GetData(const char* name) const {
  const uint8_t* entry = _Find(name);
  return entry != nullptr ? block_ + ReadLe32(entry) : nullptr;
}
