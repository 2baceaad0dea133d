// The debate HUD's operations: control, events, effects at a point, the
// cursor's charge, the rebuttal's gauge and pointer, the panic debate's
// lines and word-off marks, and the lie look.
#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <cstring>
#include <iterator>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_hud/debate_hud.h"

namespace {

bool Is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// The elements each debate kind loads (ranges, inclusive).
struct Range {
  int32_t first, last;
};
constexpr Range kNonstop[] = {{5, 20}, {39, 56}, {59, 60}};
constexpr Range kPanic[] = {{5, 17}, {21, 22}, {39, 60}};
constexpr Range kRebuttal[] = {{0, 0}, {8, 9}, {12, 12}, {14, 14}, {17, 17}, {23, 23}, {26, 32}, {49, 56}, {61, 76}};
constexpr Range kScrum[] = {{8, 8}, {14, 14}};
constexpr Range kQuestion[] = {{5, 6}};

}  // namespace

int32_t DebateHud::Control(int32_t mode) {
  if (mode == 0) {
    weapon_ = story_->IsSkillEquipped("MACHINE_GUN") ? 1
              : story_->IsSkillEquipped("SHOTGUN")   ? 2
              : story_->IsSkillEquipped("GRENADE")   ? 3
                                                     : 0;
    const Range* ranges = nullptr;
    size_t count = 0;
    switch (story_->DebateKind()) {
      case 0:
      case 3: ranges = kNonstop; count = std::size(kNonstop); break;
      case 1: ranges = kPanic; count = std::size(kPanic); break;
      case 2: ranges = kRebuttal; count = std::size(kRebuttal); break;
      case 4: ranges = kScrum; count = std::size(kScrum); break;
      case 5: ranges = kQuestion; count = std::size(kQuestion); break;
      default: break;
    }
    for (size_t r = 0; r < count; ++r)
      for (int32_t e = ranges[r].first; e <= ranges[r].last; ++e) elements_[e].state = 1;
    if (story_->DebateKind() == 2) {
      const bool large = _Doutanuki();
      for (int32_t e : {large ? kSlashLarge : kSlash, large ? kPointerIconLarge : kPointerIcon, large ? kGuideLarge : kGuide})
        elements_[e].state = 1;
    }
    lie_gauge_ = -1.0f;
  } else if (mode == 1) {
    ReleaseAll();
    for (TrialHudElement& e : elements_) e.state = 0;
    lie_gauge_ = -1.0f;
  } else if (mode == 6) {
    if (_Ready(kConcentrate)) _PlayLabel(kConcentrate, 1);
    if (lie_frame_hidden_ == 0 && _Ready(kLieBack)) _PlayLabel(kLieBack, 50);
    if (elements_[kConcentrate].slot >= 0) flash_->SetLayer(elements_[kConcentrate].slot, 31);
    concentration_ = 1;
  } else if (mode == 7) {
    _PlayLabel(kConcentrate, 3);
    concentration_ = 0;
    if (lie_frame_hidden_ == 0) _PlayLabel(kLieBack, 1);
  }
  return 1;
}

void DebateHud::PlayEvent(int32_t code) {
  switch (code) {
    case 27:
      _PlayLabel(kFastForward, 1);
      break;
    case 28:
      _PlayLabel(kFastForward, 3);
      break;
    case 29:
    case 30: {
      const int32_t e = _Doutanuki() ? kSlashLarge : kSlash;
      _PlayLabel(e, code == 29 ? 39 : 40);
      const int32_t slot = elements_[e].slot;
      if (slot < 0) break;
      flash_->SetPosition(slot, 960.0f, 540.0f);
      flash_->SetRotation(slot, pointer_angle_);
      flash_->SetActive(slot, 1);
      flash_->SetScale(slot, 1.0f, 0.47f + std::fabs(std::sin(pointer_angle_)) / 1.9f);
      break;
    }
    case 31:
      _PlayLabel(kFrame, 1);
      break;
    case 32:
      elements_[kCutIn].state = elements_[kPush].state = 1;
      break;
    case 33:
    case 34:
      _PlayLabel(kPush, code == 33 ? 1 : 41);
      if (elements_[kPush].state >= kIdle) elements_[kPush].state = kPushShown;
      break;
    case 35:
      _PlayLabel(kPush, 3);
      if (elements_[kPush].state >= kIdle) elements_[kPush].state = kOnceRelease;
      break;
    case 36:
    case 37:
    case 38:
    case 39:
      elements_[35 + code - 36].state = 1;
      break;
    default:
      break;
  }
}

void DebateHud::_Trigger(int32_t e, const float position[2]) {
  if (!_Ready(e)) return;
  _Place(e, position[0], position[1]);
  elements_[e].state = kRequested;
}

void DebateHud::_Colour(int32_t e, int32_t index) {
  if (elements_[e].slot < 0) return;
  float rgba[4];
  story_->TextColorStyle(index == -1 ? 31 : index, rgba);
  flash_->SetColor(elements_[e].slot, rgba[0], rgba[1], rgba[2], rgba[3]);
}

void DebateHud::PlayEffectAt(int32_t type, const float position[2], int32_t index) {
  if (position == nullptr) return;
  switch (type) {
    case 2:
    case 3:
    case 4:
      if (type == 2) {
        if (cursor_mode_ == 3) {
          SetLieGauge(0.0f);
          _PlayLabel(kCursor, 3);
        } else if (cursor_mode_ == 4) {
          _PlayLabel(kCursor, 7);
        }
        grenade_ = -1.0f;
      } else if (grenade_ == -1.0f) {
        if (type == 3) _PlayLabel(kCursor, cursor_mode_ == 4 ? 5 : cursor_mode_ != 3 ? 1 : -1);
        if (type == 4) _PlayLabel(kCursor, cursor_mode_ == 3 ? 4 : cursor_mode_ != 4 ? 6 : -1);
      }
      cursor_mode_ = type;
      cursor_at_[0] = position[0];
      cursor_at_[1] = position[1];
      _Place(kCursor, position[0], position[1]);
      break;
    case 5:
      _Trigger(kHit, position);
      break;
    case 8:
    case 9:
    case 10: {
      // Weak-spot markers: element 9 and its two copies.
      if (index < 0 || index > 2) break;
      const int32_t e = index == 0 ? kVPoint : 44 + index;
      if (type == 9) {
        _Place(e, position[0], position[1]);
        break;
      }
      if (index == 0) _PlayName(e, type == 8 ? "fl_in" : "fl_out");
      else _PlayLabel(e, type == 8 ? 1 : 3);
      _Place(e, position[0], position[1]);
      if (_Ready(e)) elements_[e].state = type == 8 ? kIdle : kOnce;
      break;
    }
    case 11:
      if (!_Ready(kMiss)) break;
      _Colour(kMiss, index);
      _Trigger(kMiss, position);
      break;
    case 12: {
      static constexpr int32_t kMisses[3] = {kNoiseMiss, 42, 43};
      const int32_t e = kMisses[noise_misses_];
      noise_misses_ = (noise_misses_ + 1) % 3;
      _Colour(e, index);
      _Trigger(e, position);
      break;
    }
    case 13: {
      static constexpr int32_t kHits[4] = {kNoiseHit, 39, 40, 41};
      _Trigger(kHits[noise_hits_], position);
      noise_hits_ = (noise_hits_ + 1) % 4;
      break;
    }
    case 14: {
      if (index < 0 || index >= kShots) break;
      shot_pending_[index] = 14;
      shot_at_[0] = position[0];
      shot_at_[1] = position[1];
      const int32_t e = index == 0 ? kShot : 46 + index;
      if (elements_[e].slot >= 0) {
        _Place(e, position[0], position[1]);
        flash_->SetRotation(elements_[e].slot, ShotAngle(position[0], position[1]));
        elements_[e].state = kRequested;
      } else {
        shot_pending_[index] = 0;
      }
      break;
    }
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
      if (!_Ready(kRefute)) break;
      refute_label_ = 19 + type - 15;
      _Trigger(kRefute, position);
      break;
    case 23:
      _Trigger(rebuttal_hits_ == 0 ? kRebuttalHit : 60 + rebuttal_hits_, position);
      rebuttal_hits_ = (rebuttal_hits_ + 1) % 9;
      break;
    case 24:
      _Trigger(rebuttal_hits_ok_ == 0 ? kRebuttalHitOk : 68 + rebuttal_hits_ok_, position);
      rebuttal_hits_ok_ = (rebuttal_hits_ok_ + 1) % 9;
      break;
    case 25:
      _Trigger(kRebuttalHitNg, position);
      break;
    case 26:
      if (_Ready(kBreak)) elements_[kBreak].state = kRequested;
      break;
    default:
      break;
  }
}

int32_t DebateHud::ShowHitNumber(const float position[2], int32_t value) {
  if (position == nullptr || value < 0 || value > 99) return hit_numbers_;
  const int32_t e = hit_numbers_ == 0 ? kHitNumber : 48 + hit_numbers_;
  const int32_t slot = elements_[e].slot;
  if (slot >= 0) {
    flash_->SetTextureFrom(slot, 1, elements_[kHitNumber].slot, value / 10 + 1);
    flash_->SetTextureFrom(slot, 2, elements_[kHitNumber].slot, value % 10 + 1);
  }
  if (e == kHitNumber) _PlayName(e, "fl_in");
  else _PlayLabel(e, 1);
  _Place(e, position[0], position[1]);
  hit_numbers_ = (hit_numbers_ + 1) % 9;
  return hit_numbers_;
}

void DebateHud::SetGrenadeCharge(float x) {
  const int32_t slot = elements_[kCursor].slot;
  if (slot < 0) return;
  if (grenade_ > 0.0f && x == 0.0f) {
    flash_->SetPosition(slot, cursor_at_[0], cursor_at_[1]);
    grenade_ = -1.0f;
    cursor_mode_ = 2;
    flash_->GotoLabel(slot, KtStringHash(LabelName(0)), 1);
    return;
  }
  if (grenade_ <= 0.0f && x == 0.0f) return;
  if (grenade_ == -1.0f) _PlayLabel(kCursor, cursor_mode_ == 4 ? 17 : 16);
  grenade_ = x;
}

void DebateHud::PlayLineLabel(int32_t n) {
  if (n == -26) {
    _PlayLabel(kPositionLine, 3);
  } else if (n >= 0 && n <= 9) {
    if (_Ready(kPositionLine)) {
      flash_->GotoLabel(elements_[kPositionLine].slot, KtStringHash(LabelName(29 + n)), 1);
      flash_->SetActive(elements_[kPositionLine].slot, 1);
      flash_->SetVisible(elements_[kPositionLine].slot, 1);
    }
  } else {
    return;
  }
  line_side_ = n == 8 ? 2 : n == 4 ? 1 : 0;
}

void DebateHud::SetRebuttalGauge(float x) {
  if (gauge_ < 100.0f && x <= 0.0f) {
    if (elements_[kBomb].state == kIdle) {
      _PlayName(kBomb, "fl_in");
      elements_[kBomb].state = kRequested;
    }
  } else if (gauge_ > 0.0f && gauge_ < 5.0f && x >= 100.0f) {
    if (elements_[kBomb2].state == kIdle) {
      _PlayName(kBomb2, "fl_in");
      elements_[kBomb2].state = kRequested;
    }
  }
  gauge_ = std::clamp(100.0f - x, -10.0f, 110.0f);
  const float b = gauge_ * 1920.0f / 100.0f;
  const float p = std::clamp(b - 960.0f, -960.0f, 960.0f);
  story_->MoveSplitDivider(p);
  if (elements_[kPointerLine].state == kPointerShown)
    _Place(kPointerLine, story_->IsSkillEquipped("SWAP_LIMIT") ? 0.0f : -b / 2.0f, pointer_height_);
  if (elements_[kPositionLine].state == kPointerShown) _Place(kPositionLine, p, 0.0f);
}

void DebateHud::SetPointer(int32_t type, float angle) {
  pointer_angle_ = angle;
  const bool large = _Doutanuki();
  const int32_t icon = large ? kPointerIconLarge : kPointerIcon, guide = large ? kGuideLarge : kGuide;
  if (type == 20) {
    pointer_height_ = 1000.0f;
    for (int32_t e : {static_cast<int32_t>(kPointerLine), icon}) {
      _PlayLabel(e, 1);
      if (elements_[e].slot < 0) continue;
      if (e == kPointerLine) flash_->SetLayer(elements_[e].slot, story_->IsSkillEquipped("SWAP_LIMIT") ? -1 : 1);
      flash_->SetPlaySpeed(elements_[e].slot, 1.0f);
      elements_[e].state = kPointerShown;
      _Place(e, 0.0f, 1000.0f);
    }
    _PlayLabel(guide, 1);
    if (elements_[guide].slot >= 0) {
      _Place(guide, 960.0f, 540.0f);
      elements_[guide].state = kPointerShown;
    }
    SetRebuttalGauge(100.0f - gauge_);
  } else if (type == 22) {
    for (int32_t e : {static_cast<int32_t>(kPointerLine), icon, guide}) {
      _PlayLabel(e, 0);
      if (elements_[e].state >= kIdle) elements_[e].state = kOnce;
    }
  }
}

void DebateHud::SetWordOff(int32_t index, int32_t layer, const char* label) {
  if (index < 0 || index > 1 || label == nullptr) return;
  const int32_t e = index == 0 ? kWordOff : 58;
  word_layer_[index] = layer;
  if (Is(label, "fl_in") && word_shown_[index] == 0) {
    if (elements_[e].slot < 0) return;
    elements_[e].state = kWordShown;
    flash_->SetLayer(elements_[e].slot, layer);
    flash_->GotoLabelName(elements_[e].slot, "fl_in_01", 1);
    flash_->SetActive(elements_[e].slot, 1);
    word_shown_[index] = 1;
  } else if ((Is(label, "fl_out") || Is(label, "fl_out_break")) && word_shown_[index] != 0) {
    const int32_t state = elements_[e].state;
    _PlayLabel(e, Is(label, "fl_out") ? 42 : 43);
    elements_[e].state = state >= kIdle ? kOutBackWord : state;
    word_shown_[index] = 0;
  } else if (Is(label, "fl_reflect") && word_shown_[index] != 0) {
    _PlayLabel(e, 44);
    if (elements_[e].state >= kIdle) elements_[e].state = kWordShown;
  }
}

void DebateHud::SetPanicLine(int32_t index, const float position[2], float angle, const char* label) {
  if (index < 0 || index > 1 || position == nullptr || label == nullptr) return;
  const int32_t e = index == 0 ? kPanicLine : 57;
  panic_at_[index][0] = position[0];
  panic_at_[index][1] = position[1];
  panic_angle_[index] = angle;
  if ((Is(label, "fl_in") || Is(label, "fl_in_start")) && panic_shown_[index] == 0) {
    if (elements_[e].slot < 0) return;
    panic_shown_[index] = 1;
    if (e == kPanicLine || _Ready(e)) flash_->GotoLabelName(elements_[e].slot, label, 1);
    flash_->SetActive(elements_[e].slot, 1);
    elements_[e].state = kLineShown;
  } else if (Is(label, "fl_out")) {
    if (_Ready(e)) {
      flash_->GotoLabelName(elements_[e].slot, "fl_out", 1);
      elements_[e].state = kOutBack;
    }
    panic_shown_[index] = 0;
  }
}

void DebateHud::SetWeapon(int32_t weapon, float speed) {
  weapon_ = weapon;
  shot_speed_ = speed;
  for (int32_t e : {static_cast<int32_t>(kShot), 47, 48}) {
    _ShotImage(e);
    if (elements_[e].slot >= 0) flash_->SetPlaySpeed(elements_[e].slot, speed);
  }
}

void DebateHud::HideLieFrame() {
  if (lie_frame_hidden_ != 0) return;
  _PlayLabel(kLieFrame, 3);
  _PlayLabel(kLieBack, 3);
  lie_frame_hidden_ = 1;
}

void DebateHud::SetLieGauge(float x) {
  const int32_t slot = elements_[kLieGauge].slot;
  if (slot < 0) return;
  if (lie_gauge_ > 0.0f && x == 0.0f) {
    _PlayLabel(kLieGauge, 3);
    flash_->SetPosition(slot, cursor_at_[0], cursor_at_[1]);
    lie_gauge_ = -1.0f;
    return;
  }
  if (lie_gauge_ == -1.0f) flash_->GotoLabelName(slot, "fl_in", 1);
  lie_gauge_ = x;
}

void DebateHud::SetLieMode(int32_t on) {
  if (on == lie_) return;
  lie_ = on;
  lie_gauge_ = -1.0f;
  if (on != 0) {
    _PlayLabel(kLieGauge, 45);
    if (elements_[kLieGauge].state >= kIdle) elements_[kLieGauge].state = kOnce;
    if (lie_frame_hidden_ != 0) {
      _PlayLabel(kLieFrame, 1);
      _PlayLabel(kLieBack, concentration_ != 0 ? 50 : 1);
      lie_frame_hidden_ = 0;
    }
    _PlayName(kCursor, "fl_in_uso");
  } else {
    _PlayLabel(kLieGauge, 3);
    if (lie_frame_hidden_ == 0) {
      _PlayLabel(kLieFrame, 3);
      _PlayLabel(kLieBack, concentration_ != 0 ? 51 : 3);
      if (elements_[kLieBack].state >= kIdle) elements_[kLieBack].state = kOnce;
    }
    lie_frame_hidden_ = 1;
    if (_Ready(kCursor)) {
      _PlayName(kCursor, "fl_in");
      flash_->SetVisible(elements_[kCursor].slot, 1);
    }
  }
}

void DebateHud::ResetLieMode() {
  lie_ = 0;
  lie_frame_hidden_ = 1;
}

void DebateHud::PlayLabelName(int32_t element, const char* label, int32_t play) {
  if (!_Ready(element) || label == nullptr) return;
  flash_->GotoLabelName(elements_[element].slot, label, play);
  flash_->SetActive(elements_[element].slot, 1);
}
