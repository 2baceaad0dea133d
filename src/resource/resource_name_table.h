#pragma once
// A sorted array map from a 32-bit name hash (compared unsigned) to an item:
// the per-type name table of a resource file.
#include <cstdint>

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

  int32_t GetCount() const { return count_; }
  uint32_t GetCapacity() const { return hash_capacity_ >> 1; }
  uint32_t GetKey(int32_t index) const { return hashes_[index]; }
  Kt2ResourceItem* GetValue(int32_t index) const { return items_[index]; }

 private:
  // Index of the first key >= `key`.
  int32_t _LowerBound(uint32_t key) const;

  uint32_t* hashes_ = nullptr;
  uint32_t hash_capacity_ = 0;  // capacity x 2, + 1 when the array is owned
  Kt2ResourceItem** items_ = nullptr;
  uint32_t item_capacity_ = 0;  // the same for the item array
  int32_t count_ = 0;
};
