#include "adventure/adv_message_scene_window.h"

#include <cstdio>
#include <cstring>

#include "adventure/adv_report.h"
#include "flash/game_flash_manager.h"
#include "kernel/string_hash.h"

namespace {

// The players take the upper-case word, the name pictures the lower-case one.
constexpr const char* kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
constexpr const char* kPictureWords[7] = {"other", "jp", "us", "fr", "cn", "Zh", "kr"};
constexpr const char* kPaths[AdvMessageSceneWindow::kParts] = {
    "flash/adv/adv_event_window.ktc", "flash/adv/adv_window_name_%s.ktc", "flash/adv/adv_common_page_%s.ktc"};
constexpr int32_t kPriorities[AdvMessageSceneWindow::kParts] = {2010, 2020, 2030};

const uint32_t kMessageKey = KtStringHash("MESSAGE_WHITE");

bool IsLabel(const char* name, const char* label) { return name != nullptr && std::strcmp(name, label) == 0; }
bool HasFlash() { return GameFlashManager::GetInstance() != nullptr; }
int32_t LanguageIndex(int32_t language) { return language >= 0 && language < 7 ? language : 2; }

}  // namespace

AdvMessageSceneWindow::AdvMessageSceneWindow()
    : screens_{AdvFlashScreen(paths_[0], kPriorities[0]), AdvFlashScreen(paths_[1], kPriorities[1]),
               AdvFlashScreen(paths_[2], kPriorities[2])} {
  typing_.SetServices(story_, sound_);
  ClearText();
}

AdvMessageTypingRules AdvMessageSceneWindow::_Rules() {
  AdvMessageTypingRules rules;
  rules.fast_type_auto_frames = kFastTypeAutoFrames;
  rules.restart_counts_on_wait = false;
  rules.clears_chara_effects = false;
  return rules;
}

AdvMessageSceneWindow::~AdvMessageSceneWindow() { Release(); }

void AdvMessageSceneWindow::SetServices(AdvMessageStory* story, AdvMessageSound* sound) {
  story_ = story != nullptr ? story : &default_story_;
  sound_ = sound != nullptr ? sound : &default_sound_;
  typing_.SetServices(story_, sound_);
  // A message scene starts in the mode the player left auto mode in.
  const bool on = story_->GetAutoModeOption() != 0;
  typing_.SetAutoMode(on);
  story_->SetAutoMode(on ? 1 : 0);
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

void AdvMessageSceneWindow::ClearText() { typing_.Clear(); }

void AdvMessageSceneWindow::SetMessageText(const char16_t* text, float speed) {
  typing_.SetLine(text, speed);
  if (typing_.GetState() == kClosed) _Play(kEvent, "fl_in");
  typing_.Type(speed);
  typing_.Post();
}

bool AdvMessageSceneWindow::PostText(const char16_t* text) {
  // With window style 0 the story shows no text in this window.
  if (!screens_[kEvent].IsLoaded() || story_->GetWindowStyle() == 0) return false;
  screens_[kEvent].SetDictionaryText(kMessageKey, text);
  return true;
}

void AdvMessageSceneWindow::ShowPageIcon(int32_t flag) {
  screens_[kPageIcon].SetVisible(flag != 0 ? 1 : 0);
  if (flag == 0) screens_[kPageIcon].PlayLabel("fl_stop");
}

int32_t AdvMessageSceneWindow::SetSpeaker(int32_t plate, int32_t speaker, int32_t third) {
  return plate_.SetSpeaker(plate, speaker, third, _PlateScene());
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
    if (typing_.IsAutoMode() && in) screens_[kPageIcon].PlayLabel("fl_auto_in");
    if (typing_.IsAutoMode() && out) screens_[kPageIcon].PlayLabel("fl_auto_out");
  } else if (name != nullptr) {
    screens_[part].PlayLabel(name);
  }
  if (in) {
    typing_.ResetTypedUnits();
    typing_.SetState(kTyping);
    window_shown_ = 1;
  } else if (out) {
    typing_.SetState(kClosing);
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
      if (part == kPlate) {
        plate_.Rebind(_PlateScene());
        plate_visible_ = -1;
      }
      if (part == kEvent) typing_.Repost();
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
      if (story_->GetWindowStyle() != 2 || typing_.GetWaitButton() == 0) return;
      icon.PlayLabel("fl_in");
      icon.SetActive(1);
      active_[kPageIcon] = 1;
      prompt_ = kPromptShown;
      // What scripted input waits for.
      AdvReport("message scene: the page icon waits for a press");
      break;
    case kPromptShown:
      if (!input.decide || story_->IsMenuOpen()) return;
      icon.PlayLabel("fl_ok");
      prompt_ = kPromptPressed;
      break;
    case kPromptPressed:
      if (!icon.IsLabelDone() && !story_->IsSkipping()) return;
      story_->SetMessageWaiting(0);
      typing_.SetWaitButton(0);
      typing_.MarkDone();
      prompt_ = kPromptNone;
      break;
    default:
      prompt_ = kPromptNone;
      break;
  }
}

void AdvMessageSceneWindow::Update(const AdvInput& input, bool auto_mode) {
  typing_.SetAutoMode(auto_mode);
  _LoadScreens(input);
  const AdvNamePlate::Scene scene = _PlateScene();
  plate_.Step(scene);
  if (typing_.GetState() == kClosed) {
    // The player may hide and show the scene while no line is up.
    if (story_->IsWindowHidden()) {
      if (input.show_ui) story_->SetWindowHidden(0);
    } else if (input.hide_ui) {
      story_->SetWindowHidden(1);
    }
  }
  typing_.Step(input, screens_[kPageIcon].IsLabelDone());
  if (typing_.GetState() == kClosing && (story_->IsSkipping() || screens_[kEvent].IsLabelDone())) {
    typing_.EndLine();
    plate_.Close(scene);
    typing_.SetState(kClosed);
  }
  typing_.Post();
  const bool shown = window_shown_ != 0 || typing_.GetState() == kClosing;
  const int32_t active = shown && !story_->IsWindowHidden() ? 1 : 0;
  for (int32_t part = 0; part < kParts; ++part) {
    if (part == kPageIcon && prompt_ != kPromptNone) continue;
    if (!screens_[part].IsLoaded() || active_[part] == active) continue;
    screens_[part].SetActive(active);
    active_[part] = active;
  }
  plate_.FinishSwap(scene);
  _PlaceParts();
}

// The message scene's window never lowers.
void AdvMessageSceneWindow::_PlaceParts() {
  const bool window_in = !HasFlash() || screens_[kEvent].IsLoaded();
  layout_ = AdvMessageLayout::For(1, false, window_in, plate_.ShowsSpeaker());
  PlaceMessageParts(layout_, screens_[kPlate], screens_[kPageIcon], &plate_visible_);
}

// Every auto toggle of a message scene is the player's saved option too.
void AdvMessageSceneWindow::OnAutoToggled(bool on, bool typing) {
  story_->SetAutoModeOption(on ? 1 : 0);
  if (typing || on) {
    screens_[kPageIcon].PlayLabel(on ? "fl_auto_in" : "fl_auto_out");
  } else {
    _Play(kPageIcon, "fl_in");  // back to typing: the complete line waits again next frame
  }
}

void AdvMessageSceneWindow::OnLineWaits(bool auto_mode) {
  if (auto_mode) {
    screens_[kPageIcon].PlayLabel("fl_auto_in");
  } else {
    _Play(kPageIcon, "fl_in");
  }
}

void AdvMessageSceneWindow::OnAdvance(bool auto_mode) {
  if (!auto_mode) screens_[kPageIcon].PlayLabel("fl_ok");
}
