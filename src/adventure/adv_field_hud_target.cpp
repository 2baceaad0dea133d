// The HUD's pointer: what it aims at (search cursor, name, target mark), a
// decided target's marks, the object actions, the time-of-day looks; and the
// camera-turn arrows with their limit marks.
#include <cmath>
#include <cstdio>

#include "adventure/adv_field_hud.h"
#include "kernel/string_hash.h"
#include "kernel/text_encoding.h"

namespace {

constexpr int32_t kSlotName = 0, kSlotSearch = 1, kSlotMark = 2, kSlotHatena = 3, kSlotLine = 4;
constexpr int32_t kSlotActionFirst = 5, kSlotActionSecond = 6, kSlotArrows = 7, kSlotLimits = 8;
constexpr int32_t kSlotMedalTotal = 10;
constexpr const char* kNameKey = "adv_search_name";
constexpr int32_t kCharacterNameLine = 999;
constexpr const char* kTimeWords[3] = {"day", "night", "close"};

void CopyName(char16_t (&out)[64], const char16_t* text) {
  int32_t n = 0;
  if (text != nullptr) {
    for (; n < 63 && text[n] != 0; ++n) out[n] = text[n];
  }
  out[n] = 0;
}

}  // namespace

void AdvFieldHud::_ReportName() {
  char utf8[160];
  char event[200];
  Utf16ToUtf8(utf8, sizeof(utf8), name_, -1);
  std::snprintf(event, sizeof(event), "exploration HUD: target named \"%s\"", utf8);
  world_->Report(event);
}

void AdvFieldHud::SetActionSpeed(float speed) {
  if (flash_slots_[kSlotActionFirst] >= 0) flash_->SetPlaySpeed(flash_slots_[kSlotActionFirst], speed);
}

void AdvFieldHud::SetTargetInfo(int32_t mode, float x, float y, int32_t focus, int32_t kind, int32_t id) {
  const int32_t old_mode = target_mode_;
  if (mode != kIdle) {
    bool changed = false;
    if (kind == 1) {
      changed = id != pointed_chara_;
      pointed_chara_ = id;
    } else if (kind == 2) {
      changed = id != pointed_object_;
      pointed_object_ = id;
    }
    if (kind != pointed_kind_ || changed) {
      pointed_kind_ = kind;
      if (focus != 0) {
        const char16_t* text = nullptr;
        if (kind == 1 || (kind == 2 && id == kCharacterNameLine)) text = world_->GetCharacterName(id);
        if (kind == 2 && id != kCharacterNameLine) text = world_->GetObjectName(id);
        if (text != nullptr || (kind != 1 && kind != 2)) {
          CopyName(name_, text);
          if (flash_slots_[kSlotName] >= 0)
            flash_->SetDictionaryText(flash_slots_[kSlotName], KtStringHash(kNameKey), name_);
          _ReportName();
        }
      }
      for (int32_t i = 0; i < kSlotCount; ++i) {
        if (i == kSlotMedalTotal || states_[i] != kReady || flash_slots_[i] < 0) continue;
        states_[i] = kTarget;
        flash_->SetActive(flash_slots_[i], 1);
      }
    }
  }
  if (mode == old_mode) {
    if (focus != focus_) {
      if (mode == kSearching) _Play(kSlotSearch, focus != 0 ? "fl_focus_in" : "fl_focus_out");
      if (mode == kSearching || mode == kPointing) _Play(kSlotMark, focus != 0 ? "fl_focus" : "fl_focus_off");
      if (focus != 0) {
        _Play(kSlotName, "fl_in");
        name_shown_ = 1;
      } else if (name_shown_ != 0) {
        _Play(kSlotName, "fl_out");
        name_shown_ = 0;
      }
    }
  } else if (mode != kHidden || old_mode != kIdle) {
    switch (mode) {
      case kSearching:
        _Play(kSlotSearch, focus != 0 ? "fl_focus_in" : "fl_in");
        _Play(kSlotMark, "fl_in");
        if (focus == 0) pointed_once_ = 1;
        if (hud_shown_ == 0) {
          hud_shown_ = 1;
          _MapIn();
        }
        [[fallthrough]];
      case kPointing:
        if (focus == 0 && pointed_once_ != 1) {
          _Play(kSlotMark, "fl_in");
          pointed_once_ = 1;
        } else if (focus != 0 && pointed_once_ != 2) {
          _Play(kSlotMark, "fl_focus");
          _Play(kSlotName, "fl_in");
          name_shown_ = 1;
          pointed_once_ = 2;
        }
        break;
      case kDecided:
        if (old_mode == kSearching) _Play(kSlotSearch, "fl_ok");
        _Play(kSlotHatena, "fl_in");
        _Play(kSlotLine, "fl_in");
        if (name_shown_ != 0) _Play(kSlotName, "fl_out");
        name_shown_ = 0;
        target_busy_ = 1;
        ok_played_ = 0;
        pointed_chara_ = pointed_object_ = -1;
        pointed_kind_ = 0;
        break;
      case kActionFirst: {
        _Play(kSlotActionFirst, "fl_in");
        // atan2 keeps the angle defined with the pointer on the screen's foot.
        action_angle_ = static_cast<float>(std::atan2(x - 1280.0f, 1080.0f - y) * 180.0 / 3.14159265358979);
        if (flash_slots_[kSlotActionFirst] >= 0) flash_->SetRotation(flash_slots_[kSlotActionFirst], action_angle_);
        target_busy_ = 1;
        action_running_ = 1;
        action_hit_seen_ = 0;
        break;
      }
      case kActionSecond:
        _Play(kSlotActionSecond, "fl_in");
        target_busy_ = 1;
        break;
      case kHidden:
        if (old_mode == kSearching) _Play(kSlotSearch, "fl_out");
        _Play(kSlotMark, "fl_out");
        if (name_shown_ != 0) _Play(kSlotName, "fl_out");
        name_shown_ = 0;
        name_[0] = 0;
        if (flash_slots_[kSlotName] >= 0)
          flash_->SetDictionaryText(flash_slots_[kSlotName], KtStringHash(kNameKey), name_);
        pointed_chara_ = pointed_object_ = -1;
        pointed_kind_ = 0;
        pointed_once_ = 0;
        if (hud_shown_ != 0) {
          _MapOut();
          hud_shown_ = 0;
        }
        break;
      default:
        break;
    }
    target_mode_ = mode;
  }
  focus_ = focus;
  _PlacePointer(x, y, focus);
}

void AdvFieldHud::_PlacePointer(float x, float y, int32_t focus) {
  if (x == pointer_x_ && y == pointer_y_ && world_->GetLookLength() == 0.0f) {
    world_->SetCutInCenter(x, y);
    pointer_moving_ = 0;
    return;
  }
  if (pointer_moving_ == 0 && focus == 0 && world_->GetCursorLock() == 0) _Play(kSlotMark, "fl_move");
  pointer_x_ = x;
  pointer_y_ = y;
  pointer_moving_ = 1;
  world_->SetCutInCenter(x, y);
  for (int32_t i = kSlotMark; i <= kSlotActionSecond; ++i) {
    if (flash_slots_[i] < 0) continue;
    if (i == kSlotLine) {
      flash_->SetPosition(flash_slots_[i], x - 960.0f, y - 540.0f);
    } else {
      flash_->SetPosition(flash_slots_[i], x, y);
    }
  }
}

void AdvFieldHud::_CatchUpTarget(int32_t i) {
  const int32_t slot = flash_slots_[i];
  // The name went to a slot without its dictionary yet; the marks stand at
  // their loaded place until the pointer moves again.
  if (i == kSlotName && name_[0] != 0) flash_->SetDictionaryText(slot, KtStringHash(kNameKey), name_);
  if (i < kSlotMark || i > kSlotActionSecond || target_mode_ == kIdle) return;
  if (i == kSlotLine) {
    flash_->SetPosition(slot, pointer_x_ - 960.0f, pointer_y_ - 540.0f);
  } else {
    flash_->SetPosition(slot, pointer_x_, pointer_y_);
  }
}

void AdvFieldHud::_UpdateTarget() {
  if (states_[kSlotActionSecond] != kTarget) return;
  const auto ended = [this](int32_t i) { return flash_->IsPlayEnd(flash_slots_[i]); };
  switch (target_mode_) {
    case kDecided:
      if (!ended(kSlotHatena)) {
        target_busy_ = 1;
      } else if (ok_played_ == 0) {
        _Play(kSlotMark, "fl_ok");
        ok_played_ = 1;
        target_busy_ = 0;
      } else if (ended(kSlotMark)) {
        target_mode_ = kIdle;
        target_busy_ = 0;
      } else {
        target_busy_ = 1;
      }
      break;
    case kActionFirst:
      target_busy_ = 1;
      break;
    case kActionSecond:
      if (ended(kSlotActionSecond)) {
        action_hit_ = 0;
        action_running_ = 0;
        target_mode_ = kIdle;
        target_busy_ = 0;
      } else {
        target_busy_ = 1;
      }
      break;
    default:
      target_busy_ = 0;
      break;
  }
  if (action_running_ != 0 && target_mode_ == kActionFirst && ended(kSlotActionFirst)) {
    if (action_hit_seen_ == 0) {
      action_hit_ = 1;
      action_hit_seen_ = 1;
    } else {
      // Nobody went on to the second kind: the action ends here.
      action_running_ = 0;
      target_mode_ = kIdle;
      target_busy_ = 0;
    }
  }
  // The pointed kind's mark, and the time-of-day look of the name and the mark.
  const int32_t mark = flash_slots_[kSlotMark];
  flash_->SetChildVisible(mark, "p_tex_mark_talk", pointed_kind_ == 1 ? 1 : 0);
  flash_->SetChildVisible(mark, "p_tex_mark_sarch", pointed_kind_ == 2 ? 1 : 0);
  flash_->SetChildVisible(mark, "p_tex_mark_item", 0);
  const int32_t t = world_->GetTimeOfDay() >= 0 && world_->GetTimeOfDay() <= 2 ? world_->GetTimeOfDay() : 0;
  char texture[40];
  const char* name_parts[3] = {"i_beta_000", "i_line_000", "i_line_001"};
  const char* name_stems[3] = {"beta", "line", "line"};
  for (int32_t k = 0; k < 3; ++k) {
    std::snprintf(texture, sizeof(texture), t == 0 ? "%s_000.png" : "%s_%s.png", name_stems[k], kTimeWords[t]);
    flash_->SetChildTextureByName(flash_slots_[kSlotName], name_parts[k], texture);
  }
  const char* mark_parts[8] = {"p_tex_mark_sarch", "p_tex_mark_talk", "p_tex_mark_item", "i_off_not_move",
                               "i_off_move",       "i_off_moveon",    "i_ef_on",         "i_on_meimetu"};
  const char* mark_suffixes[8] = {"_sarch", "_talk", "_item", "", "_move", "", "_act", "_on"};
  for (int32_t k = 0; k < 8; ++k) {
    std::snprintf(texture, sizeof(texture), "material_%s%s.png", kTimeWords[t], mark_suffixes[k]);
    flash_->SetChildTextureByName(mark, mark_parts[k], texture);
  }
}

void AdvFieldHud::_UpdateTheme() {
  const int32_t t = world_->GetTimeOfDay();
  if (t < 0 || t > 2 || t == theme_ || !_Ready(kSlotSearch) || !_Ready(kSlotArrows)) return;
  const int32_t search = flash_slots_[kSlotSearch], arrows = flash_slots_[kSlotArrows];
  const int32_t frame_texture[3] = {2, 3, 1}, line_texture[3] = {5, 6, 4}, arrow_texture[3] = {1, 2, 0};
  flash_->SetTextureItem(search, 2, frame_texture[t]);
  flash_->SetTextureItem(search, 5, line_texture[t]);
  flash_->SetTextureItem(arrows, 0, arrow_texture[t]);
  theme_ = static_cast<int16_t>(t);
}

void AdvFieldHud::SetCameraArrows(int32_t shown, int32_t up, int32_t down, int32_t left, int32_t right) {
  if (shown != arrows_shown_) {
    _Play(kSlotArrows, shown != 0 ? "fl_in" : "fl_out");
    _Play(kSlotLimits, shown != 0 ? "fl_in" : "fl_out");
  }
  arrows_shown_ = shown;
  arrows_[0] = up;
  arrows_[1] = down;
  arrows_[2] = left;
  arrows_[3] = right;
}

void AdvFieldHud::_UpdateArrows() {
  const int32_t arrows = flash_slots_[kSlotArrows], limits = flash_slots_[kSlotLimits];
  const char* icons[4] = {"p_icon_up", "p_icon_down", "p_icon_l", "p_icon_r"};
  const char* blocks[4] = {"p_up", "p_down", "p_left", "p_right"};
  if (_Ready(kSlotArrows)) {
    for (int32_t k = 0; k < 4; ++k) flash_->SetChildVisible(arrows, icons[k], arrows_[k] == 1 ? 1 : 0);
  }
  if (!_Ready(kSlotLimits)) return;
  for (int32_t k = 0; k < 4; ++k) flash_->SetChildVisible(limits, blocks[k], arrows_[k] == 0 ? 1 : 0);
  const bool up_blocked = arrows_[0] == 0, down_blocked = arrows_[1] == 0;
  const bool left_blocked = arrows_[2] == 0, right_blocked = arrows_[3] == 0;
  const char* corners[4] = {"p_left_up", "p_left_down", "p_right_up", "p_right_down"};
  if (!left_blocked && !right_blocked) {
    for (const char* corner : corners) flash_->SetChildVisible(limits, corner, 0);
    return;
  }
  // A blocked side meeting a blocked end shows one corner mark in place of the two bars.
  const int32_t side = left_blocked ? 0 : 2;
  const char* side_bar = left_blocked ? "p_left" : "p_right";
  flash_->SetChildVisible(limits, corners[2 - side], 0);
  flash_->SetChildVisible(limits, corners[3 - side], 0);
  flash_->SetChildVisible(limits, corners[side], up_blocked ? 1 : 0);
  flash_->SetChildVisible(limits, corners[side + 1], down_blocked ? 1 : 0);
  if (up_blocked) {
    flash_->SetChildVisible(limits, side_bar, 0);
    flash_->SetChildVisible(limits, "p_up", 0);
  } else if (down_blocked) {
    flash_->SetChildVisible(limits, side_bar, 0);
    flash_->SetChildVisible(limits, "p_down", 0);
  }
}
