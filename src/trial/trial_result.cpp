#include "trial/trial_result.h"

#include <cstdio>

void TrialResult::Open(int32_t saved_view, const char* chapter) {
  std::snprintf(chapter_, sizeof(chapter_), "%s", chapter != nullptr ? chapter : "");
  saved_view_ = saved_view;
  state_ = 1;
}

void TrialResult::Update(const TrialResultInput& input) {
  switch (state_) {
    case 1:
      screen_.Start(saved_view_ != 0, chapter_);
      state_ = 2;
      break;
    case 2:
      if (screen_.Update(input)) state_ = 3;
      break;
    case 3:
      state_ = 4;
      break;
    case 4:
      state_ = 0;
      break;
    default:
      break;
  }
}
