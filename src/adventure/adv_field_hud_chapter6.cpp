// Chapter 6's layer of the exploration HUD (slots 17-33): the time limit's
// icon travelling from night to day, the bond level, the gun with its charge
// gauge, six object markers, the damage effect and the gun's cut-in.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "adventure/adv_field_hud.h"
#include "kernel/log.h"

namespace {

constexpr int32_t kFirst = 17, kLast = 33;
constexpr int32_t kSlotIcon = 17, kSlotFrame = 18, kSlotPhase = 19, kSlotIconAnime = 20;
constexpr int32_t kSlotGunBase = 21, kSlotGauge = 22, kSlotGun = 23, kSlotBond = 24, kSlotMarker = 25;
constexpr int32_t kSlotCharge = 31, kSlotCutIn = 32, kSlotDamage = 33;
constexpr int64_t kFramesPerMinute = 3600;
constexpr int32_t kLastMarkerKind = 12;

}  // namespace

void AdvFieldHud::_ClearChapter6(AdvChapter6Values& values) {
  values.gun_state = 0;
  bond_shown_level_ = -1;
  gauge_ = 0.0f;
  gauge_full_ = 0;
  charge_shown_ = 0;
  phase_ = -1;
  for (int32_t i = 0; i < kMarkers; ++i) {
    marker_kind_[i] = -1;
    marker_x_[i] = marker_y_[i] = 0.0f;
  }
}

void AdvFieldHud::Chapter6Command(int32_t command) {
  AdvChapter6Values& values = world_->GetChapter6Values();
  const auto load_group = [this, &values] {
    for (int32_t i = kFirst; i <= kLast; ++i) {
      if (states_[i] == kNone) states_[i] = i > kSlotMarker && i <= kSlotMarker + 5 ? kCopy : kLoad;
    }
    values.group_loaded = 1;
  };
  switch (command) {
    case 0:
      if (states_[kSlotIcon] == kNone) load_group();
      break;
    case 1:
      load_group();
      minutes_seen_ = values.minutes;
      limit_minutes_ = values.limit_minutes;
      bond_shown_level_ = -1;
      gauge_ = 0.0f;
      charge_shown_ = 0;
      break;
    case 2:
      values.running = 1;
      limit_minutes_ = values.limit_minutes;
      values.time_step = 1;
      values.time_display = 0;
      values.bond_display = 0;
      _ClearChapter6(values);
      break;
    case 3:
      // Copies go before the player they were made from.
      for (int32_t i = kLast; i >= kFirst; --i) _ReleaseSlot(i);
      values.group_loaded = values.running = values.time_display = values.bond_display = 0;
      bond_shown_ = gun_shown_ = 0;
      _ClearChapter6(values);
      break;
    case 4:
    case 5:
      values.bond_display = command == 4 ? 1 : 0;
      break;
    case 6:
    case 7: {
      const char* label = command == 6 ? "fl_in" : "fl_out";
      for (int32_t i : {kSlotFrame, kSlotPhase, kSlotIcon, kSlotIconAnime}) _Play(i, label);
      if (flash_slots_[kSlotIcon] >= 0) flash_->SetPlaySpeed(flash_slots_[kSlotIcon], 1.0f);
      values.time_display = command == 6 ? 1 : 0;
      break;
    }
    case 8:
      if (values.gun_state == 2) {
        _Play(kSlotGun, "fl_on_off");
      } else {
        _Play(kSlotGunBase, "fl_in");
        if (flash_slots_[kSlotGauge] >= 0) flash_->SetPlaySpeed(flash_slots_[kSlotGauge], 1.0f);
        _Play(kSlotGauge, "fl_in");
        _Play(kSlotGun, "fl_in_off");
      }
      values.gun_state = 1;
      gun_shown_ = 1;
      break;
    case 9:
      _Play(kSlotGun, values.gun_state == 1 ? "fl_off_on" : "fl_in_on");
      values.gun_state = 2;
      gun_shown_ = 1;
      break;
    case 10:
      _Play(kSlotGun, values.gun_state == 1 ? "fl_out_off" : "fl_out_on");
      _Play(kSlotGunBase, "fl_out");
      if (flash_slots_[kSlotCharge] >= 0) flash_->GotoFrame(flash_slots_[kSlotCharge], 0, 1);
      if (flash_slots_[kSlotGauge] >= 0) flash_->SetPlaySpeed(flash_slots_[kSlotGauge], 1.0f);
      _Play(kSlotGauge, "fl_stop");
      values.gun_state = 3;
      gun_shown_ = 0;
      break;
    case 11:
      _Play(kSlotCutIn, "fl_in");
      break;
    case 12:
      minutes_seen_ = values.minutes;
      values.time_left = static_cast<int32_t>(std::clamp<int64_t>(values.minutes * kFramesPerMinute, 0, INT32_MAX));
      break;
    default:
      KtLog(KtLogLevel::kWarning, "AdvFieldHud: chapter-6 command %d is none of 0-12", command);
      break;
  }
}

void AdvFieldHud::_UpdateChapter6() {
  AdvChapter6Values& values = world_->GetChapter6Values();
  if (values.running == 0 || IsAllLoaded() == 0) return;
  _UpdateBond(values);
  _UpdateTimeLimit(values);
  _UpdateGun(values);
}

void AdvFieldHud::_UpdateBond(AdvChapter6Values& values) {
  if (!_Ready(kSlotBond)) return;
  char label[16];
  const int32_t level = values.bond_level;
  if (values.bond_display == 0) {
    if (bond_shown_ == 0) return;
    std::snprintf(label, sizeof(label), "fl_out_%1d", level);
    _Play(kSlotBond, label);
    bond_shown_level_ = -1;
    bond_shown_ = 0;
    return;
  }
  if (bond_shown_level_ == -1) {
    std::snprintf(label, sizeof(label), "fl_in_%1d", level);
    _Play(kSlotBond, label);
  } else if (bond_shown_level_ != level) {
    std::snprintf(label, sizeof(label), "fl_%1d_%1d", bond_shown_level_, level);
    _Play(kSlotBond, label);
  }
  bond_shown_ = 1;
  bond_shown_level_ = level;
}

void AdvFieldHud::_UpdateTimeLimit(AdvChapter6Values& values) {
  if (!_Ready(kSlotIcon) || !_Ready(kSlotPhase) || !_Ready(kSlotIconAnime) || values.time_display == 0) return;
  if (limit_minutes_ <= 0) {
    // The phase and the icon's place divide by the limit: without one there is nothing to show.
    if (zero_limit_logged_ == 0)
      KtLog(KtLogLevel::kWarning, "AdvFieldHud: time limit of %d minutes, not shown", limit_minutes_);
    zero_limit_logged_ = 1;
    return;
  }
  const int64_t total = limit_minutes_ * kFramesPerMinute;
  const bool free_move = world_->IsFreeMove() != 0;
  if (values.minutes < minutes_seen_ && free_move) {
    values.time_left += static_cast<int32_t>((values.minutes - minutes_seen_) * kFramesPerMinute);
    minutes_seen_ = values.minutes;
  }
  if (values.time_left < 1) return;
  if (free_move) values.time_left = std::max(values.time_left - values.time_step, 0);
  // 64-bit: time left times 900 passes 32 bits for limits of ten hours and more.
  const int64_t left = std::clamp<int64_t>(values.time_left, 0, total);
  const int32_t phase = static_cast<int32_t>(((total - left) * 11) / total);
  if (phase != phase_) {
    const char* stem = phase <= 2 ? "night" : phase <= 5 ? "yoake" : phase <= 7 ? "yoa_day" : "day";
    char now[40], arrow[40];
    std::snprintf(now, sizeof(now), "now_%s_%2s.png", stem, world_->GetLanguageSuffix());
    std::snprintf(arrow, sizeof(arrow), "yazirusi_%s.png", stem);
    flash_->SetChildTextureByName(flash_slots_[kSlotPhase], "p_now", now);
    flash_->SetChildTextureByName(flash_slots_[kSlotPhase], "p_yazirusi", arrow);
    phase_ = phase;
  }
  const float x = static_cast<float>(900 - (left * 900) / total + 498);
  for (int32_t i : {kSlotIcon, kSlotPhase, kSlotIconAnime}) flash_->SetPosition(flash_slots_[i], x, 163.0f);
  flash_->SetPlaySpeed(flash_slots_[kSlotIcon], 0.0f);
  flash_->GotoFrame(flash_slots_[kSlotIcon], static_cast<int32_t>(135 - (left * 115) / total), 1);
}

void AdvFieldHud::_UpdateGun(AdvChapter6Values& values) {
  if (!_Ready(kSlotCharge) || !_Ready(kSlotGunBase) || !_Ready(kSlotGun)) return;
  const int32_t gauge_slot = flash_slots_[kSlotGauge];
  if (values.gun_state == 0) {
    if (gun_shown_ == 0) return;
    _Play(kSlotGunBase, "fl_out");
    _Play(kSlotGun, "fl_out_off");
    if (gauge_slot >= 0) flash_->SetPlaySpeed(gauge_slot, 1.0f);
    _Play(kSlotGauge, "fl_stop");
    gauge_ = 0.0f;
    gun_shown_ = 0;
    return;
  }
  if (values.gun_state != 1 && values.gun_state != 2) return;
  const int32_t charge = flash_slots_[kSlotCharge];
  if (charge_shown_ == 0) {
    if (gauge_ != 0.0f) {
      flash_->GotoLabelName(charge, "fl_in", 1);
      charge_shown_ = 1;
    }
  } else {
    flash_->GotoFrame(charge, static_cast<int32_t>(gauge_ * 92.0f / 100.0f + 3.0f), 1);
    if (gauge_ == 0.0f) {
      flash_->GotoLabelName(charge, "fl_stop", 1);
      charge_shown_ = 0;
    }
  }
  if (gauge_slot >= 0) {
    flash_->SetPlaySpeed(gauge_slot, 0.0f);
    flash_->GotoFrame(gauge_slot, static_cast<int32_t>(gauge_ * 66.0f / 100.0f + 3.0f), 1);
  }
  if (gauge_ == 100.0f && gauge_full_ == 0) {
    _Play(kSlotGunBase, "fl_full");
    gun_shown_ = 1;
    gauge_full_ = 1;
  } else if (gauge_full_ != 0 && gauge_ < 100.0f) {
    _Play(kSlotGunBase, "fl_in");
    gauge_full_ = 0;
  }
}

void AdvFieldHud::SetGunGauge(float value) { gauge_ = std::clamp(value, 0.0f, 100.0f); }

void AdvFieldHud::SetFieldMarker(int32_t index, int32_t kind, float x, float y) {
  if (index < 0 || index >= kMarkers || kind < -1 || kind > kLastMarkerKind) {
    KtLog(KtLogLevel::kWarning, "AdvFieldHud: marker %d of kind %d is outside markers 0-5, kinds -1-12", index, kind);
    return;
  }
  const int32_t i = kSlotMarker + index;
  const int32_t slot = flash_slots_[i];
  if (slot < 0 || !_Ready(i)) return;
  char label[16];
  if (kind != -1) {
    marker_x_[index] = x;
    marker_y_[index] = y;
    flash_->SetPosition(slot, x, y);
    if (kind != marker_kind_[index]) {
      std::snprintf(label, sizeof(label), "fl_in_%d", kind);
      flash_->GotoLabelName(slot, label, 1);
      marker_kind_[index] = kind;
    }
  } else if (marker_kind_[index] != -1) {
    flash_->SetPosition(slot, x, y);
    std::snprintf(label, sizeof(label), "fl_out_%d", marker_kind_[index]);
    flash_->GotoLabelName(slot, label, 1);
    marker_kind_[index] = -1;
  }
}

void AdvFieldHud::_PlayDamageLabel() {
  const char* labels[4] = {"fl_stop", "fl_in_1", "fl_1_2", "fl_2_3"};
  if (damage_on_ != 0) _Play(kSlotDamage, labels[damage_level_]);
}

void AdvFieldHud::SetDamageEffect(int32_t on) {
  if (on != 0) {
    damage_on_ = 1;
    if (states_[kSlotDamage] == kNone) states_[kSlotDamage] = kLoad;
    return;
  }
  damage_on_ = 0;
  const char* labels[4] = {"fl_stop", "fl_out_1", "fl_out_2", "fl_out_3"};
  if (!_Ready(kSlotDamage)) {
    _ReleaseSlot(kSlotDamage);
    return;
  }
  _Play(kSlotDamage, labels[damage_level_]);
  states_[kSlotDamage] = kReleaseAfterOut;
}

void AdvFieldHud::AddDamageLevel(int32_t delta) {
  damage_level_ = std::clamp(damage_level_ + delta, 0, 3);
  _PlayDamageLabel();
}

int32_t AdvFieldHud::IsCutInEnded() const {
  const int32_t slot = flash_slots_[kSlotCutIn];
  return slot < 0 || flash_->IsPlayEnd(slot) ? 1 : 0;
}
