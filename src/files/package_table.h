#pragma once
// The flat named table: a second, simpler package layout under the package
// magic word, offered by the file layer (the game's loaders do not use it).
// Offset 0 the magic 0x5354504B, offset 8 the uint32 entry count, from offset
// 16 one 48-byte entry per item: uint32 offset of the item's data from the
// table start, uint32 size, 8 bytes not read, the name (32 bytes,
// zero-terminated).
#include <cstddef>
#include <cstdint>

struct PackageTableEntry {
  uint32_t offset;
  uint32_t size;
  uint8_t reserved[8];
  char name[32];
};
static_assert(sizeof(PackageTableEntry) == 48);

// A view of a table in memory. A block that is not a well-formed table (wrong
// magic, entries past the block, a name without its terminator, data outside
// the block) reads as an empty one.
class PackageTable {
 public:
  static constexpr size_t kHeaderSize = 16;

  PackageTable(const void* block, size_t size);
  static bool IsTable(const void* block, size_t size);

  bool IsValid() const { return valid_; }
  uint32_t GetCount() const { return count_; }
  // Null (or 0) for an index past the count or a name that is absent; names
  // are matched exactly, the first in entry order winning.
  const PackageTableEntry* GetEntry(uint32_t index) const;
  const PackageTableEntry* FindEntry(const char* name) const;
  const char* GetName(uint32_t index) const;
  uint32_t GetOffset(uint32_t index) const;
  uint32_t GetSize(uint32_t index) const;
  const void* GetData(uint32_t index) const;
  uint32_t GetOffset(const char* name) const;
  uint32_t GetSize(const char* name) const;
  const void* GetData(const char* name) const;

 private:
  const uint8_t* _EntryBytes(uint32_t index) const;
  const uint8_t* _Find(const char* name) const;

  const uint8_t* block_ = nullptr;
  uint32_t count_ = 0;
  bool valid_ = false;
};
