#pragma once
// WrdKeyItemStory: the key-item use screen's view of the story: the key items
// the KEY command handed out (the working state's list of four), the chapter
// (work 0), the window look, the "KeyItem" texts, and the story's wait for
// the item, which ends when the expected one is used.
#include "adventure/adv_key_item_screen.h"

class WrdScriptManager;

class WrdKeyItemStory final : public AdvKeyItemStory {
 public:
  explicit WrdKeyItemStory(WrdScriptManager& manager) : manager_(manager) {}

  int32_t GetMode() const override;
  bool IsEnabled() const override { return true; }
  int32_t GetChapter() const override;
  int32_t GetCount() const override;
  int32_t GetItem(int32_t index) const override;
  void RemoveItem(int32_t item) override;
  void ClearWait() override;
  bool IsMenuOpen() const override;
  const char16_t* GetGuideText(int32_t item) const override;
  void FailStory(const char* text) override;

 private:
  WrdScriptManager& manager_;
};
