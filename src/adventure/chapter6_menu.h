#pragma once
// Chapter6Menu: the special menu of chapter 6, loaded, opened on a page and
// stepped once a frame until the player picks one of its three answers. Its
// flash comes with its own work; until then it is loaded at its first update
// and answers with the pick the player's side (a test) set.
#include <cstdint>

class Chapter6Menu {
 public:
  static constexpr int32_t kItemCount = 5;

  void Load() { loading_ = 1; }
  void Update() {
    if (loading_ != 0) loaded_ = 1;
    loading_ = 0;
    if (open_ != 0 && pick_ >= 1 && pick_ <= 3) result_ = pick_;
  }
  int32_t IsLoaded() const { return loaded_; }
  void SetItemFrames(int32_t item, int32_t frames) {
    if (item >= 0 && item < kItemCount) item_frames_[item] = frames;
  }
  // Opens it on the page; the last result is cleared.
  void Open(int32_t page) {
    open_ = 1;
    page_ = page;
    result_ = 0;
    ++open_count_;
  }
  // 1-3 once the player has chosen, 0 before.
  int32_t GetResult() const { return result_; }

  // The player's side (tests): the pick the next update reports.
  void SetPick(int32_t pick) { pick_ = pick; }
  int32_t GetPage() const { return page_; }
  int32_t GetOpenCount() const { return open_count_; }
  int32_t GetItemFrames(int32_t item) const { return item >= 0 && item < kItemCount ? item_frames_[item] : 0; }

 private:
  int32_t loading_ = 0;
  int32_t loaded_ = 0;
  int32_t open_ = 0;
  int32_t page_ = 0;
  int32_t result_ = 0;
  int32_t pick_ = 0;
  int32_t open_count_ = 0;
  int32_t item_frames_[kItemCount] = {};
};
