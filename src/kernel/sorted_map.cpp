#include "kernel/sorted_map.h"

#include <new>

#include "kernel/log.h"

template <class T>
bool KtOwnedArray<T>::Allocate(uint32_t capacity) {
  Clear();
  if (capacity == 0) return true;
  if (capacity > 0x7FFFFFFFu) return false;
  T* array = new (std::nothrow) T[capacity];
  if (array == nullptr) return false;
  data = array;
  capacity_word = capacity * 2 + 1;
  return true;
}

template struct KtOwnedArray<uint32_t>;
template struct KtOwnedArray<void*>;
template struct KtOwnedArray<uint64_t>;

bool KtSortedMap::Init(uint32_t capacity) {
  Clear();
  if (!keys.Allocate(capacity) || !values.Allocate(capacity)) {
    Clear();
    return false;
  }
  return true;
}

void KtSortedMap::Clear() {
  values.Clear();
  keys.Clear();
  count = 0;
}

bool KtSortedMap::_Search(uint32_t key, int32_t* at) const {
  int32_t low = 0;
  int32_t high = int32_t(count) - 1;
  while (low <= high) {
    const int32_t mid = (low + high) >> 1;
    const uint32_t probe = keys.data[mid];
    if (key == probe) {
      *at = mid;
      return true;
    }
    if (key > probe) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  *at = low;
  return false;
}

bool KtSortedMap::FindRange(uint32_t key, uint32_t* first, uint32_t* end) const {
  int32_t at = 0;
  if (!_Search(key, &at)) {
    *first = keys.capacity();
    *end = uint32_t(at);
    return false;
  }
  uint32_t stop = uint32_t(at) + 1;
  while (stop < count && keys.data[stop] == key) ++stop;
  *first = uint32_t(at);
  *end = stop;
  return true;
}

bool KtSortedMap::Find(uint32_t key, uint32_t* index) const {
  int32_t at = 0;
  if (!_Search(key, &at)) {
    *index = keys.capacity();
    return false;
  }
  *index = uint32_t(at);
  return true;
}

bool KtSortedMap::InsertAt(uint32_t key, void* value, uint32_t index) {
  // Writing into a full map would run past both arrays.
  if (count >= capacity() || index > count) {
    KtLog(KtLogLevel::kError, "sorted map: insert of key 0x%08X at %u refused (%u of %u entries in use)", key, index,
          count, capacity());
    return false;
  }
  for (uint32_t i = count; i > index; --i) {
    keys.data[i] = keys.data[i - 1];
    values.data[i] = values.data[i - 1];
  }
  keys.data[index] = key;
  values.data[index] = value;
  ++count;
  return true;
}
