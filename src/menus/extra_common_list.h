#pragma once
// The entry list the galleries share: the rows of one gallery's table with
// what the save image says of each (unlocked, new). Opening a row clears its
// new mark, and the list remembers that it did (the changed flag), so the
// extras menu can freshen its own marks when the gallery returns.
//
// List kinds: 0 event, 1 movie, 2 artwork, 3 sound, 4 intimacy event.
#include <cstdint>

class ExtraCommonList {
 public:
  enum Kind : int32_t { kEvent = 0, kMovie = 1, kArtwork = 2, kSound = 3, kShinmitsu = 4, kKindCount = 5 };
  static constexpr int32_t kMaxEntries = 64;

  struct Entry {
    const char* label = nullptr;
    const char16_t* name = nullptr;  // null or empty: show the label
    bool unlocked = false;
    bool is_new = false;
  };

  // The shared object: Create makes it unless it exists; Delete deletes it.
  static ExtraCommonList* Create();
  static ExtraCommonList* GetInstance();
  static void Delete();

  bool IsLoaded() const { return loaded_; }
  // Its screen parts; the sample game has none, so it is loaded at once.
  void Load() { loaded_ = true; }
  // Fills the list from the kind's table (rows past kMaxEntries are left
  // out; a table that is not loaded gives an empty list), the cursor at `start`.
  void Open(int32_t kind, int32_t start);
  void Update() {}
  void Release();

  int32_t kind() const { return kind_; }
  int32_t count() const { return count_; }
  const Entry* entry(int32_t i) const { return i >= 0 && i < count_ ? &entries_[i] : nullptr; }
  int32_t start() const { return start_; }

  // The player opened the entry: viewed in the save image, its new mark cleared.
  void MarkViewed(int32_t i);
  // Unlocks the first locked row of the galleries, in kind and table order
  // (a prize of the prize machine): its label and kind; null when every row
  // is unlocked.
  static const char* UnlockFirstLocked(int32_t* kind);

  // 1 once an opened entry's new mark was cleared since the list was opened.
  int32_t GetChangedFlag() const { return changed_; }

 private:
  ExtraCommonList() = default;

  bool loaded_ = false;
  int32_t kind_ = -1;
  int32_t count_ = 0;
  int32_t start_ = 0;
  int32_t changed_ = 0;
  Entry entries_[kMaxEntries];
};
