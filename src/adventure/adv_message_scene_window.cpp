#include "adventure/adv_message_scene_window.h"

#include <cstdio>
#include <cstring>

#include "flash/game_flash_manager.h"
#include "kernel/string_hash.h"
#include "shell/language_selection.h"

namespace {

// The players take the upper-case word, the name pictures the lower-case one.
constexpr const char* kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
constexpr const char* kPictureWords[7] = {"other", "jp", "us", "fr", "cn", "Zh", "kr"};
constexpr const char* kPaths[AdvMessageSceneWindow::kParts] = {
    "flash/adv/adv_event_window.ktc", "flash/adv/adv_window_name_%s.ktc", "flash/adv/adv_common_page_%s.ktc"};
constexpr int32_t kPriorities[AdvMessageSceneWindow::kParts] = {2010, 2020, 2030};
constexpr const char* kAdvanceSe = "Q7_SE_003";

const uint32_t kMessageKey = KtStringHash("MESSAGE_WHITE");

bool IsLabel(const char* name, const char* label) { return name != nullptr && std::strcmp(name, label) == 0; }
bool HasFlash() { return GameFlashManager::GetInstance() != nullptr; }
int32_t LanguageIndex(int32_t language) { return language >= 0 && language < 7 ? language : 2; }

}  // namespace

AdvMessageSceneWindow::AdvMessageSceneWindow()
    : screens_{AdvFlashScreen(paths_[0], kPriorities[0]), AdvFlashScreen(paths_[1], kPriorities[1]),
               AdvFlashScreen(paths_[2], kPriorities[2])} {
  ClearText();
}

AdvMessageSceneWindow::~AdvMessageSceneWindow() { Release(); }

void AdvMessageSceneWindow::SetServices(AdvMessageStory* story, AdvMessageSound* sound) {
  story_ = story != nullptr ? story : &default_story_;
  sound_ = sound != nullptr ? sound : &default_sound_;
  // A message scene starts in the mode the player left auto mode in.
  auto_mode_ = story_->GetAutoModeOption() != 0;
  story_->SetAutoMode(auto_mode_ ? 1 : 0);
}

void AdvMessageSceneWindow::Release() {
  screens_[kEvent].SetDictionaryText(kMessageKey, nullptr);
  for (AdvFlashScreen& screen : screens_) screen.Release();
  plate_.Release();
}

bool AdvMessageSceneWindow::_Loaded(int32_t part) const {
  return !HasFlash() || screens_[part].IsLoaded() || screens_[part].IsMissing();
}

bool AdvMessageSceneWindow::IsAllLoaded() const {
  for (int32_t part = 0; part < kParts; ++part) {
    if (!_Loaded(part)) return false;
  }
  return true;
}

bool AdvMessageSceneWindow::_LanguageRunsLong() const {
  const int32_t language = story_->GetTextLanguage();
  return language == kTextLanguageUs || language == kTextLanguageFr;
}

AdvNamePlate::Scene AdvMessageSceneWindow::_PlateScene() {
  AdvNamePlate::Scene scene;
  scene.window = &screens_[kEvent];
  scene.plate = &screens_[kPlate];
  scene.story = story_;
  scene.language = kPictureWords[LanguageIndex(story_->GetTextLanguage())];
  scene.conversation = false;
  scene.plain = true;
  scene.window_shown = window_shown_ != 0;
  scene.skipping = story_->IsSkipping();
  scene.hero = story_->GetHeroId();
  return scene;
}

// ---------------------------------------------------------------- lines

void AdvMessageSceneWindow::ClearText() {
  text_.Clear();
  done_ = false;
  decide_held_ = 0;
  auto_frames_ = 0;
  wait_button_ = 0;
  _PostText();
}

void AdvMessageSceneWindow::SetMessageText(const char16_t* text, float speed) {
  text_.Clear();
  text_.Set(text);
  speed_ = speed;
  std::snprintf(voice_, sizeof(voice_), "%s", story_->GetLineVoice());
  if (window_state_ == kClosed) _Play(kEvent, "fl_in");
  _Type(speed);
  _PostText();
}

void AdvMessageSceneWindow::_Type(float speed) {
  const float factor = AdvMessageText::SpeedFactor(story_->GetTextSpeed()) * (_LanguageRunsLong() ? 2.0f : 1.0f);
  text_.Type(speed, factor);
}

void AdvMessageSceneWindow::_PostText() {
  const int32_t position = text_.GetPosition();
  if (position != composed_position_) {
    text_.Compose(composed_);
    composed_position_ = position;
    posted_ = false;
  }
  // With window style 0 the story shows no text in this window.
  if (posted_ || !screens_[kEvent].IsLoaded() || story_->GetWindowStyle() == 0) return;
  screens_[kEvent].SetDictionaryText(kMessageKey, position != 0 ? composed_ : nullptr);
  posted_ = true;
}

void AdvMessageSceneWindow::ShowPageIcon(int32_t flag) {
  screens_[kPageIcon].SetVisible(flag != 0 ? 1 : 0);
  if (flag == 0) screens_[kPageIcon].PlayLabel("fl_stop");
}

int32_t AdvMessageSceneWindow::SetSpeaker(int32_t plate, int32_t speaker, int32_t third) {
  return plate_.SetSpeaker(plate, speaker, third, _PlateScene());
}

bool AdvMessageSceneWindow::TakeMessageDone() {
  const bool done = done_;
  done_ = false;
  return done;
}

// ---------------------------------------------------------------- labels

int32_t AdvMessageSceneWindow::PlayLabel(int32_t part, const char* name) {
  if (screens_[kEvent].IsMissing()) {
    if (!failed_) {
      char text[128];
      std::snprintf(text, sizeof(text), "the message scene's flash \"%s\" has no slot", paths_[kEvent]);
      story_->FailStory(text);
      failed_ = true;
    }
    return 1;
  }
  const int32_t style = story_->GetWindowStyle();
  const int32_t waited = style >= 0 && style < kParts ? style : kEvent;
  if (!_Loaded(waited)) return 0;
  window_style_ = style;
  if (part < 0 || part >= kParts || !_Loaded(part)) return 1;
  _Play(part, name);
  return 1;
}

void AdvMessageSceneWindow::_Play(int32_t part, const char* name) {
  const bool in = IsLabel(name, "fl_in");
  const bool out = IsLabel(name, "fl_out");
  if (part == kEvent) {
    screens_[kPlate].PlayLabel(name);
    screens_[kEvent].PlayLabel(name);
    if (auto_mode_ && in) screens_[kPageIcon].PlayLabel("fl_auto_in");
    if (auto_mode_ && out) screens_[kPageIcon].PlayLabel("fl_auto_out");
  } else if (name != nullptr) {
    screens_[part].PlayLabel(name);
  }
  if (in) {
    text_.ResetTypedUnits();
    window_state_ = kTyping;
    window_shown_ = 1;
  } else if (out) {
    window_state_ = kClosing;
    story_->SetMessageWaiting(1);
    story_->SetMessageShown(0);
    window_shown_ = 0;
  }
}

// ---------------------------------------------------------------- frame

void AdvMessageSceneWindow::_LoadScreens(const AdvInput& input) {
  const int32_t language = LanguageIndex(story_->GetTextLanguage());
  for (int32_t part = 0; part < kParts; ++part) {
    if (paths_[part][0] == '\0') std::snprintf(paths_[part], sizeof(paths_[part]), kPaths[part], kLanguageWords[language]);
    screens_[part].Load();
    const bool was_loaded = screens_[part].IsLoaded();
    screens_[part].Update(part == kEvent ? 1 : 0);
    if (!was_loaded && screens_[part].IsLoaded()) {
      active_[part] = -1;
      if (part == kPlate) plate_.Rebind(_PlateScene());
      if (part == kEvent) posted_ = false;
    }
  }
  _StepPrompt(input);
}

// The page icon's prompt runs only while the window is not open: with
// window style 2 the story's button wait is the icon alone.
void AdvMessageSceneWindow::_StepPrompt(const AdvInput& input) {
  if (!_Loaded(kPageIcon) || window_shown_ != 0) return;
  AdvFlashScreen& icon = screens_[kPageIcon];
  switch (prompt_) {
    case kPromptNone:
      if (story_->GetWindowStyle() != 2 || wait_button_ == 0) return;
      icon.PlayLabel("fl_in");
      icon.SetActive(1);
      active_[kPageIcon] = 1;
      prompt_ = kPromptShown;
      break;
    case kPromptShown:
      if (!input.decide || story_->IsMenuOpen()) return;
      icon.PlayLabel("fl_ok");
      prompt_ = kPromptPressed;
      break;
    case kPromptPressed:
      if (!icon.IsLabelDone() && !story_->IsSkipping()) return;
      story_->SetMessageWaiting(0);
      wait_button_ = 0;
      done_ = true;
      prompt_ = kPromptNone;
      break;
    default:
      prompt_ = kPromptNone;
      break;
  }
}

void AdvMessageSceneWindow::Update(const AdvInput& input, bool auto_mode) {
  auto_mode_ = auto_mode;
  _LoadScreens(input);
  const AdvNamePlate::Scene scene = _PlateScene();
  plate_.Step(scene);
  switch (window_state_) {
    case kClosed:
      // The player may hide and show the scene while no line is up.
      if (story_->IsWindowHidden()) {
        if (input.show_ui) story_->SetWindowHidden(0);
      } else if (input.hide_ui) {
        story_->SetWindowHidden(1);
      }
      break;
    case kTyping:
      _StepTyping(input);
      break;
    case kWaiting:
      _StepWaiting(input);
      break;
    case kAdvancing:
      if (screens_[kPageIcon].IsLabelDone() || story_->IsSkipping()) {
        _EndLine();
        window_state_ = kTyping;
        text_.ResetTypedUnits();
        done_ = true;
      }
      break;
    case kClosing:
      if (story_->IsSkipping() || screens_[kEvent].IsLabelDone()) {
        _EndLine();
        plate_.Close(scene);
        window_state_ = kClosed;
      }
      break;
    default:
      break;
  }
  _PostText();
  const bool shown = window_shown_ != 0 || window_state_ == kClosing;
  const int32_t active = shown && !story_->IsWindowHidden() ? 1 : 0;
  for (int32_t part = 0; part < kParts; ++part) {
    if (part == kPageIcon && prompt_ != kPromptNone) continue;
    if (!screens_[part].IsLoaded() || active_[part] == active) continue;
    screens_[part].SetActive(active);
    active_[part] = active;
  }
  plate_.FinishSwap(scene);
}

void AdvMessageSceneWindow::_EndLine() {
  ClearText();
  story_->SetMessageWaiting(0);
  sound_->StopAllVoices();
}

void AdvMessageSceneWindow::_ToggleAuto() {
  auto_mode_ = !auto_mode_;
  story_->SetAutoMode(auto_mode_ ? 1 : 0);
  story_->SetAutoModeOption(auto_mode_ ? 1 : 0);
  auto_frames_ = 0;
}

void AdvMessageSceneWindow::_CountHeld(const AdvInput& input) {
  decide_held_ = input.decide_held ? decide_held_ + 1 : 0;
  if (story_->IsSkipping()) decide_held_ = kHoldFrames;
}

void AdvMessageSceneWindow::_StepTyping(const AdvInput& input) {
  if (!text_.HasLine()) return;
  if (input.auto_trigger) {
    _ToggleAuto();
    screens_[kPageIcon].PlayLabel(auto_mode_ ? "fl_auto_in" : "fl_auto_out");
  }
  _CountHeld(input);
  if (decide_held_ >= kHoldFrames || ((input.decide || auto_frames_ >= kFastTypeAutoFrames) && !text_.IsComplete())) {
    _Type(kWholeLineSpeed);
  }
  _Type(speed_);
  _PostText();
  if (!text_.IsComplete() || wait_button_ == 0) return;
  // The icon's "fl_in" starts the typed units again, so such a wait is 120.
  if (auto_mode_) {
    screens_[kPageIcon].PlayLabel("fl_auto_in");
  } else {
    _Play(kPageIcon, "fl_in");
  }
  window_state_ = kWaiting;
  story_->SetMessageShown(1);
  auto_wait_ = text_.GetTypedUnits() * (_LanguageRunsLong() ? 2 : 4) + 120;
}

void AdvMessageSceneWindow::_StepWaiting(const AdvInput& input) {
  if (story_->IsMenuOpen()) return;
  if (story_->IsWindowHidden()) {
    if (input.show_ui) story_->SetWindowHidden(0);
    return;
  }
  if (input.hide_ui) {
    story_->SetWindowHidden(1);
    return;
  }
  if (input.auto_trigger) {
    _ToggleAuto();
    if (!auto_mode_) {
      _Play(kPageIcon, "fl_in");  // back to typing: the complete line waits again next frame
      return;
    }
    screens_[kPageIcon].PlayLabel("fl_auto_in");
  }
  if (auto_mode_) {
    if (sound_->IsVoicePlaying(voice_)) {
      auto_wait_ = auto_wait_ - 1 > kAutoMinimumWait ? auto_wait_ - 1 : kAutoMinimumWait;
    } else {
      ++auto_frames_;
    }
  }
  _CountHeld(input);
  if (!input.decide && decide_held_ < kHoldFrames && !(auto_mode_ && auto_frames_ >= auto_wait_)) return;
  if (input.decide) sound_->PlaySe(kAdvanceSe, 1.0f);
  if (!auto_mode_) screens_[kPageIcon].PlayLabel("fl_ok");
  decide_held_ = 0;
  auto_frames_ = 0;
  window_state_ = kAdvancing;
  story_->SetMessageProgress(4);
  story_->SetMessageShown(0);
}
