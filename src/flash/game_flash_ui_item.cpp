#include "flash/game_flash_ui_item.h"

#include <new>

#include "flash/game_flash_ui_tag_item.h"
#include "flash/game_flash_ui_tag_manager.h"

GameFlashUiItem::~GameFlashUiItem() { DeleteDictionary(); }

void GameFlashUiItem::CreateDictionary(int32_t capacity) {
  DeleteDictionary();
  if (capacity <= 0) return;
  dictionary_ = new (std::nothrow) DictionaryTagItem(capacity);
  if (dictionary_ != nullptr && !dictionary_->ok()) DeleteDictionary();
}

void GameFlashUiItem::DeleteDictionary() {
  if (dictionary_ == nullptr) return;
  // A dictionary lent to the tag manager must not stay in its list.
  if (GameFlasuUiTagManager* manager = GetUiTagManager()) manager->RemoveItem(dictionary_);
  delete dictionary_;
  dictionary_ = nullptr;
  texts_.clear();
}

void GameFlashUiItem::SetText(uint32_t key, const char16_t* text) {
  if (dictionary_ == nullptr) return;
  dictionary_->Set(key, text);
  texts_.erase(key);
}

void GameFlashUiItem::SetTextCopy(uint32_t key, std::u16string_view text) {
  if (dictionary_ == nullptr) return;
  std::u16string& kept = texts_[key];
  kept.assign(text);
  // The copy may have moved: the dictionary gets its address again.
  if (dictionary_->Set(key, kept.c_str()) < 0) texts_.erase(key);
}

void GameFlashUiItem::RemoveText(uint32_t key) {
  if (dictionary_ == nullptr) return;
  dictionary_->Remove(key);
  texts_.erase(key);
}

void GameFlashUiItem::Activate() {
  GameFlasuUiTagManager* manager = GetUiTagManager();
  if (dictionary_ != nullptr && manager != nullptr) manager->AddItem(dictionary_);
}

void GameFlashUiItem::Deactivate() {
  GameFlasuUiTagManager* manager = GetUiTagManager();
  if (dictionary_ != nullptr && manager != nullptr) manager->RemoveItem(dictionary_);
}
