#pragma once
// Kt2ModelNameMap: a sorted map from a 32-bit name hash to a value, kept as
// two parallel arrays of a fixed capacity. Nothing grows it: an insert past
// the capacity is refused.
#include <cstdint>

template <typename V>
class Kt2ModelNameMap {
 public:
  explicit Kt2ModelNameMap(uint32_t capacity);
  ~Kt2ModelNameMap();
  Kt2ModelNameMap(const Kt2ModelNameMap&) = delete;
  Kt2ModelNameMap& operator=(const Kt2ModelNameMap&) = delete;

  // The value of `key`; false when absent.
  bool Find(uint32_t key, V* value) const;
  // 1 for a new key, 0 for one already there (its value replaced only when
  // `replace`), -1 when the map is full.
  int32_t Insert(uint32_t key, const V& value, bool replace);
  void Clear() { count_ = 0; }
  uint32_t GetCount() const { return count_; }
  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetKey(uint32_t i) const { return keys_[i]; }
  const V& GetValue(uint32_t i) const { return values_[i]; }

 private:
  // First position whose key is not below `key`.
  uint32_t _LowerBound(uint32_t key) const;

  uint32_t* keys_ = nullptr;
  V* values_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
};

#include "model/kt2_model_name_map_impl.h"
