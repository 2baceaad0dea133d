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
constexpr const char* kNameEntry = "chara_name_%03d.ktc";
constexpr const char* kIconPackage = "flash/p_world/program/chara_icon/chara_%03d_%03d.ktc";

}  // namespace

ProgramWorldMessageWindow::ProgramWorldMessageWindow(FlashSlots& flash, ProgramWorldStory& story)
    : flash_(&flash), story_(&story) {
  for (int32_t i = 0; i < kEntries; ++i) elements_[i].state = i == kEventPlate ? kOff : kToLoad;
}

void ProgramWorldMessageWindow::Release() {
  for (int32_t i = 0; i < kBuffers; ++i) {
    _FreePicture(icons_[i]);
    _FreePicture(names_[i]);
  }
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

int32_t ProgramWorldMessageWindow::SetSpeaker(int32_t name, int32_t icon, int32_t variant) {
  const auto loading = [](const PictureBuffer& b) {
    return b.id != -1 && (b.state == kBufferToLoad || b.state == kBufferLoading);
  };
  for (int32_t i = 0; i < kBuffers; ++i) {
    if (loading(names_[i]) || loading(icons_[i])) return 1;
  }
  if (name_swap_ != 0 || icon_swap_ != 0) return 1;
  requested_speaker_ = name == -1 ? kNobody : name;
  if (name == -1) name = icon = kNobody;
  if (icon == kNobody) variant = 0;
  if (icons_[0].id == -1 && icons_[1].id == -1 && elements_[kIcon].Has()) flash_->RebindTextures(elements_[kIcon].slot);
  const PictureBuffer& icon_now = icons_[icon_current_];
  if (icon_now.id != icon || icon_now.variant != variant) {
    if (icon_now.id != -1) icon_current_ ^= 1;
    PictureBuffer& b = icons_[icon_current_];
    const bool held = b.id == icon && b.variant == variant && b.state >= kBufferLoaded;
    b.id = icon;
    b.variant = variant;
    b.state = held ? kBufferLoaded : kBufferToLoad;
  }
  if (names_[name_current_].id != name) {
    if (names_[name_current_].id != -1) name_current_ ^= 1;
    PictureBuffer& b = names_[name_current_];
    b.state = b.id == name && b.state >= kBufferLoaded ? kBufferLoaded : kBufferToLoad;
    b.id = name;
    story_->SetMessageStatus(1);
  }
  return 0;
}

void ProgramWorldMessageWindow::_FreePicture(PictureBuffer& buffer) {
  if (buffer.package[0] != '\0') story_->ReleasePackage(buffer.package);
  buffer = PictureBuffer{};
}

void ProgramWorldMessageWindow::_ClearPictures() {
  if (elements_[kNamePlate].Has()) flash_->RebindTextures(elements_[kNamePlate].slot);
  for (int32_t i = 0; i < kBuffers; ++i) {
    _FreePicture(names_[i]);
    _FreePicture(icons_[i]);
  }
  if (elements_[kIcon].Has()) flash_->RebindTextures(elements_[kIcon].slot);
  name_current_ = icon_current_ = 0;
  name_swap_ = icon_swap_ = 0;
}

// The name buffers (from the language's name pack) or the icon buffers (a
// package each): loaded, then the current one put on its plate.
void ProgramWorldMessageWindow::_StepPictures(bool icons) {
  PictureBuffer* buffers = icons ? icons_ : names_;
  const int32_t current = icons ? icon_current_ : name_current_;
  for (int32_t i = 0; i < kBuffers; ++i) {
    PictureBuffer& b = buffers[i];
    if (b.id == -1) continue;
    switch (b.state) {
      case kBufferToLoad:
        if (!icons) {
          story_->SetMessageStatus(1);
          // The entry is cut from the pack: it waits for the pack.
          if (elements_[kNamePack].state != kPackLoaded) break;
        }
        if (b.package[0] != '\0') story_->ReleasePackage(b.package);
        b.package[0] = '\0';
        if (icons) {
          std::snprintf(b.package, sizeof(b.package), kIconPackage, b.id, b.variant);
          story_->RequestPackage(b.package);
        } else {
          char entry[32];
          std::snprintf(entry, sizeof(entry), kNameEntry, b.id);
          // A name the pack lacks shows none.
          if (!story_->RequestPackedPackage(elements_[kNamePack].path, entry, b.package, kBufferName)) b.package[0] = '\0';
        }
        b.state = kBufferLoading;
        break;
      case kBufferLoading:
        if (!icons) story_->SetMessageStatus(1);
        if (b.package[0] == '\0' || story_->IsPackageLoaded(b.package)) b.state = kBufferLoaded;
        break;
      case kBufferLoaded:
        if (i != current) break;
        _ApplyPicture(icons);
        b.state = kBufferApplied;
        break;
      case kBufferToRelease:
        _FreePicture(b);
        break;
      default:
        break;
    }
  }
}

void ProgramWorldMessageWindow::_SetPicture(int32_t slot, int32_t index, const PictureBuffer& buffer) {
  if (buffer.package[0] != '\0') flash_->SetPackageTexture(slot, index, buffer.package, 0);
}

void ProgramWorldMessageWindow::_ApplyPicture(bool icons) {
  PictureBuffer* buffers = icons ? icons_ : names_;
  const int32_t current = icons ? icon_current_ : name_current_;
  const PictureBuffer& now = buffers[current];
  PictureBuffer& before = buffers[current ^ 1];
  const int32_t target = icons ? kIcon : kNamePlate;
  const int32_t slot = elements_[target].slot;
  if (elements_[target].Has()) {
    // No picture (a name the pack lacks): the plate's own, which shows none.
    if (now.package[0] == '\0') flash_->RebindTextures(slot);
    _SetPicture(slot, 0, now);
    if (before.id != -1) _SetPicture(slot, 1, before);
  }
  if (window_open_ == 0) return;
  if (!story_->IsSkipping()) {
    if (!icons) {
      _Play(layout_ == 0 ? kNamePlate : kEventPlate, "fl_change");
      shown_speaker_ = requested_speaker_;
      name_swap_ = 1;
    } else {
      if (layout_ == 0) _Play(kIcon, "fl_change");
      icon_swap_ = 1;
    }
    return;
  }
  // Fast-forwarding: the new picture at once, the old one let go.
  if (layout_ == 0 && elements_[target].Has()) {
    flash_->RebindTextures(slot);
    _SetPicture(slot, 0, now);
  } else if (!icons) {
    _Play(kEventPlate, "fl_wait");
  }
  if (!icons) shown_speaker_ = requested_speaker_;
  _FreePicture(before);
}

// Once the plate's change has played: only the new picture stays.
void ProgramWorldMessageWindow::_SwapPicture(bool icons) {
  int32_t& pending = icons ? icon_swap_ : name_swap_;
  const int32_t target = icons ? kIcon : kNamePlate;
  if (pending == 0 || elements_[target].state != kShown || !_Stopped(target)) return;
  PictureBuffer* buffers = icons ? icons_ : names_;
  const int32_t current = icons ? icon_current_ : name_current_;
  flash_->RebindTextures(elements_[target].slot);
  _SetPicture(elements_[target].slot, 0, buffers[current]);
  _FreePicture(buffers[current ^ 1]);
  pending = 0;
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
        _ClearPictures();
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
  _StepPictures(false);
  _StepPictures(true);
  _StepEntries();
  _StepWindow();
  const bool hidden = story_->IsWindowHidden();
  for (int32_t i = 0; i < kPlayers; ++i) {
    if (elements_[i].state == kShown) flash_->SetActive(elements_[i].slot, hidden ? 0 : 1);
  }
  _SwapPicture(false);
  _SwapPicture(true);
}
