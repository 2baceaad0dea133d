#include "adventure/adv_message_text.h"

#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "shell/language_selection.h"

namespace {

constexpr float kSpeedFactors[10] = {0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f, 2.0f, 4.0f, 8.0f, 20.0f};

}  // namespace

float AdvMessageText::SpeedFactor(int32_t option) {
  if (option < 1) option = 1;
  if (option > 10) option = 10;
  return kSpeedFactors[option - 1];
}

void AdvMessageText::Clear() {
  line_[0] = u'\0';
  has_line_ = false;
  complete_ = false;
  position_ = 0;
  carry_ = 0.0f;
}

bool AdvMessageText::Set(const char16_t* line) {
  Clear();
  if (line == nullptr) return true;
  has_line_ = true;
  int32_t n = 0;
  while (n < kLineUnits && line[n] != u'\0') {
    line_[n] = line[n];
    ++n;
  }
  line_[n] = u'\0';
  if (line[n] == u'\0') return true;
  KtLog(KtLogLevel::kWarning, "message window: a line longer than %d units is cut there", kLineUnits);
  return false;
}

void AdvMessageText::Type(float speed, float factor) {
  if (!has_line_ || complete_) return;
  float budget = speed * factor + carry_;
  while (budget >= 1.0f) {
    budget -= 1.0f;
    const char16_t unit = line_[position_];
    if (unit == u'\0') {
      complete_ = true;
      break;
    }
    if (unit == u'<') {
      const bool colour = line_[position_ + 1] == u'C' && line_[position_ + 2] == u'L' && line_[position_ + 3] == u'T';
      // An unclosed tag ends at the terminator, which the next unit then finds.
      while (line_[position_] != u'\0' && line_[position_] != u'>') ++position_;
      if (line_[position_] == u'>') ++position_;
      if (colour) budget += 1.0f;
      continue;
    }
    ++typed_units_;
    ++position_;
  }
  carry_ = budget;
}

void AdvMessageText::Compose(char16_t* out) const {
  std::memcpy(out, kPrefix, kPrefixUnits * sizeof(char16_t));
  std::memcpy(out + kPrefixUnits, line_, static_cast<size_t>(position_) * sizeof(char16_t));
  std::memset(out + kPrefixUnits + position_, 0,
              static_cast<size_t>(kCapacity - kPrefixUnits - position_) * sizeof(char16_t));
}

// ---------------------------------------------------------------- typing machine

bool AdvMessageTyping::LanguageRunsLong() const {
  const int32_t language = story_->GetTextLanguage();
  return language == kTextLanguageUs || language == kTextLanguageFr;
}

void AdvMessageTyping::Clear() {
  text_.Clear();
  done_ = false;
  decide_held_ = 0;
  auto_frames_ = 0;
  wait_button_ = 0;
  Post();
}

void AdvMessageTyping::SetLine(const char16_t* text, float speed) {
  text_.Set(text);
  speed_ = speed;
  std::snprintf(voice_, sizeof(voice_), "%s", story_->GetLineVoice());
}

void AdvMessageTyping::Type(float speed) {
  text_.Type(speed, AdvMessageText::SpeedFactor(story_->GetTextSpeed()) * (LanguageRunsLong() ? 2.0f : 1.0f));
}

void AdvMessageTyping::Post() {
  const int32_t position = text_.GetPosition();
  if (position != composed_position_) {
    text_.Compose(composed_);
    composed_position_ = position;
    posted_ = false;
  }
  if (!posted_) posted_ = host_.PostText(position != 0 ? composed_ : nullptr);
}

void AdvMessageTyping::_ToggleAuto(bool typing) {
  auto_mode_ = !auto_mode_;
  story_->SetAutoMode(auto_mode_ ? 1 : 0);
  auto_frames_ = 0;
  host_.OnAutoToggled(auto_mode_, typing);
}

void AdvMessageTyping::_CountHeld(const AdvInput& input) {
  decide_held_ = input.decide_held ? decide_held_ + 1 : 0;
  if (story_->IsSkipping()) decide_held_ = kHoldFrames;
}

void AdvMessageTyping::_StepTyping(const AdvInput& input) {
  if (!text_.HasLine()) return;
  if (input.auto_trigger && host_.TakesAutoToggle()) _ToggleAuto(true);
  _CountHeld(input);
  if (decide_held_ >= kHoldFrames ||
      ((input.decide || auto_frames_ >= rules_.fast_type_auto_frames) && !text_.IsComplete())) {
    Type(kWholeLineSpeed);
  }
  Type(speed_);
  Post();
  if (!text_.IsComplete() || wait_button_ == 0) return;
  // The icon's "fl_in" starts the typed units again, so such a wait is 120.
  host_.OnLineWaits(auto_mode_);
  if (rules_.restart_counts_on_wait) {
    decide_held_ = 0;
    auto_frames_ = 0;
  }
  state_ = kWaiting;
  story_->SetMessageShown(1);
  auto_wait_ = text_.GetTypedUnits() * (LanguageRunsLong() ? 2 : 4) + 120;
}

void AdvMessageTyping::_StepWaiting(const AdvInput& input) {
  if (story_->IsMenuOpen() || host_.HoldsWaiting()) return;
  if (rules_.reposts_while_waiting) {
    posted_ = false;
    Post();
  }
  if (story_->IsWindowHidden()) {
    if (input.show_ui) story_->SetWindowHidden(0);
    return;
  }
  if (input.hide_ui) {
    story_->SetWindowHidden(1);
    return;
  }
  if (input.auto_trigger) {
    _ToggleAuto(false);
    // Turned off, the icon's "fl_in" put the line back to typing: it waits
    // again next frame.
    if (state_ != kWaiting) return;
  }
  if (auto_mode_) {
    if (sound_->IsVoicePlaying(voice_)) {
      auto_wait_ = auto_wait_ - 1 > kAutoMinimumWait ? auto_wait_ - 1 : kAutoMinimumWait;
    } else {
      ++auto_frames_;
    }
  }
  _CountHeld(input);
  if (host_.HoldsAdvance()) {
    decide_held_ = 0;
    return;
  }
  if (!input.decide && decide_held_ < kHoldFrames && !(auto_mode_ && auto_frames_ >= auto_wait_)) return;
  if (input.decide) sound_->PlaySe(kAdvanceSe, 1.0f);
  host_.OnAdvance(auto_mode_);
  decide_held_ = 0;
  auto_frames_ = 0;
  state_ = kAdvancing;
  story_->SetMessageProgress(4);
  if (rules_.clears_chara_effects) story_->ClearCharaEffects();
  story_->SetMessageShown(0);
}

void AdvMessageTyping::EndLine() {
  Clear();
  story_->SetMessageWaiting(0);
  sound_->StopAllVoices();
}

void AdvMessageTyping::_StepAdvancing(bool icon_done) {
  if (!icon_done && !story_->IsSkipping()) return;
  EndLine();
  state_ = kTyping;
  text_.ResetTypedUnits();
  done_ = true;
}

void AdvMessageTyping::Step(const AdvInput& input, bool icon_done) {
  switch (state_) {
    case kTyping:
      _StepTyping(input);
      break;
    case kWaiting:
      _StepWaiting(input);
      break;
    case kAdvancing:
      _StepAdvancing(icon_done);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- page icon looks

void AdvPageIconLooks::OnAutoToggled(bool on, bool typing) {
  if (typing) {
    JumpPageIcon(on ? "fl_auto_in" : "fl_auto_out");
    auto_icon_shown_ = on ? 1 : 0;
    return;
  }
  if (!on) {
    auto_icon_shown_ = 0;
    PlayPageIcon("fl_in");  // back to typing: the complete line waits again at once
  } else {
    PlayPageIcon("fl_auto_in");
    auto_icon_shown_ = 1;
  }
}

void AdvPageIconLooks::OnLineWaits(bool auto_mode) {
  if (auto_mode) {
    if (auto_icon_shown_ == 0) PlayPageIcon("fl_auto_in");
    auto_icon_shown_ = 1;
  } else {
    PlayPageIcon("fl_in");
    auto_icon_shown_ = 0;
  }
}

void AdvPageIconLooks::OnAdvance(bool auto_mode) {
  if (!auto_mode) PlayPageIcon("fl_ok");
}
