#include "adventure/adv_message_window.h"

#include <cstdio>
#include <cstring>

#include "flash/game_flash_manager.h"
#include "kernel/string_hash.h"

namespace {

constexpr const char* kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
constexpr const char* kPaths[AdvMessageWindow::kParts] = {
    "flash/adv/adv_kaiwa_window.ktc", "flash/adv/adv_event_window.ktc", "flash/adv/adv_window_name_%s.ktc",
    "flash/adv/adv_common_page_%s.ktc"};
constexpr int32_t kPriorities[AdvMessageWindow::kParts] = {2000, 2000, 2100, 2030};

const uint32_t kMessageKey = KtStringHash(AdvMessageWindow::kDictionaryKey);

bool IsLabel(const char* name, const char* label) { return name != nullptr && std::strcmp(name, label) == 0; }
bool HasFlash() { return GameFlashManager::GetInstance() != nullptr; }

// Window look rows: the texture each slot takes (look 0 is the loaded one).
constexpr int32_t kWindowLooks[3][AdvMessageWindow::kWindowLookSlots] = {
    {5, 12, 19, 13, 14, 1}, {6, 15, 20, 16, 17, 0}, {4, 9, 18, 10, 11, 2}};
constexpr int32_t kPageLooks[3][AdvMessageWindow::kPageLookSlots] = {{1, 4, 7, 10}, {0, 3, 6, 9}, {2, 5, 8, 11}};

}  // namespace

int32_t AdvMessageWindow::WindowLookTexture(int32_t look, int32_t i) {
  return look >= 0 && look < 3 && i >= 0 && i < kWindowLookSlots ? kWindowLooks[look][i] : 0;
}

int32_t AdvMessageWindow::PageLookTexture(int32_t look, int32_t i) {
  return look >= 0 && look < 3 && i >= 0 && i < kPageLookSlots ? kPageLooks[look][i] : 0;
}

AdvMessageWindow::AdvMessageWindow()
    : screens_{AdvFlashScreen(paths_[0], kPriorities[0]), AdvFlashScreen(paths_[1], kPriorities[1]),
               AdvFlashScreen(paths_[2], kPriorities[2]), AdvFlashScreen(paths_[3], kPriorities[3])} {
  typing_.SetServices(story_, sound_);
  window_style_ = story_->GetWindowStyle() == 1 ? 1 : 0;
  wanted_[window_style_] = wanted_[kPlate] = wanted_[kPageIcon] = true;
  ClearText();
}

AdvMessageWindow::~AdvMessageWindow() { Release(); }

void AdvMessageWindow::SetServices(AdvMessageStory* story, AdvMessageSound* sound) {
  story_ = story != nullptr ? story : &default_story_;
  sound_ = sound != nullptr ? sound : &default_sound_;
  typing_.SetServices(story_, sound_);
}

void AdvMessageWindow::Release() {
  for (int32_t part : {kConversation, kEvent}) screens_[part].SetDictionaryText(kMessageKey, nullptr);
  for (AdvFlashScreen& screen : screens_) screen.Release();
  plate_.Release();
}

bool AdvMessageWindow::IsAllLoaded() const {
  if (!HasFlash()) return true;
  for (int32_t part = 0; part < kParts; ++part) {
    const AdvFlashScreen& s = screens_[part];
    if (wanted_[part] && !s.IsLoaded() && !s.IsMissing()) return false;
  }
  return true;
}

AdvNamePlate::Scene AdvMessageWindow::_PlateScene() {
  const int32_t language = story_->GetTextLanguage();
  AdvNamePlate::Scene scene;
  scene.window = &screens_[window_style_];
  scene.plate = &screens_[kPlate];
  scene.story = story_;
  scene.language = kLanguageWords[language >= 0 && language < 7 ? language : 2];
  scene.conversation = window_style_ == 0;
  scene.window_shown = window_shown_ != 0;
  scene.skipping = story_->IsSkipping();
  scene.restoring = story_->IsRestoringScene();
  scene.hero = story_->GetHeroId();
  return scene;
}

// ---------------------------------------------------------------- lines

void AdvMessageWindow::ClearText() { typing_.Clear(); }

void AdvMessageWindow::SetMessageText(const char16_t* text, float speed) {
  ClearText();
  typing_.SetLine(text, speed);
  // No story command opens the window yet: its first line does.
  if (typing_.GetState() == kClosed) _Play(kConversation, "fl_in");
  typing_.Type(speed);
  const char* label = story_->GetSavePointLabel();
  if (screens_[kConversation].IsLoaded() &&
      (IsLabel(label, "tansaku_undaily") || IsLabel(label, "tansaku_investigte"))) {
    AdvFlashScreen& window = screens_[kConversation];
    window.SetTexture(3, window.GetTexture(8));
    window.SetTexture(5, window.GetTexture(7));
  }
  typing_.Post();
}

bool AdvMessageWindow::PostText(const char16_t* text) {
  AdvFlashScreen& window = screens_[window_style_];
  if (!window.IsLoaded()) return false;
  window.SetDictionaryText(kMessageKey, text);
  return true;
}

void AdvMessageWindow::ShowPageIcon(int32_t flag) {
  AdvFlashScreen& icon = screens_[kPageIcon];
  icon.SetVisible(flag != 0 ? 1 : 0);
  page_icon_enabled_ = flag != 0 ? 1 : 0;
  if (flag == 0) icon.PlayLabel("fl_stop");
  auto_icon_shown_ = 0;
}

int32_t AdvMessageWindow::SetSpeaker(int32_t plate, int32_t speaker, int32_t third) {
  return plate_.SetSpeaker(plate, speaker, third, _PlateScene());
}

// ---------------------------------------------------------------- labels

void AdvMessageWindow::_PlayAutoLook(const char* name) {
  if (name == nullptr || !typing_.IsAutoMode()) return;
  if (IsLabel(name, "fl_in")) {
    screens_[kPageIcon].PlayLabel("fl_auto_in");
    auto_icon_shown_ = 1;
  } else if (IsLabel(name, "fl_out") && auto_icon_shown_ != 0) {
    screens_[kPageIcon].PlayLabel("fl_auto_out");
    auto_icon_shown_ = 0;
  }
}

int32_t AdvMessageWindow::PlayLabel(int32_t part, const char* name) {
  AdvFlashScreen& window = screens_[window_style_];
  if (window.IsMissing()) {
    if (!failed_) {
      char text[128];
      std::snprintf(text, sizeof(text), "the message window's flash \"%s\" has no slot", paths_[window_style_]);
      story_->FailStory(text);
      failed_ = true;
    }
    return 1;
  }
  if (HasFlash() && !window.IsLoaded()) {
    window.Load();
    // Callers close the window once and go on (exploration, the scene's end):
    // a close that had to be asked again would be lost, and the load's end
    // would then play the opening still waiting and show the window for good.
    if ((part == kConversation || part == kEvent) && IsLabel(name, "fl_out")) {
      _CloseWhileLoading();
      return 1;
    }
    return 0;
  }
  _Play(part, name);
  return 1;
}

void AdvMessageWindow::_Play(int32_t part, const char* name) {
  AdvFlashScreen& window = screens_[window_style_];
  if (window_style_ == 1 && part == kConversation) part = kEvent;
  if (part < 0 || part >= kParts) return;
  AdvFlashScreen& plate = screens_[kPlate];
  const bool in = IsLabel(name, "fl_in");
  const bool out = IsLabel(name, "fl_out");
  const int32_t speaker = plate_.GetSpeaker();
  const bool nobody = speaker == AdvNamePlate::kNobody || speaker == -1;
  const bool hero = speaker == story_->GetHeroId();
  const bool hero_look = hero && plate_.GetPlateChara() != AdvNamePlate::kNeverHero;
  if (part == kConversation) {
    if (in) {
      const char* label = nobody ? "fl_in" : (hero_look ? "fl_hero_in" : "fl_nomal_in");
      window.PlayLabel(label);
      plate.PlayLabel(hero ? "fl_hero_in_1" : name);
    } else if (out) {
      if (story_->IsMessageWaiting()) {
        story_->SetMessageShown(0);
        typing_.EndLine();
        typing_.SetState(kClosing);
      }
      window.PlayLabel(nobody ? "fl_out" : (hero_look ? "fl_hero_out" : "fl_nomal_out"));
      plate.PlayLabel(hero_look ? "fl_hero_out_1" : "fl_out");
    } else if (name != nullptr) {
      window.PlayLabel(name);
      plate.PlayLabel(name);
    }
    plate_.MarkShown();
    _PlayAutoLook(name);
  } else if (part == kEvent) {
    if (name != nullptr) plate.PlayLabel(name);
    window.PlayLabel(out && !plate_.HoldsName() ? "fl_out_2" : name);
    _PlayAutoLook(name);
  } else if (name != nullptr) {
    screens_[part].PlayLabel(name);
  }
  if (in) {
    typing_.ResetTypedUnits();
    typing_.SetState(kTyping);
    for (int32_t p = 0; p < kParts; ++p) {
      if (wanted_[p]) screens_[p].Load();
    }
    window_shown_ = 1;
  } else if (out) {
    typing_.SetState(kClosing);
    story_->SetMessageWaiting(1);
    window_shown_ = 0;
  }
}

// ---------------------------------------------------------------- frame

void AdvMessageWindow::_LoadScreens() {
  const int32_t style = story_->GetWindowStyle() == 1 ? 1 : 0;
  if (style != window_style_) {
    screens_[window_style_].Release();
    wanted_[window_style_] = false;
    window_style_ = style;
    wanted_[style] = true;
  }
  const int32_t language = story_->GetTextLanguage();
  const char* word = kLanguageWords[language >= 0 && language < 7 ? language : 2];
  for (int32_t part = 0; part < kParts; ++part) {
    if (!wanted_[part]) continue;
    if (paths_[part][0] == '\0') std::snprintf(paths_[part], sizeof(paths_[part]), kPaths[part], word);
    screens_[part].Load();
    const bool was_loaded = screens_[part].IsLoaded();
    screens_[part].Update(part == kConversation || part == kEvent ? 1 : 0);
    if (!was_loaded && screens_[part].IsLoaded()) {
      active_[part] = -1;
      if (part == kConversation) applied_look_ = 0;
      if (part == kPlate) {
        plate_.Rebind(_PlateScene());
        plate_visible_ = -1;
      }
      if (part == window_style_) typing_.Repost();
    }
  }
}

void AdvMessageWindow::_PlaceParts() {
  const bool window_in = !HasFlash() || screens_[window_style_].IsLoaded();
  layout_ = AdvMessageLayout::For(window_style_, story_->IsWindowLowered(), window_in, plate_.ShowsSpeaker());
  for (int32_t part : {kConversation, kEvent}) screens_[part].SetPosition(0.0f, layout_.window_y);
  PlaceMessageParts(layout_, screens_[kPlate], screens_[kPageIcon], &plate_visible_);
}

void AdvMessageWindow::Update(const AdvInput& input, bool auto_mode) {
  typing_.SetAutoMode(auto_mode);
  _LoadScreens();
  const AdvNamePlate::Scene scene = _PlateScene();
  plate_.Step(scene);
  typing_.Step(input, screens_[kPageIcon].IsLabelDone());
  if (typing_.GetState() == kClosing && (story_->IsSkipping() || screens_[window_style_].IsLabelDone())) _Close();
  typing_.Post();
  // A closing window stays active until its out-animation has played (else it
  // never ends, and the story waits on it for ever).
  const bool shown = window_shown_ != 0 || typing_.GetState() == kClosing;
  const int32_t active = shown && !story_->IsWindowHidden() ? 1 : 0;
  for (int32_t part = 0; part < kParts; ++part) {
    if (!screens_[part].IsLoaded() || active_[part] == active) continue;
    screens_[part].SetActive(active);
    active_[part] = active;
  }
  plate_.FinishSwap(scene);
  screens_[kEvent].SetChildVisible("p_name_base", plate_.HoldsName() ? 1 : 0);
  _PlaceParts();
  _ApplyLook();
}

void AdvMessageWindow::_Close() {
  typing_.EndLine();
  plate_.Close(_PlateScene());
  typing_.SetState(kClosed);
}

// The window never reached the screen: no out-animation to wait for. The
// labels its opening left for the loads are dropped, so that the packages come
// up inactive; the story's side ends as after a played close.
void AdvMessageWindow::_CloseWhileLoading() {
  if (typing_.GetState() == kClosed) return;
  for (AdvFlashScreen& screen : screens_) {
    if (!screen.IsLoaded()) screen.DropPendingLabel();
  }
  if (story_->IsMessageWaiting()) story_->SetMessageShown(0);
  auto_icon_shown_ = 0;
  window_shown_ = 0;
  _Close();
}

void AdvMessageWindow::_ApplyLook() {
  AdvFlashScreen& icon = screens_[kPageIcon];
  if (HasFlash() && !icon.IsLoaded()) return;
  const int32_t look = story_->GetWindowLook();
  if (look == applied_look_) return;
  applied_look_ = look;
  AdvFlashScreen& window = screens_[kConversation];
  Kt2Texture* window_textures[kWindowLookSlots];
  Kt2Texture* page_textures[kPageLookSlots];
  // Read every source first: a copy must not see an earlier copy's result.
  for (int32_t i = 0; i < kWindowLookSlots; ++i) window_textures[i] = window.GetTexture(WindowLookTexture(look, i));
  for (int32_t i = 0; i < kPageLookSlots; ++i) page_textures[i] = icon.GetTexture(PageLookTexture(look, i));
  for (int32_t i = 0; i < kWindowLookSlots; ++i) window.SetTexture(kWindowSlots[i], window_textures[i]);
  for (int32_t i = 0; i < kPageLookSlots; ++i) icon.SetTexture(kPageSlots[i], page_textures[i]);
}
