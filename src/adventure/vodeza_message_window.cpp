#include "adventure/vodeza_message_window.h"

#include <cstdio>
#include <cstring>

#include "adventure/adv_name_plate.h"
#include "adventure/adv_pictures.h"
#include "adventure/vodeza_host.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr const char* kPaths[VodezaMessageWindow::kPictures + 1] = {
    "flash/vodeza/vodeza_kaiwa_window.ktc", "flash/adv/adv_event_window.ktc",
    "flash/vodeza/vodeza_window_name_%s.ktc", "flash/vodeza/vodeza_common_page_%s.ktc",
    "flash/vodeza/ktcpack/chara_name_%s.ktc"};
constexpr int32_t kPriorities[VodezaMessageWindow::kPlayers] = {2000, 2010, 2020, 2030};
constexpr int32_t kSpriteLabels[VodezaMessageWindow::kPlayers] = {10, 1, 0, 8};

const uint32_t kVodezaKey = KtStringHash("MESSAGE_VODEZA");
const uint32_t kWhiteKey = KtStringHash("MESSAGE_WHITE");

// The conversation window's parts by day and night (pictures by name).
struct NightPicture {
  const char* part;
  const char* day;
  const char* night;
};
constexpr NightPicture kWindowPictures[VodezaMessageWindow::kNightParts] = {
    {"p_name_base", "name_base_day.png", "name_base_night.png"},
    {"p_name_hero", "name_base_day_hero.png", "name_base_night_hero.png"},
    {"p_base_hasi_r", "base_day_hasi_r.png", "base_night_hasi_r.png"},
    {"p_base_hasi_l", "base_day_hasi_l.png", "base_night_hasi_l.png"},
    {"p_base_beta", "base_day_beta.png", "base_night_beta.png"},
    {"p_base_hasi_hero_r", "base_day_hero_hasi_r.png", "base_night_hero_hasi_r.png"},
    {"p_base_hasi_hero_l", "base_day_hero_hasi_l.png", "base_night_hero_hasi_l.png"},
    {"p_base_beta_hero", "base_day_hero_beta.png", "base_night_hero_beta.png"},
    {"p_ef_000", "ef_day_ef.png", "ef_night_ef.png"},
    {"p_ef_001", "ef_day_ef.png", "ef_night_ef.png"},
};
// The page icon's parts by day and night (entries of its texture list).
struct NightEntry {
  const char* part;
  int32_t day;
  int32_t night;
};
constexpr NightEntry kIconEntries[VodezaMessageWindow::kNightIconParts] = {
    {"p_pege_yazirusi", 12, 13}, {"p_pege_yazirusi_next", 12, 13}, {"p_auto_a", 7, 6}, {"p_auto_u", 1, 0},
    {"p_auto_t", 3, 2},          {"p_auto_o", 5, 4},               {"p_auto_st", 10, 11}, {"p_bg", 8, 9},
};

bool IsLabel(const char* name, const char* label) { return name != nullptr && std::strcmp(name, label) == 0; }
bool IsName(int32_t id) { return AdvNamePlate::IsName(id); }

}  // namespace

VodezaMessageWindow::VodezaMessageWindow(FlashSlots& flash, VodezaHost& host, AdvPictures& pictures)
    : flash_(flash), host_(host), pictures_(pictures) {
  typing_.SetServices(story_, sound_);
  window_style_ = story_->GetWindowStyle() == 1 ? 1 : 0;
  load_[window_style_] = load_[kPlate] = load_[kPageIcon] = load_[kPictures] = kWanted;
  typing_.Clear();
}

AdvMessageTypingRules VodezaMessageWindow::_Rules() {
  AdvMessageTypingRules rules;
  rules.fast_type_auto_frames = kFastTypeAutoFrames;
  rules.reposts_while_waiting = true;
  return rules;
}

void VodezaMessageWindow::SetServices(AdvMessageStory* story, AdvMessageSound* sound) {
  story_ = story != nullptr ? story : &default_story_;
  sound_ = sound != nullptr ? sound : &default_sound_;
  typing_.SetServices(story_, sound_);
  // Nothing loaded yet: the first window is the story's style.
  if (!started_) {
    const int32_t style = story_->GetWindowStyle() == 1 ? 1 : 0;
    load_[window_style_] = kUnwanted;
    window_style_ = style;
    load_[style] = kWanted;
  }
}

void VodezaMessageWindow::Release() {
  for (Buffer& b : buffers_) _FreeBuffer(b);
  for (int32_t part : {kConversation, kEvent}) {
    if (slots_[part] >= 0 && flash_.IsLoaded(slots_[part])) flash_.DeleteTextDictionary(slots_[part]);
  }
  for (int32_t part = 0; part < kPlayers; ++part) {
    if (slots_[part] >= 0) flash_.Release(slots_[part]);
    slots_[part] = -1;
    load_[part] = kUnwanted;
  }
  if (package_ >= 0) pictures_.Release(package_);
  package_ = -1;
  load_[kPictures] = kUnwanted;
}

bool VodezaMessageWindow::IsLoaded() const {
  for (int32_t state : load_) {
    if (state >= kWanted && state <= kLoading) return false;
  }
  return true;
}

// ---------------------------------------------------------------- lines

void VodezaMessageWindow::SetMessageText(const char16_t* text, float speed) {
  typing_.Clear();
  typing_.SetLine(text, speed);
  // The date's lines open the window as the adventure's do.
  if (typing_.GetState() == kClosed) _Play(kConversation, "fl_in");
  typing_.Type(speed);
  typing_.Post();
}

bool VodezaMessageWindow::PostText(const char16_t* text) {
  const int32_t part = window_style_ == 0 ? kConversation : kEvent;
  if (load_[part] != kLoaded && load_[part] != kActive) return false;
  if (text != nullptr) host_.SetColorTagColumn(part == kConversation ? 1 : 0);
  flash_.SetDictionaryText(slots_[part], part == kConversation ? kVodezaKey : kWhiteKey, text);
  return true;
}

void VodezaMessageWindow::ShowPageIcon(int32_t flag) {
  if (slots_[kPageIcon] >= 0) flash_.SetVisible(slots_[kPageIcon], flag != 0 ? 1 : 0);
  page_icon_enabled_ = flag != 0 ? 1 : 0;
  if (flag == 0) _Goto(kPageIcon, "fl_stop");
  auto_icon_shown_ = 0;
}

// ---------------------------------------------------------------- labels

void VodezaMessageWindow::_Goto(int32_t part, const char* label) {
  if (label == nullptr) return;
  if (load_[part] == kLoaded || load_[part] == kActive) {
    flash_.GotoLabelName(slots_[part], label, 1);
    pending_[part][0] = '\0';
  } else {
    std::snprintf(pending_[part], sizeof(pending_[part]), "%s", label);
  }
}

bool VodezaMessageWindow::_IsPlayEnd(int32_t part) const {
  return slots_[part] < 0 || load_[part] == kMissing || flash_.IsPlayEnd(slots_[part]);
}

void VodezaMessageWindow::_SwitchStyle() {
  const int32_t style = story_->GetWindowStyle() == 1 ? 1 : 0;
  if (style == window_style_) return;
  const int32_t old = window_style_;
  if (slots_[old] >= 0) {
    if (flash_.IsLoaded(slots_[old])) flash_.DeleteTextDictionary(slots_[old]);
    flash_.Release(slots_[old]);
  }
  slots_[old] = -1;
  load_[old] = kUnwanted;
  pending_[old][0] = '\0';
  active_[old] = -1;
  window_style_ = style;
  night_ = -1;
  load_[style] = kWanted;
}

int32_t VodezaMessageWindow::PlayLabel(int32_t part, const char* name) {
  _SwitchStyle();
  if (load_[window_style_] == kMissing) {
    if (!failed_) {
      char text[128];
      std::snprintf(text, sizeof(text), "the date's message window \"%s\" cannot load", kPaths[window_style_]);
      story_->FailStory(text);
      failed_ = true;
    }
    return 1;
  }
  if (load_[window_style_] < kLoaded) return 0;
  if (window_style_ == 1 && part == kConversation) part = kEvent;
  if (part < 0 || part >= kPlayers) return 1;
  if (load_[part] != kLoaded && load_[part] != kActive) return 1;
  _Play(part, name);
  return 1;
}

void VodezaMessageWindow::_Play(int32_t part, const char* name) {
  if (window_style_ == 1 && part == kConversation) part = kEvent;
  const bool in = IsLabel(name, "fl_in");
  const bool out = IsLabel(name, "fl_out");
  const bool auto_mode = typing_.IsAutoMode();
  const bool nobody = speaker_ == kNobody || speaker_ == -1;
  const bool hero = !nobody && speaker_ == story_->GetHeroId();
  if (part == kConversation) {
    if (in || out) {
      const char* label = in ? (nobody ? "fl_in" : hero ? "fl_hero_in" : "fl_nomal_in")
                             : (hero ? "fl_hero_out" : "fl_out");
      _Goto(kConversation, label);
      // Anyone but the protagonist: the plate takes the label asked of the
      // window (its own "fl_in" and "fl_out"; it has no speaker variants).
      _Goto(kPlate, hero ? (in ? "fl_hero_in_1" : "fl_hero_out_1") : name);
    } else {
      _Goto(kConversation, name);
      _Goto(kPlate, name);
    }
    previous_speaker_ = speaker_;
    previous_plate_ = plate_;
    if (auto_mode && in) {
      _Goto(kPageIcon, "fl_auto_in");
      auto_icon_shown_ = 1;
    } else if (auto_mode && out && auto_icon_shown_ != 0) {
      _Goto(kPageIcon, "fl_auto_out");
      auto_icon_shown_ = 0;
    }
  } else if (part == kEvent) {
    if (in) {
      _Goto(kPlate, "fl_event_in");
      auto_icon_shown_ = 1;
    } else if (out && auto_icon_shown_ != 0) {
      _Goto(kPlate, "fl_event_out");
      auto_icon_shown_ = 0;
    }
    _Goto(kEvent, name);
    if (auto_mode) {
      if (name == nullptr) return;
      if (in) _Goto(kPageIcon, "fl_auto_in");
      if (out) _Goto(kPageIcon, "fl_auto_out");
    }
  } else {
    _Goto(part, name);
  }
  if (in) {
    typing_.ResetTypedUnits();
    typing_.SetState(kTyping);
    for (int32_t p = 0; p < kPlayers; ++p) {
      if (load_[p] == kLoaded) load_[p] = kActive;
    }
    window_shown_ = 1;
  } else if (out) {
    typing_.SetState(kClosing);
    story_->SetMessageWaiting(1);
    window_shown_ = 0;
  }
}

// ---------------------------------------------------------------- frame

void VodezaMessageWindow::_SetUp(int32_t part) {
  const int32_t slot = slots_[part];
  flash_.SetPriority(slot, kPriorities[part]);
  if (kSpriteLabels[part] > 0) flash_.ReserveSpriteLabels(slot, kSpriteLabels[part]);
  if (part == kConversation || part == kEvent) {
    flash_.CreateTextDictionary(slot, 1);
    flash_.SetDictionaryText(slot, part == kConversation ? kVodezaKey : kWhiteKey, nullptr);
    if (part == window_style_) typing_.Repost();
  }
  if (part == kConversation) flash_.SetClipMaskMode(slot, 1);
  if (part == kEvent || part == kPlate) flash_.SetPlaySpeed(slot, kPlaySpeed);
  flash_.SetActive(slot, 0);
  active_[part] = 0;
  // A window that loads while the story already shows it comes in shown.
  load_[part] = window_shown_ != 0 ? kActive : kLoaded;
  if (part == kPlate) {
    if (buffers_[current_].state == 4) _ShowPicture(0, buffers_[current_]);
    if (swap_pending_) _ShowPicture(1, buffers_[current_ ^ 1]);
  }
  if (pending_[part][0] != '\0') {
    char label[sizeof(pending_[part])];
    std::memcpy(label, pending_[part], sizeof(label));
    _Goto(part, label);
  }
}

void VodezaMessageWindow::_LoadResources() {
  char path[128];
  const char* word = host_.GetLanguageWord();
  if (load_[kPictures] == kWanted) {
    std::snprintf(path, sizeof(path), kPaths[kPictures], word);
    package_ = pictures_.Request(path);
    load_[kPictures] = kRequested;
    if (package_ < 0) KtLog(KtLogLevel::kError, "date message window: no name pictures \"%s\"", path);
  }
  if (load_[kPictures] == kRequested) {
    const int32_t state = pictures_.GetState(package_);
    if (state == AdvPictures::kLoaded) load_[kPictures] = kPackageLoaded;
    if (state == AdvPictures::kMissing) load_[kPictures] = kMissing;
  }
  for (int32_t part = 0; part < kPlayers; ++part) {
    if (load_[part] == kWanted) load_[part] = kToLoad;
    if (load_[part] == kToLoad) {
      std::snprintf(path, sizeof(path), kPaths[part], word);
      slots_[part] = flash_.Load(path, kLoadGroup, -1);
      load_[part] = kLoading;
    }
    if (load_[part] != kLoading) continue;
    if (slots_[part] < 0 || flash_.IsFailed(slots_[part])) {
      // Logged here; a window the story asks for ends the story (PlayLabel).
      std::snprintf(path, sizeof(path), kPaths[part], word);
      KtLog(KtLogLevel::kError, "date message window: \"%s\" cannot load", path);
      if (slots_[part] >= 0) flash_.Release(slots_[part]);
      slots_[part] = -1;
      load_[part] = kMissing;
    } else if (flash_.IsLoaded(slots_[part])) {
      _SetUp(part);
    }
  }
}

void VodezaMessageWindow::Update(const AdvInput& input, bool auto_mode) {
  started_ = true;
  typing_.SetAutoMode(auto_mode);
  _StepPlate();
  _LoadResources();
  typing_.Step(input, _IsPlayEnd(kPageIcon));
  if (typing_.GetState() == kClosing &&
      (story_->IsSkipping() || _IsPlayEnd(window_style_ == 0 ? kConversation : kEvent))) {
    _Close();
  }
  typing_.Post();
  _UpdateActivity();
  if (load_[kEvent] == kLoaded || load_[kEvent] == kActive) {
    const int32_t visible = _HoldsName() ? 1 : 0;
    if (visible != name_base_) flash_.SetChildVisible(slots_[kEvent], "p_name_base", visible);
    name_base_ = visible;
  }
  _FinishSwap();
  _UpdateNightTextures();
}

void VodezaMessageWindow::_UpdateActivity() {
  const int32_t active = story_->IsWindowHidden() ? 0 : 1;
  for (int32_t part = 0; part < kPlayers; ++part) {
    if (load_[part] != kActive || active_[part] == active) continue;
    flash_.SetActive(slots_[part], active);
    active_[part] = active;
  }
}

void VodezaMessageWindow::_Close() {
  typing_.EndLine();
  if (slots_[kPlate] >= 0) flash_.RebindTextures(slots_[kPlate]);
  for (Buffer& b : buffers_) _FreeBuffer(b);
  speaker_ = previous_speaker_ = plate_ = previous_plate_ = -1;
  current_ = 0;
  swap_pending_ = false;
  typing_.SetState(kClosed);
  for (int32_t part = 0; part < kPlayers; ++part) {
    if (load_[part] != kActive) continue;
    load_[part] = kLoaded;
    flash_.SetActive(slots_[part], 0);
    active_[part] = 0;
  }
}

void VodezaMessageWindow::_UpdateNightTextures() {
  if (window_style_ != 0) return;
  const bool window = load_[kConversation] == kLoaded || load_[kConversation] == kActive;
  const bool icon = load_[kPageIcon] == kLoaded || load_[kPageIcon] == kActive;
  if (!window || !icon) return;
  night_ = host_.GetNightFlag() != 0 ? 1 : 0;
  // Every frame: the window's own labels put their day pictures back.
  for (const NightPicture& p : kWindowPictures)
    flash_.SetChildTextureByName(slots_[kConversation], p.part, night_ != 0 ? p.night : p.day);
  for (const NightEntry& e : kIconEntries)
    flash_.SetChildTextureItem(slots_[kPageIcon], e.part, slots_[kPageIcon], night_ != 0 ? e.night : e.day);
}

// ---------------------------------------------------------------- name plate

bool VodezaMessageWindow::_HoldsName() const { return IsName(buffers_[0].id) || IsName(buffers_[1].id); }

void VodezaMessageWindow::_FreeBuffer(Buffer& buffer) {
  if (buffer.picture >= 0) pictures_.Release(buffer.picture);
  buffer = Buffer{};
}

void VodezaMessageWindow::_ShowPicture(int32_t index, const Buffer& buffer) {
  if (buffer.picture >= 0 && slots_[kPlate] >= 0) pictures_.ShowAsTexture(buffer.picture, slots_[kPlate], index);
}

// False while nothing loads or was applied this frame.
bool VodezaMessageWindow::_StepPlate() {
  bool busy = false;
  for (int32_t i = 0; i < 2; ++i) {
    Buffer& b = buffers_[i];
    if (b.id == -1) continue;
    if (b.state == 1) {
      busy = true;
      story_->SetMessageProgress(1);
      if (load_[kPictures] != kPackageLoaded && load_[kPictures] != kMissing) continue;
      if (b.picture >= 0) pictures_.Release(b.picture);
      char entry[32];
      std::snprintf(entry, sizeof(entry), "chara_name_%03d.ktc", b.id);
      b.picture = load_[kPictures] == kPackageLoaded ? pictures_.RequestEntry(package_, entry) : -1;
      if (b.picture < 0) {
        // The plate shows no name, and the line goes on.
        KtLog(KtLogLevel::kError, "date message window: no name picture \"%s\"", entry);
        b.state = 3;
      } else {
        b.state = 2;
      }
    } else if (b.state == 2) {
      busy = true;
      story_->SetMessageProgress(1);
      if (pictures_.GetState(b.picture) != AdvPictures::kLoading) b.state = 3;
    } else if (b.state == 3 && i == current_) {
      busy = true;
      _Apply();
      b.state = 4;
    }
  }
  return busy;
}

int32_t VodezaMessageWindow::SetSpeaker(int32_t plate, int32_t speaker) {
  if (_StepPlate() || swap_pending_) return 1;
  speaker_ = plate == kNeverHero ? 1 : speaker;
  if (plate == -1) plate = kNobody;
  plate_ = plate;
  if (buffers_[current_].id == plate) return 0;
  current_ ^= 1;
  Buffer& front = buffers_[current_];
  if (front.id == plate) {
    front.state = 3;
  } else {
    _FreeBuffer(front);
    front.id = plate;
    front.state = 1;
  }
  story_->SetMessageProgress(1);
  return 0;
}

void VodezaMessageWindow::_Apply() {
  Buffer& front = buffers_[current_];
  Buffer& other = buffers_[current_ ^ 1];
  _ShowPicture(0, front);
  const int32_t hero_id = story_->GetHeroId();
  const bool hero = speaker_ == hero_id;
  const bool conversation = window_style_ == 0;
  const int32_t window = conversation ? kConversation : kEvent;
  if (story_->IsRestoringScene() && conversation && buffers_[1].id != kNobody) {
    const bool restored_hero = buffers_[1].id == hero_id;
    _Goto(kConversation, restored_hero ? "fl_hero_in" : "fl_nomal_in");
    _Goto(kPlate, restored_hero ? "fl_hero_wait" : "fl_in");
    previous_plate_ = buffers_[1].id;
  }
  if (other.id == -1 || window_shown_ == 0) return;
  _ShowPicture(1, other);
  if (story_->IsSkipping()) {
    if (conversation) {
      if (hero) {
        _Goto(kConversation, plate_ == kNobody ? "fl_hero_base_out" : "fl_hero_wait");
        _Goto(kPlate, "fl_hero_wait");
      } else {
        _Goto(kConversation, plate_ == kNobody ? "fl_wait" : "fl_nomal_wait");
        _Goto(kPlate, plate_ == kNobody ? "fl_stop" : "fl_wait");
      }
      if (slots_[kPlate] >= 0) flash_.RebindTextures(slots_[kPlate]);
      _ShowPicture(0, front);
    } else {
      _Goto(kEvent, "fl_wait");
    }
    previous_speaker_ = speaker_;
    previous_plate_ = plate_;
    _FreeBuffer(other);
    swap_pending_ = false;
    return;
  }
  if (conversation) {
    const AdvNamePlate::Labels labels =
        AdvNamePlate::ChangeLabels(hero, plate_, previous_plate_, previous_speaker_ == hero_id);
    _Goto(window, labels.window);
    _Goto(kPlate, labels.plate);
  } else {
    _Goto(kEvent, "fl_change");
  }
  previous_speaker_ = speaker_;
  previous_plate_ = plate_;
  swap_pending_ = true;
}

void VodezaMessageWindow::_FinishSwap() {
  if (!swap_pending_ || !_IsPlayEnd(kPlate)) return;
  // Texture 0 is set again rather than the textures rebound first: a rebind
  // reaches the player apart from the texture posts and may land after them.
  _ShowPicture(0, buffers_[current_]);
  _FreeBuffer(buffers_[current_ ^ 1]);
  swap_pending_ = false;
}
