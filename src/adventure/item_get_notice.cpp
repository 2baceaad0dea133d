#include "adventure/item_get_notice.h"

#include <cstdio>

void ItemGetNotice::Start(int32_t kind, const char* label, int32_t priority) {
  started_ = true;
  kind_ = kind == AdvGetNoticeScreen::kCostume ? AdvGetNoticeScreen::kCostume : AdvGetNoticeScreen::kPresent;
  priority_ = priority;
  std::snprintf(label_, sizeof(label_), "%s", label != nullptr ? label : "");
  state_ = kStart;
}

void ItemGetNotice::Update(const AdvInput& input) {
  AdvGetNoticeScreen& screen = kind_ == AdvGetNoticeScreen::kCostume ? costume_ : present_;
  switch (state_) {
    case kStart:
      screen.Start(label_, priority_);
      state_ = kRunning;
      break;
    case kRunning:
      // A notice that never showed has nothing to finish.
      if (screen.Update(input)) state_ = screen.IsAbsent() ? kIdle : kFinishing;
      break;
    case kFinishing:
      state_ = kFinished;
      break;
    case kFinished:
      state_ = kIdle;
      break;
    default:
      break;
  }
}
