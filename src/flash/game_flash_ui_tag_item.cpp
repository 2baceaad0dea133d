#include "flash/game_flash_ui_tag_item.h"

#include <cstring>

#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "tables/stx_table.h"

const char16_t* SystemTextTagItem::Resolve(const char* name) {
  if (name == nullptr) return nullptr;
  const size_t prefix = std::strlen(kPrefix);
  if (std::strncmp(name, kPrefix, prefix) != 0) return nullptr;
  const char* key = name + prefix;
  const char* colon = std::strchr(key, ':');
  if (colon == nullptr) return nullptr;
  char key_text[64];
  const size_t key_length = size_t(colon - key);
  if (key_length >= sizeof(key_text)) return nullptr;
  std::memcpy(key_text, key, key_length);
  key_text[key_length] = '\0';
  // A signed decimal; reading stops at the first other character.
  const char* p = colon + 1;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t line = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (line < 0x7FFFFFFF) line = line * 10 + (*p - '0');
  if (negative) line = -line;
  if (line < 0 || line > 0x7FFFFFFF) return nullptr;
  const int32_t table = FindStxTableIndex(key_text);
  if (table == -1) return nullptr;
  return GetStxText(table, uint32_t(line));
}

DictionaryTagItem::DictionaryTagItem(int32_t capacity) {
  if (capacity > 0 && !map_.Init(uint32_t(capacity))) {
    KtLog(KtLogLevel::kError, "flash text dictionary: no memory for %d entries", capacity);
    map_.Clear();
  }
}

int32_t DictionaryTagItem::Set(uint32_t key, const char16_t* text) {
  uint32_t first = 0, end = 0;
  if (map_.capacity() > 0 && map_.FindRange(key, &first, &end)) {
    map_.values.data[first] = const_cast<char16_t*>(text);
    return 0;
  }
  if (map_.count >= map_.capacity()) {
    KtLog(KtLogLevel::kError, "flash text dictionary: key 0x%08x refused, all %u entries are in use", key,
          map_.capacity());
    return -1;
  }
  return map_.InsertAt(key, const_cast<char16_t*>(text), end) ? 1 : -1;
}

void DictionaryTagItem::Remove(uint32_t key) {
  uint32_t first = 0, end = 0;
  if (map_.capacity() == 0 || !map_.FindRange(key, &first, &end)) return;
  // The hit may sit inside a run of equal keys: widen it backwards too.
  while (first > 0 && map_.keys.data[first - 1] == key) --first;
  const uint32_t removed = end - first;
  for (uint32_t i = end; i < map_.count; ++i) {
    map_.keys.data[i - removed] = map_.keys.data[i];
    map_.values.data[i - removed] = map_.values.data[i];
  }
  map_.count -= removed;
}

const char16_t* DictionaryTagItem::Find(uint32_t key) const {
  uint32_t index = 0;
  if (map_.capacity() == 0 || !map_.Find(key, &index)) return nullptr;
  return static_cast<const char16_t*>(map_.values.data[index]);
}

const char16_t* DictionaryTagItem::Resolve(const char* name) {
  return name != nullptr ? Find(KtStringHash(name)) : nullptr;
}
