// The program world's message window: its players, the reveal and the
// window's states from "fl_in" to "fl_out".
#include "trial_hud/program_world_message_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_hud/program_world_story.h"

namespace {

struct EntryInfo {
  const char* path;  // "%s": the language code
  int32_t priority;
};
constexpr EntryInfo kEntryTable[ProgramWorldMessageWindow::kEntries] = {
    {"flash/p_world/p_kaiwa.ktc", 3790},
    {"flash/adv/adv_event_window.ktc", 4010},
    {"flash/p_world/p_chara_name_%s.ktc", 4020},
    {"flash/p_world/p_chara_icon.ktc", 4020},
    {"flash/p_world/p_common_page_%s.ktc", 4030},
    {"flash/p_world/ktcpack/chara_name_%s.ktc", 0},
};
constexpr int32_t kLoadGroup = 5;
constexpr float kPlaySpeed = 16.0f;
constexpr const char* kTextKey = "MESSAGE_WHITE";

}  // namespace

ProgramWorldMessageWindow::ProgramWorldMessageWindow(FlashSlots& flash, ProgramWorldStory& story)
    : flash_(&flash), story_(&story) {
  for (int32_t i = 0; i < kEntries; ++i) elements_[i].state = i == kEventPlate ? kOff : kToLoad;
}

void ProgramWorldMessageWindow::Release() {
  if (elements_[kNamePack].state >= kPackRequested) story_->ReleasePackage(elements_[kNamePack].path);
  elements_[kNamePack].state = kOff;
  for (int32_t i = kPlate; i <= kEventPlate; ++i) {
    if (elements_[i].Has() && elements_[i].state >= kLoaded) flash_->DeleteTextDictionary(elements_[i].slot);
  }
  for (int32_t i = 0; i < kPlayers; ++i) elements_[i].Release(*flash_);
}

bool ProgramWorldMessageWindow::IsReady() const {
  return std::none_of(elements_, elements_ + kEntries,
                      [](const TrialHudElement& e) { return e.state >= kToLoad && e.state <= kPlayerLoading; });
}

void ProgramWorldMessageWindow::_Play(int32_t entry, const char* label) {
  if (entry >= 0 && entry < kPlayers && elements_[entry].Has()) flash_->GotoLabelName(elements_[entry].slot, label, 1);
}

bool ProgramWorldMessageWindow::_Stopped(int32_t entry) const {
  return !elements_[entry].Has() || flash_->IsPlayEnd(elements_[entry].slot);
}

int32_t ProgramWorldMessageWindow::PlayWindowLabel(int32_t entry, const char* label) {
  if (label == nullptr) return 1;
  const int32_t wanted = story_->EventWindow() != 0 ? 1 : 0;
  if (layout_ != wanted) {
    TrialHudElement& old = elements_[_LayoutPlate()];
    if (old.Has()) {
      if (old.state >= kLoaded) flash_->DeleteTextDictionary(old.slot);
      old.Release(*flash_);
    }
    layout_ = wanted;
    if (elements_[_LayoutPlate()].state == kOff) elements_[_LayoutPlate()].state = kToLoad;
  }
  if (elements_[_LayoutPlate()].state < kLoaded) return 0;
  if (layout_ == 1 && entry == kPlate) entry = kEventPlate;
  if (entry < 0 || entry >= kPlayers || elements_[entry].state < kLoaded) return 1;
  const bool in = std::strcmp(label, "fl_in") == 0;
  const bool out = std::strcmp(label, "fl_out") == 0;
  const bool auto_on = story_->IsAutoMode();
  if (entry == kPlate || entry == kEventPlate) {
    _Play(entry, label);
    _Play(kNamePlate, label);
    if (entry == kPlate) {
      if (in) base_state_ = 1;
      if (out) base_state_ = 0;
      _Play(kIcon, label);
    }
    shown_speaker_ = requested_speaker_;
    if (elements_[kNamePlate].Has()) flash_->SetPosition(elements_[kNamePlate].slot, entry == kPlate ? 0.0f : -330.0f, 0.0f);
    if (auto_on && in) _Play(kPageMark, "fl_auto_in");
    if (auto_on && out) _Play(kPageMark, "fl_auto_out");
  } else {
    _Play(entry, label);
  }
  if (in) {
    reveal_.ResetCharCount();
    window_state_ = kRevealing;
    for (int32_t i = 0; i < kPlayers; ++i) {
      if (elements_[i].state < kLoaded) continue;
      elements_[i].state = kShown;
      flash_->SetActive(elements_[i].slot, 1);
    }
    window_open_ = 1;
  } else if (out) {
    window_state_ = kClosing;
    story_->SetMessageWaiting(true);
    story_->SetLineComplete(false);
    window_open_ = 0;
  }
  return 1;
}

int32_t ProgramWorldMessageWindow::SetSpeaker(int32_t name, int32_t /*icon*/, int32_t /*variant*/) {
  requested_speaker_ = name == -1 ? kNobody : name;
  // With no name textures to wait for, the open window's plate changes at once.
  if (window_open_ != 0) shown_speaker_ = requested_speaker_;
  return 0;
}

void ProgramWorldMessageWindow::ClearText() {
  reveal_.Clear();
  held_frames_ = auto_frames_ = wait_requested_ = 0;
}

void ProgramWorldMessageWindow::SetText(const char16_t* line, float speed) {
  ClearText();
  reveal_.Start(line);
  reveal_speed_ = speed;
  _RevealStep(speed);
}

void ProgramWorldMessageWindow::SetPageMarkEnabled(int32_t on) {
  page_mark_enabled_ = on != 0 ? 1 : 0;
  auto_shown_ = 0;
  if (elements_[kPageMark].Has()) flash_->SetVisible(elements_[kPageMark].slot, on != 0 ? 1 : 0);
  if (on == 0) _Play(kPageMark, "fl_stop");
}

void ProgramWorldMessageWindow::_RevealStep(float step) {
  reveal_.Step(step, story_->TextSpeedOption(), TrialTextReveal::IsWideLanguage(story_->LanguageWord()));
}

void ProgramWorldMessageWindow::_StepEntries() {
  for (int32_t i = 0; i < kEntries; ++i) {
    TrialHudElement& e = elements_[i];
    switch (e.state) {
      case kToLoad:
        if (i == kNamePack) {
          std::snprintf(e.path, sizeof(e.path), kEntryTable[i].path, story_->LanguageWord());
          story_->RequestPackage(e.path);
          e.state = kPackRequested;
        } else {
          e.state = kPlayerToLoad;
        }
        break;
      case kPackRequested:
        if (story_->IsPackageLoaded(e.path)) e.state = kPackLoaded;
        break;
      case kPlayerToLoad:
        std::snprintf(e.path, sizeof(e.path), kEntryTable[i].path, story_->LanguageWord());
        e.slot = flash_->Load(e.path, kLoadGroup, -1);
        e.state = kPlayerLoading;
        break;
      case kPlayerLoading:
        if (!e.IsLoaded(*flash_)) break;
        flash_->SetPriority(e.slot, kEntryTable[i].priority);
        if (i == kPlate) flash_->ReserveSpriteLabels(e.slot, 2);
        if (i == kPlate || i == kEventPlate) {
          flash_->CreateTextDictionary(e.slot, 1);
          flash_->SetDictionaryText(e.slot, KtStringHash(kTextKey), u"");
        }
        flash_->SetActive(e.slot, 0);
        e.state = kLoaded;
        break;
      case kLoaded:
      case kShown:
        if (i <= kIcon) flash_->SetPlaySpeed(e.slot, kPlaySpeed);
        if (i == kPlate && base_state_ != 0) {
          const bool nobody = shown_speaker_ == kNobody;
          const bool speaker = shown_speaker_ >= 0 && !nobody;
          if (nobody && base_state_ == 2) {
            _Play(kPlate, "fl_nomal_base_out");
            base_state_ = 1;
          } else if (speaker && base_state_ == 1) {
            _Play(kPlate, "fl_nomal_base_in");
            base_state_ = 2;
          }
        }
        break;
      default:
        break;
    }
  }
}

void ProgramWorldMessageWindow::_StepAutoToggle(bool turning_on_clears) {
  if (page_mark_enabled_ == 0 || !story_->ReadInput().auto_toggle) return;
  const bool on = !story_->IsAutoMode();
  story_->SetAutoMode(on);
  if (window_state_ == kComplete && !on) {
    _Play(kPageMark, "fl_in");
  } else {
    _Play(kPageMark, on ? "fl_auto_in" : "fl_auto_out");
  }
  auto_shown_ = on ? 1 : 0;
  if (turning_on_clears || on) auto_frames_ = 0;
}

void ProgramWorldMessageWindow::_Advance() {
  if (!story_->IsAutoMode() && force_advance_ == 0) _Play(kPageMark, "fl_ok");
  held_frames_ = auto_frames_ = force_advance_ = 0;
  window_state_ = kAdvancing;
  story_->SetMessageStatus(4);
  story_->SetLineComplete(false);
}

void ProgramWorldMessageWindow::_StepWindow() {
  const TrialHudInput input = story_->ReadInput();
  const bool skipping = story_->IsSkipping();
  switch (window_state_) {
    case kRevealing: {
      if (!reveal_.HasLine()) break;
      _StepAutoToggle(true);
      held_frames_ = skipping ? kHoldFrames : input.decide_held ? held_frames_ + 1 : 0;
      if (!reveal_.IsDone() && (held_frames_ >= kHoldFrames || input.decide || auto_frames_ > 29)) {
        _RevealStep(TrialTextReveal::kWholeLine);
      }
      _RevealStep(reveal_speed_);
      const int32_t plate = _LayoutPlate();
      if (elements_[plate].Has()) {
        flash_->SetDictionaryText(elements_[plate].slot, KtStringHash(kTextKey),
                                  reveal_.GetRevealed() > 0 ? reveal_.GetText() : u"");
      }
      if (reveal_.IsDone() && wait_requested_ != 0) {
        if (!story_->IsAutoMode()) {
          _Play(kPageMark, "fl_in");
        } else if (auto_shown_ == 0) {
          _Play(kPageMark, "fl_auto_in");
          auto_shown_ = 1;
        }
        held_frames_ = auto_frames_ = 0;
        window_state_ = kComplete;
        story_->SetLineComplete(true);
        const bool narrow = TrialTextReveal::IsWideLanguage(story_->LanguageWord());
        auto_wait_ = (narrow ? 2 : 4) * reveal_.GetCharCount() + 120;
      }
      break;
    }
    case kComplete: {
      if (story_->IsMenuOpen() || story_->IsBusy()) break;
      if (!story_->IsWindowHidden() && input.hide_toggle) {
        story_->SetWindowHidden(true);
        break;
      }
      if (story_->IsWindowHidden()) {
        if (input.show) story_->SetWindowHidden(false);
        break;
      }
      _StepAutoToggle(true);
      if (story_->IsAutoMode()) {
        if (story_->IsVoicePlaying()) {
          if (auto_wait_ > kLongestVoiceWait) --auto_wait_;
        } else {
          ++auto_frames_;
        }
      }
      held_frames_ = skipping ? kHoldFrames : input.decide_held ? held_frames_ + 1 : 0;
      if (input.decide) story_->PlaySe("Q7_SE_003", 1.0f);
      if (input.decide || held_frames_ >= kHoldFrames || (story_->IsAutoMode() && auto_frames_ >= auto_wait_) ||
          force_advance_ != 0) {
        _Advance();
      }
      break;
    }
    case kAdvancing:
      if (_Stopped(kPageMark) || skipping) {
        ClearText();
        window_state_ = kRevealing;
        reveal_.ResetCharCount();
        story_->SetMessageWaiting(false);
        story_->StopVoices();
      }
      break;
    case kClosing:
      if (skipping || _Stopped(_LayoutPlate())) {
        ClearText();
        story_->SetMessageWaiting(false);
        story_->StopVoices();
        window_state_ = kClosed;
        for (int32_t i = 0; i < kPlayers; ++i) {
          if (elements_[i].state == kOff) continue;
          elements_[i].state = kLoaded;
          if (elements_[i].Has()) flash_->SetActive(elements_[i].slot, 0);
        }
      }
      break;
    default:
      break;
  }
}

void ProgramWorldMessageWindow::Update() {
  _StepEntries();
  _StepWindow();
  const bool hidden = story_->IsWindowHidden();
  for (int32_t i = 0; i < kPlayers; ++i) {
    if (elements_[i].state == kShown) flash_->SetActive(elements_[i].slot, hidden ? 0 : 1);
  }
}
