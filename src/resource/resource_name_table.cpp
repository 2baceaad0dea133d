#include "resource/resource_name_table.h"

bool Kt2ResourceNameTable::Reserve(uint32_t capacity) {
  Release();
  return map_.Init(capacity);
}

void Kt2ResourceNameTable::Release() { map_.Clear(); }

bool Kt2ResourceNameTable::Insert(uint32_t key, Kt2ResourceItem* value, bool replace) {
  uint32_t first = 0, end = 0;
  if (map_.FindRange(key, &first, &end)) {
    if (replace) map_.values.data[first] = value;
    return false;
  }
  // A full table refuses quietly: its callers size it for every item.
  if (map_.count >= map_.capacity()) return false;
  return map_.InsertAt(key, value, end);
}

Kt2ResourceItem* Kt2ResourceNameTable::Find(uint32_t key, bool* found) const {
  uint32_t index = 0;
  const bool hit = map_.Find(key, &index);
  if (found) *found = hit;
  return hit ? static_cast<Kt2ResourceItem*>(map_.values.data[index]) : nullptr;
}
