#pragma once
// The UI item of one flash slot: it owns the slot's text dictionary (none
// until the game asks for one) and the dictionary's strings, and lends the
// dictionary to the tag manager while the slot draws, so a slot's tags
// resolve only in its own texts. Window thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class DictionaryTagItem;

class GameFlashUiItem {
 public:
  GameFlashUiItem() = default;
  virtual ~GameFlashUiItem();
  GameFlashUiItem(const GameFlashUiItem&) = delete;
  GameFlashUiItem& operator=(const GameFlashUiItem&) = delete;

  virtual void OnHook() {}
  // Deletes the dictionary, as the destructor does.
  virtual void Release() { DeleteDictionary(); }

  // Replaces the dictionary by an empty one of `capacity` entries; 0 or less leaves none.
  void CreateDictionary(int32_t capacity);
  void DeleteDictionary();
  // Forwarded to the dictionary (nothing without one). The string stays the
  // caller's (a window-thread owner that keeps it).
  void SetText(uint32_t key, const char16_t* text);
  // The same with a copy of the text, kept by the item until the key is set
  // again or removed: what the logic thread's posted texts use.
  void SetTextCopy(uint32_t key, std::u16string_view text);
  void RemoveText(uint32_t key);
  // Joins / leaves the tag manager's list (nothing without a dictionary or manager).
  void Activate();
  void Deactivate();

  DictionaryTagItem* GetDictionary() const { return dictionary_; }

 private:
  DictionaryTagItem* dictionary_ = nullptr;
  std::map<uint32_t, std::u16string> texts_;  // what the dictionary points at
};
