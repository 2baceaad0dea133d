#pragma once
// A sorted array map from a 32-bit name hash (compared unsigned) to an item:
// the per-type name table of a resource file, over the engine's sorted map.
#include <cstdint>

#include "kernel/sorted_map.h"

class Kt2ResourceItem;

class Kt2ResourceNameTable {
 public:
  Kt2ResourceNameTable() = default;
  ~Kt2ResourceNameTable() { Release(); }
  Kt2ResourceNameTable(const Kt2ResourceNameTable&) = delete;
  Kt2ResourceNameTable& operator=(const Kt2ResourceNameTable&) = delete;

  // Owned arrays for `capacity` entries; false when memory runs out.
  bool Reserve(uint32_t capacity);
  // Frees owned arrays; the table is then empty.
  void Release();

  // Keeps the keys ascending. True when inserted; false when the key existed
  // (its value replaced only with `replace`) or the table is full.
  bool Insert(uint32_t key, Kt2ResourceItem* value, bool replace);
  // The item of `key`, or null (found = false).
  Kt2ResourceItem* Find(uint32_t key, bool* found = nullptr) const;

  int32_t GetCount() const { return int32_t(map_.count); }
  uint32_t GetCapacity() const { return map_.capacity(); }
  uint32_t GetKey(int32_t index) const { return map_.keys.data[index]; }
  Kt2ResourceItem* GetValue(int32_t index) const { return static_cast<Kt2ResourceItem*>(map_.values.data[index]); }

 private:
  KtSortedMap map_;
};
