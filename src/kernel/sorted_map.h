#pragma once
// The engine's sorted map from 32-bit keys (compared unsigned) to pointers: two
// parallel flat arrays searched by binary search, filled in place. The resource
// container keeps one per item type, keyed by the items' name hashes.
#include <cstdint>

// One array with its capacity; the capacity word holds capacity x 2, plus 1
// when the array is owned (made with new[]).
template <class T>
struct KtOwnedArray {
  T* data = nullptr;
  uint32_t capacity_word = 0;

  KtOwnedArray() = default;
  ~KtOwnedArray() { Clear(); }
  KtOwnedArray(const KtOwnedArray&) = delete;
  KtOwnedArray& operator=(const KtOwnedArray&) = delete;

  uint32_t capacity() const { return capacity_word >> 1; }
  bool owned() const { return (capacity_word & 1) != 0; }
  // Frees an owned array; either way the buffer is then empty (data null, word 0).
  void Clear() {
    if (owned() && data != nullptr) delete[] data;
    data = nullptr;
    capacity_word = 0;
  }
  // Wraps an array that stays the caller's.
  void Wrap(T* array, uint32_t capacity) {
    Clear();
    data = array;
    capacity_word = capacity << 1;
  }
  // An owned array of `capacity` elements; false (and empty) when memory runs out
  // or the capacity does not fit the word.
  bool Allocate(uint32_t capacity);
};

struct KtSortedMap {
  KtOwnedArray<uint32_t> keys;  // ascending
  KtOwnedArray<void*> values;   // parallel to the keys
  uint32_t count = 0;           // never more than the capacity

  uint32_t capacity() const { return keys.capacity() < values.capacity() ? keys.capacity() : values.capacity(); }
  // Both arrays owned with room for `capacity` entries; false when memory runs out.
  bool Init(uint32_t capacity);
  // Frees the arrays; the map is then empty.
  void Clear();

  // Hit: first = the entry found, end = one past the run of equal keys that
  // directly follows it, true. Miss: first = the key array's capacity (never
  // an entry), end = the insertion position, false.
  bool FindRange(uint32_t key, uint32_t* first, uint32_t* end) const;
  // Hit: index of an entry with the key, true. Miss: index = the key array's capacity, false.
  bool Find(uint32_t key, uint32_t* index) const;
  // Moves the entries from `index` on up one place and writes the entry at
  // `index`. A full map, or an index past the count, is refused with a log
  // line (false) and left as it was.
  bool InsertAt(uint32_t key, void* value, uint32_t index);

 private:
  // The shared binary search: true with *at = the hit; false with *at = low, the insertion position.
  bool _Search(uint32_t key, int32_t* at) const;
};
