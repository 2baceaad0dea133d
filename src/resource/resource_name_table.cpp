#include "resource/resource_name_table.h"

#include <cstring>
#include <new>

bool Kt2ResourceNameTable::Reserve(uint32_t capacity) {
  Release();
  if (capacity == 0) return true;
  if (capacity > 0x7FFFFFFFu) return false;
  auto* hashes = new (std::nothrow) uint32_t[capacity];
  auto* items = new (std::nothrow) Kt2ResourceItem*[capacity];
  if (hashes == nullptr || items == nullptr) {
    delete[] hashes;
    delete[] items;
    return false;
  }
  hashes_ = hashes;
  items_ = items;
  hash_capacity_ = capacity * 2 + 1;
  item_capacity_ = capacity * 2 + 1;
  return true;
}

void Kt2ResourceNameTable::Release() {
  if (hash_capacity_ & 1) delete[] hashes_;
  if (item_capacity_ & 1) delete[] items_;
  hashes_ = nullptr;
  items_ = nullptr;
  hash_capacity_ = 0;
  item_capacity_ = 0;
  count_ = 0;
}

int32_t Kt2ResourceNameTable::_LowerBound(uint32_t key) const {
  int32_t low = 0;
  int32_t high = count_;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (hashes_[middle] < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool Kt2ResourceNameTable::Insert(uint32_t key, Kt2ResourceItem* value, bool replace) {
  const int32_t at = _LowerBound(key);
  if (at < count_ && hashes_[at] == key) {
    if (replace) items_[at] = value;
    return false;
  }
  if (uint32_t(count_) >= GetCapacity()) return false;
  const size_t later = size_t(count_ - at);
  std::memmove(hashes_ + at + 1, hashes_ + at, later * sizeof(*hashes_));
  std::memmove(items_ + at + 1, items_ + at, later * sizeof(*items_));
  hashes_[at] = key;
  items_[at] = value;
  ++count_;
  return true;
}

Kt2ResourceItem* Kt2ResourceNameTable::Find(uint32_t key, bool* found) const {
  const int32_t at = _LowerBound(key);
  const bool hit = at < count_ && hashes_[at] == key;
  if (found) *found = hit;
  return hit ? items_[at] : nullptr;
}
