#include "adventure/adv_choice_window.h"

#include <cstdio>

#include "flash/game_flash_text_filter.h"

void AdvChoiceWindow::Show(int32_t count, int32_t value, int32_t time, const char16_t* const texts[kMaxAnswers],
                           int32_t cross_out) {
  count_ = count < 1 ? 1 : (count > kMaxAnswers ? kMaxAnswers : count);
  value_ = value;
  time_ = time > 0 ? time : 0;
  time_left_ = time_;
  cross_out_ = cross_out != 0 ? 1 : 0;
  if (cross_out_ == 0) marks_ = 0;
  for (int32_t i = 0; i < kMaxAnswers; ++i) {
    const char16_t* text = texts != nullptr && i < count_ ? texts[i] : nullptr;
    CopyWideString(texts_[i], kTextCapacity, text, WideStringLength(text));
  }
  cursor_ = 0;
  picked_ = false;
  open_ = true;
}

void AdvChoiceWindow::Update(const AdvInput& input) {
  if (!open_) return;
  if (input.up) cursor_ = (cursor_ + count_ - 1) % count_;
  if (input.down) cursor_ = (cursor_ + 1) % count_;
  if (input.decide) {
    marks_ |= 1u << cursor_;
    static constexpr const char* kNames[kMaxAnswers] = {"Choice1", "Choice2", "Choice3", "Choice4"};
    _Pick(kNames[cursor_]);
    return;
  }
  if (time_ > 0 && --time_left_ <= 0) {
    time_left_ = 0;
    _Pick("ChkTimeOut");
  }
}

bool AdvChoiceWindow::TakePick(char (&out)[kPickCapacity]) {
  if (!picked_) return false;
  std::snprintf(out, sizeof(out), "%s", pick_);
  picked_ = false;
  return true;
}

void AdvChoiceWindow::_Pick(const char* name) {
  std::snprintf(pick_, sizeof(pick_), "%s", name);
  picked_ = true;
  open_ = false;
}
