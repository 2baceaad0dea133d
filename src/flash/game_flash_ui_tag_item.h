#pragma once
// The sources of flash text tags ("<?" name "?>"): each item resolves a tag
// name to a UTF-16 string or nothing. The tag manager asks its items in list
// order; the system text item (lines of the text tables) is always first, then
// the dictionaries of the slots that are drawing.
#include <cstdint>

#include "kernel/sorted_map.h"

class UiTagItem {
 public:
  virtual ~UiTagItem() = default;
  // After the item joins the manager's list.
  virtual void OnAdded() {}
  // Kept for derived items; nothing calls it with a meaning yet.
  virtual void OnHook() {}
  // The string for the tag name, or null; `name` is terminated.
  virtual const char16_t* Resolve(const char* name) = 0;

  UiTagItem* next = nullptr;  // the manager's list link
};

// "SysText:" key ":" line: that line of the text table whose key is `key`.
class SystemTextTagItem : public UiTagItem {
 public:
  static constexpr const char* kPrefix = "SysText:";
  // Null unless the name is the prefix, a key, a colon and a signed decimal
  // line, the table is known and loaded, and it has the line.
  const char16_t* Resolve(const char* name) override;
};

// A sorted map from tag-name hashes (KtStringHash, seed 1, factor 137) to
// strings the caller keeps alive while they are in the map. Its capacity is
// fixed when it is made.
class DictionaryTagItem : public UiTagItem {
 public:
  explicit DictionaryTagItem(int32_t capacity);
  // False when the arrays could not be made (the dictionary then holds nothing).
  bool ok() const { return map_.capacity() > 0; }

  // 1 inserted at its sorted place, 0 an existing key's string replaced, -1
  // refused: a new key beyond the capacity (a log line; the map is unchanged).
  int32_t Set(uint32_t key, const char16_t* text);
  // Every entry with the key goes; nothing when absent.
  void Remove(uint32_t key);
  // The string of the key, or null.
  const char16_t* Find(uint32_t key) const;
  const char16_t* Resolve(const char* name) override;

  int32_t Count() const { return int32_t(map_.count); }
  int32_t Capacity() const { return int32_t(map_.capacity()); }
  // The key at `index` (tests: the keys stay ascending as unsigned numbers).
  uint32_t KeyAt(int32_t index) const { return map_.keys.data[index]; }

 private:
  KtSortedMap map_;
};
