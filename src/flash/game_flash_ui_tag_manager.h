#pragma once
// The text filter that replaces flash text tags: "<?" name "?>" in a field's
// initial text becomes the string of the first tag item that resolves the
// name (the system text item first, then the dictionaries of the slots being
// drawn), or nothing. The class name is the game's own spelling.
#include <cstdint>
#include <mutex>

#include "flash/game_flash_text_filter.h"

class UiTagItem;
class SystemTextTagItem;

class GameFlasuUiTagManager : public GameFlashTextFilter {
 public:
  // Tag names are cut to this many bytes before they are hashed or matched.
  static constexpr int32_t kMaxTagName = 63;

  GameFlasuUiTagManager();
  ~GameFlasuUiTagManager() override;
  GameFlasuUiTagManager(const GameFlasuUiTagManager&) = delete;
  GameFlasuUiTagManager& operator=(const GameFlasuUiTagManager&) = delete;

  // Appends the item (under the lock), then calls its OnAdded. An item already
  // listed is not added twice.
  void AddItem(UiTagItem* item);
  // Unlinks the item when listed; the item is not deleted.
  void RemoveItem(UiTagItem* item);
  // The tag expansion; at most capacity - 1 units and a terminator.
  int32_t Filter(char16_t* output, int32_t capacity, const char* text) override;

  UiTagItem* FirstItem() const { return items_; }
  SystemTextTagItem* GetSystemTextItem() const { return system_text_; }

 private:
  UiTagItem* items_ = nullptr;
  SystemTextTagItem* system_text_ = nullptr;
  std::mutex lock_;  // guards the list against AddItem / RemoveItem; Filter walks without it
};

// Once, with the flash manager: makes the manager and points the filter
// holder at it; later calls return the same manager.
GameFlasuUiTagManager* CreateUiTagManager();
// The manager, or null before CreateUiTagManager.
GameFlasuUiTagManager* GetUiTagManager();
// Deletes the manager (the holder goes back to the default filter).
void DestroyUiTagManager();
