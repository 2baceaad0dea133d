#pragma once
// The UI item of one flash slot: it owns the slot's text dictionary (none
// until the game asks for one) and lends it to the tag manager while the
// slot draws, so a slot's tags resolve only in its own texts.
#include <cstdint>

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
  // Forwarded to the dictionary (nothing without one). The string stays the caller's.
  void SetText(uint32_t key, const char16_t* text);
  void RemoveText(uint32_t key);
  // Joins / leaves the tag manager's list (nothing without a dictionary or manager).
  void Activate();
  void Deactivate();

  DictionaryTagItem* GetDictionary() const { return dictionary_; }

 private:
  DictionaryTagItem* dictionary_ = nullptr;
};
