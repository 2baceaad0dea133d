#pragma once
// ItemGetNotice: the "you got it" notice of a present (kind 0) or a costume
// (kind 1). The story starts it with the item's label and a draw priority,
// steps it once a frame until it is idle again, and then records the gain.
// It holds one screen of each kind (adv_get_notice_screen.h) and runs the
// one of the kind started: state 0 idle, 1 start, 2 running, 3 and 4
// finishing.
#include <cstdint>

#include "adventure/adv_get_notice_screen.h"

class ItemGetNotice {
 public:
  enum State : int32_t { kIdle = 0, kStart = 1, kRunning = 2, kFinishing = 3, kFinished = 4 };
  static constexpr int32_t kLabelSize = AdvGetNoticeScreen::kLabelSize;

  ItemGetNotice(FlashSlots& flash, AdvPictures& pictures, AdvUiSound& sound, AdvGetNoticeStory& story)
      : present_(AdvGetNoticeScreen::kPresent, flash, pictures, sound, story),
        costume_(AdvGetNoticeScreen::kCostume, flash, pictures, sound, story) {}

  // The label is cut at 255 bytes.
  void Start(int32_t kind, const char* label, int32_t priority);
  void Update(const AdvInput& input);
  bool IsIdle() const { return state_ == kIdle; }
  // 1 once a started notice has closed.
  int32_t IsDone() const { return started_ && state_ == kIdle ? 1 : 0; }
  void Release() {
    present_.Release();
    costume_.Release();
  }

  int32_t GetState() const { return state_; }
  int32_t GetKind() const { return kind_; }
  const char* GetLabel() const { return label_; }
  int32_t GetPriority() const { return priority_; }
  const AdvGetNoticeScreen& GetScreen() const { return kind_ == AdvGetNoticeScreen::kCostume ? costume_ : present_; }

 private:
  AdvGetNoticeScreen present_;
  AdvGetNoticeScreen costume_;
  bool started_ = false;
  int32_t state_ = kIdle;
  int32_t kind_ = 0;
  int32_t priority_ = 0;
  char label_[kLabelSize] = {};
};
