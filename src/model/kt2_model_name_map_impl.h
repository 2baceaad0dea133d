#pragma once
// Template bodies of Kt2ModelNameMap (included by kt2_model_name_map.h).
#include <new>

template <typename V>
Kt2ModelNameMap<V>::Kt2ModelNameMap(uint32_t capacity) {
  if (capacity == 0) return;
  keys_ = new (std::nothrow) uint32_t[capacity];
  values_ = new (std::nothrow) V[capacity];
  if (keys_ != nullptr && values_ != nullptr) {
    capacity_ = capacity;
  } else {
    delete[] keys_;
    delete[] values_;
    keys_ = nullptr;
    values_ = nullptr;
  }
}

template <typename V>
Kt2ModelNameMap<V>::~Kt2ModelNameMap() {
  delete[] keys_;
  delete[] values_;
}

template <typename V>
uint32_t Kt2ModelNameMap<V>::_LowerBound(uint32_t key) const {
  uint32_t lo = 0, hi = count_;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (keys_[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

template <typename V>
bool Kt2ModelNameMap<V>::Find(uint32_t key, V* value) const {
  const uint32_t at = _LowerBound(key);
  if (at >= count_ || keys_[at] != key) return false;
  if (value != nullptr) *value = values_[at];
  return true;
}

template <typename V>
int32_t Kt2ModelNameMap<V>::Insert(uint32_t key, const V& value, bool replace) {
  const uint32_t at = _LowerBound(key);
  if (at < count_ && keys_[at] == key) {
    if (replace) values_[at] = value;
    return 0;
  }
  if (count_ >= capacity_) return -1;
  for (uint32_t i = count_; i > at; --i) {
    keys_[i] = keys_[i - 1];
    values_[i] = values_[i - 1];
  }
  keys_[at] = key;
  values_[at] = value;
  ++count_;
  return 1;
}
