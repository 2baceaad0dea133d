#include "flash/game_flash_ui_tag_manager.h"

#include <cstring>
#include <new>

#include "flash/game_flash_ui_tag_item.h"

namespace {

GameFlasuUiTagManager* g_manager = nullptr;

}  // namespace

GameFlasuUiTagManager::GameFlasuUiTagManager() {
  system_text_ = new (std::nothrow) SystemTextTagItem();
  AddItem(system_text_);
}

GameFlasuUiTagManager::~GameFlasuUiTagManager() {
  if (GetCurrentTextFilter() == this) SetCurrentTextFilter(nullptr);
  RemoveItem(system_text_);
  delete system_text_;
}

void GameFlasuUiTagManager::AddItem(UiTagItem* item) {
  if (item == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    UiTagItem** link = &items_;
    while (*link != nullptr) {
      if (*link == item) return;
      link = &(*link)->next;
    }
    item->next = nullptr;
    *link = item;
  }
  item->OnAdded();
}

void GameFlasuUiTagManager::RemoveItem(UiTagItem* item) {
  if (item == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (UiTagItem** link = &items_; *link != nullptr; link = &(*link)->next) {
    if (*link == item) {
      *link = item->next;
      item->next = nullptr;
      return;
    }
  }
}

int32_t GameFlasuUiTagManager::Filter(char16_t* output, int32_t capacity, const char* text) {
  if (output == nullptr || capacity < 1) return 0;
  if (text == nullptr) text = "";
  int32_t n = 0;
  for (;;) {
    const char* open = std::strstr(text, "<?");
    const char* close = open != nullptr ? std::strstr(open + 2, "?>") : nullptr;
    if (close == nullptr) {
      n += CopyNarrowText(output + n, capacity - n, text, int32_t(std::strlen(text)));
      return n;
    }
    n += CopyNarrowText(output + n, capacity - n, text, int32_t(open - text));
    char name[kMaxTagName + 1];
    size_t length = size_t(close - (open + 2));
    if (length > size_t(kMaxTagName)) length = kMaxTagName;
    std::memcpy(name, open + 2, length);
    name[length] = '\0';
    text = close + 2;
    for (UiTagItem* item = items_; item != nullptr; item = item->next) {
      if (const char16_t* found = item->Resolve(name)) {
        n += CopyWideString(output + n, capacity - n, found, WideStringLength(found));
        break;
      }
    }
  }
}

GameFlasuUiTagManager* CreateUiTagManager() {
  if (g_manager == nullptr) {
    g_manager = new (std::nothrow) GameFlasuUiTagManager();
    if (g_manager != nullptr) SetCurrentTextFilter(g_manager);
  }
  return g_manager;
}

GameFlasuUiTagManager* GetUiTagManager() { return g_manager; }

void DestroyUiTagManager() {
  delete g_manager;
  g_manager = nullptr;
}
