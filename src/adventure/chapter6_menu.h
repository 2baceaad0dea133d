#pragma once
// Chapter6Menu: the special menu of chapter 6 as the story's waiter owns it:
// loaded, opened (or resumed after a load) on a page and stepped once a
// frame until the page reports 1, 2 or 3. Made with flash slots it is the
// full menu (adv_special_menu.h, its five transforms on layer 30 from the
// first page on); made without (tests, tools) it is loaded at its first
// update and answers with the pick the player's side (a test) set.
#include <cstdint>
#include <memory>

#include "adventure/adv_special_menu.h"

class Chapter6Menu {
 public:
  static constexpr int32_t kItemCount = 5;
  static constexpr int32_t kLayer = 30;

  Chapter6Menu() = default;
  // Both must outlive the menu.
  Chapter6Menu(FlashSlots& flash, AdvSpecialMenuHost& host) : menu_(std::make_unique<AdvSpecialMenu>(flash, host)) {}

  void Load();
  // Once a frame, against the player's input.
  void Update();
  int32_t IsLoaded() const { return menu_ != nullptr ? (menu_->IsReady() ? 1 : 0) : loaded_; }
  void SetItemFrames(int32_t item, int32_t frames) {
    if (item >= 0 && item < kItemCount) item_frames_[item] = frames;
  }
  // Opens it on the page; the last result is cleared. A page outside 0-13
  // fails the story (the full menu) rather than hold it.
  void Open(int32_t page) { _Open(page, false); }
  // After a save made while it was up: the page as it stood, without its intro.
  void Resume(int32_t page) { _Open(page, true); }
  // 1-3 once the page has ended or the player has chosen, 0 before.
  int32_t GetResult() const { return menu_ != nullptr ? menu_->GetResult() : result_; }
  const AdvSpecialMenu* GetMenu() const { return menu_.get(); }

  // The player's side (tests): the pick the next update reports.
  void SetPick(int32_t pick) { pick_ = pick; }
  int32_t GetPage() const { return page_; }
  int32_t GetOpenCount() const { return open_count_; }
  int32_t GetItemFrames(int32_t item) const { return item >= 0 && item < kItemCount ? item_frames_[item] : 0; }

 private:
  void _Open(int32_t page, bool resume);

  std::unique_ptr<AdvSpecialMenu> menu_;
  bool layered_ = false;
  int32_t loading_ = 0;
  int32_t loaded_ = 0;
  int32_t open_ = 0;
  int32_t page_ = 0;
  int32_t result_ = 0;
  int32_t pick_ = 0;
  int32_t open_count_ = 0;
  int32_t item_frames_[kItemCount] = {};
};
