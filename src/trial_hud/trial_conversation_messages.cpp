// The conversation window's line: revealing it, waiting for the player (or
// the auto mode), advancing, and closing the window.
#include <algorithm>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_hud/trial_conversation_window.h"

namespace {

constexpr int32_t kHoldFrames = 11;     // advance held longer shows the whole line
constexpr int32_t kFastHeld = 12;       // the count while the story fast-forwards
constexpr int32_t kAutoRevealAfter = 59;
constexpr float kFastForward = 6.0f;
constexpr uint32_t kMessageKey = KtStringHash("kaiwa_message");

}  // namespace

void TrialConversationWindow::Update() {
  _RefreshLayout();
  _StepPlates();
  bool loading = false;
  _StepPlayers(&loading);
  if (loading) return;
  _FinishChange();
  _Messages(story_->ReadConversationInput());
  _ShowChildren();
  _Slide();
}

void TrialConversationWindow::_FinishChange() {
  if (plate_change_ == 0) return;
  const int32_t shower = chara_shown_ != 0 ? kChara : kFrame;
  if (players_[shower].slot >= 0 && !flash_->IsPlayEnd(players_[shower].slot)) return;
  // Only the current speaker stays.
  const int32_t other = plate_buffer_ ^ 1;
  for (int32_t i : {other, other + 2}) {
    if (plate_names_[i][0] != '\0') story_->ReleasePackage(plate_names_[i]);
    plate_names_[i][0] = '\0';
    plate_states_[i] = 0;
  }
  for (int32_t& child : children_)
    if (child == other || child == other + 2) child = -1;
  speakers_[other] = -1;
  plate_change_ = plate_update_ = 0;
}

void TrialConversationWindow::SetText(const char16_t* line, float speed) {
  line_after_advance_ = true;
  ClearText();
  reveal_.Start(line);
  reveal_speed_ = speed;
  _Step(speed);
}

void TrialConversationWindow::ClearText() {
  reveal_.Clear();
  decide_held_ = 0;
  auto_frames_ = 0;
  wait_requested_ = 0;
}

void TrialConversationWindow::_Step(float step) {
  reveal_.Step(step, story_->TextSpeedOption(), _Wide());
}

void TrialConversationWindow::_ShowText() {
  const int32_t slot = players_[_MessagePlate()].slot;
  if (slot < 0) return;
  flash_->SetDictionaryText(slot, kMessageKey, reveal_.GetRevealed() > 0 ? reveal_.GetText() : u"");
}

void TrialConversationWindow::_Messages(const TrialHudInput& input) {
  switch (message_) {
    case kRevealing:
      _Revealing(input);
      break;
    case kComplete:
      _Waiting(input);
      break;
    case kAdvancing:
      if (players_[kNext].slot < 0 || flash_->IsPlayEnd(players_[kNext].slot) ||
          story_->SpeedFactor() >= kFastForward) {
        // The story may have gone on to its next line (and its voice) while
        // the mark played out: that line stays.
        if (!line_after_advance_) {
          story_->StopVoices();
          reveal_.Clear();
          reveal_.ResetCharCount();
        }
        message_ = kRevealing;
        story_->SetMessageWaiting(false);
      }
      break;
    case kClosing:
      _Closing();
      break;
    default:
      break;
  }
}

void TrialConversationWindow::_Revealing(const TrialHudInput& input) {
  if (story_->IsMenuOpen() || !reveal_.HasLine()) return;
  if (next_enabled_ != 0 && input.auto_toggle) {
    auto_shown_ ^= 1;
    story_->SetAutoMode(auto_shown_ != 0);
    _Play(kNext, auto_shown_ != 0 ? "fl_auto_in" : "fl_auto_out");
    auto_frames_ = 0;
  }
  decide_held_ = input.decide_held ? decide_held_ + 1 : 0;
  if (story_->SpeedFactor() >= kFastForward) decide_held_ = kFastHeld;
  if (auto_shown_ != 0) ++auto_frames_;
  if (!reveal_.IsDone() && (decide_held_ > kHoldFrames || input.decide || auto_frames_ > kAutoRevealAfter))
    _Step(kStepWhole);
  _Step(reveal_speed_);
  _ShowText();
  if (!reveal_.IsDone() || wait_requested_ == 0) return;
  _Play(kNext, auto_shown_ == 0 ? "fl_in" : "fl_auto_in");
  decide_held_ = auto_frames_ = 0;
  message_ = kComplete;
  story_->SetLineComplete(true);
  voice_at_end_ = story_->IsVoicePlaying() ? 1 : 0;
  auto_delay_ = 120 + reveal_.GetCharCount() * (_Wide() ? 2 : 4);
}

void TrialConversationWindow::_Waiting(const TrialHudInput& input) {
  if (story_->IsMenuOpen() || story_->IsBusy() || plate_update_ != 0 || story_->SubEventMode() == 3) return;
  if (ui_hidden_ != 0 ? input.show || input.hide_toggle : input.hide_toggle) ui_hidden_ ^= 1;
  for (int32_t p = 0; p <= kChara; ++p)
    if (IsPlayerReady(p) != 0) flash_->SetActive(players_[p].slot, ui_hidden_ == 0 ? 1 : 0);
  if (ui_hidden_ != 0) return;
  _ShowText();
  if (input.auto_toggle) {
    auto_shown_ ^= 1;
    story_->SetAutoMode(auto_shown_ != 0);
    _Play(kNext, auto_shown_ != 0 ? "fl_auto_in" : "fl_in");
    if (auto_shown_ != 0) auto_frames_ = 0;
  }
  if (auto_shown_ != 0) {
    if (story_->IsVoicePlaying())
      auto_delay_ = std::max(auto_delay_ - 1, 60);
    else
      ++auto_frames_;
  }
  decide_held_ = input.decide_held ? decide_held_ + 1 : 0;
  if (story_->SpeedFactor() >= kFastForward) decide_held_ = kFastHeld;
  const bool by_auto = auto_shown_ != 0 && auto_frames_ >= auto_delay_;
  if (input.decide || decide_held_ > kHoldFrames || by_auto) {
    advanced_ = true;
    _Advance(input.decide);
  }
}

void TrialConversationWindow::SetAutoMode(bool on) {
  if ((auto_shown_ != 0) == on) return;
  auto_shown_ = on ? 1 : 0;
  auto_frames_ = 0;
  // A line waiting shows the mark it waits with.
  if (message_ == kComplete) _Play(kNext, on ? "fl_auto_in" : "fl_in");
}

void TrialConversationWindow::_Advance(bool pressed) {
  if (pressed) story_->PlaySe("Q7_SE_003", 1.0f);
  if (auto_shown_ == 0) _Play(kNext, "fl_ok");
  decide_held_ = auto_frames_ = 0;
  line_after_advance_ = false;
  message_ = kAdvancing;
  story_->SetMessageStatus(4);
  story_->SetLineComplete(false);
}

void TrialConversationWindow::_Closing() {
  const bool fast = story_->SpeedFactor() >= kFastForward;
  if (chara_shown_ == 0) {
    if (layout_ == 0) {
      if (players_[kFrame].slot >= 0 && !flash_->IsPlayEnd(players_[kFrame].slot)) return;
      _Play(kFrame, "fl_stop");
      for (int32_t& child : children_) child = -1;
      frame_open_ = 0;
      if (players_[kFrame].state >= kReady) players_[kFrame].state = kReady;
    } else {
      if (!fast && players_[kEventPlate].slot >= 0 && !flash_->IsPlayEnd(players_[kEventPlate].slot)) {
        story_->SetMessageStatus(2);
        return;
      }
      if (players_[kEventPlate].state >= kReady) players_[kEventPlate].state = kReady;
    }
  } else {
    const int32_t chara = players_[kChara].slot;
    if (chara >= 0 && !flash_->IsPlayEnd(chara)) {
      story_->SetMessageStatus(2);
      return;
    }
    if (layout_ == 1 && players_[kEventPlate].slot >= 0 && !flash_->IsPlayEnd(players_[kEventPlate].slot)) return;
    _Play(kChara, "fl_stop");
    if (chara >= 0) flash_->RebindTextures(chara);
    if (players_[kChara].state >= kReady) players_[kChara].state = kReady;
    chara_shown_ = 0;
  }
  ClearText();
  story_->SetMessageWaiting(false);
  _ReleasePlates();
  if (players_[kChara].slot >= 0) flash_->RebindTextures(players_[kChara].slot);
  speakers_[0] = speakers_[1] = -1;
  plate_buffer_ = 0;
  plate_update_ = plate_change_ = 0;
  message_ = kClosed;
}
