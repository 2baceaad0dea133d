#include "adventure/vodeza_day_banner.h"

#include <algorithm>
#include <cstdio>

#include "adventure/vodeza_host.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"

namespace {

constexpr const char* kPackages[2] = {"flash/vodeza/vodeza_day_%s.ktc", "flash/vodeza/vodeza_day_change_%s.ktc"};
constexpr int32_t kPriorities[2] = {3001, 3000};
constexpr int32_t kSpriteLabels = 15;
constexpr const char* kShadowParts[4] = {"p_day_no_0_shadow", "p_day_no_1_shadow", "p_day_no_shadow_change_000",
                                         "p_day_no_shadow_change_001"};

int32_t Shown(int32_t day) { return std::clamp(day, 0, VodezaDayBanner::kMaxShownDay); }
int32_t Digits(int32_t n) { return n >= 10 ? 2 : 1; }

}  // namespace

void VodezaDayBanner::Start(int32_t kind, int32_t night, int32_t day, int32_t new_day) {
  if (day != Shown(day) || new_day != Shown(new_day))
    KtLog(KtLogLevel::kWarning, "day banner: day %d or %d is outside 0-%d; shown as the nearest", day, new_day,
          kMaxShownDay);
  kind_ = kind;
  night_ = night;
  day_ = Shown(day);
  new_day_ = Shown(new_day);
  day_digits_ = Digits(day_);
  new_day_digits_ = Digits(new_day_);
  state_ = 3;
}

void VodezaDayBanner::_Load(int32_t i) {
  if (load_states_[i] == 1) {
    char path[128];
    std::snprintf(path, sizeof(path), kPackages[i], host_.GetLanguageWord());
    slots_[i] = flash_.Load(path, kLoadGroup, -1);
    load_states_[i] = 2;
    if (slots_[i] < 0) KtLog(KtLogLevel::kError, "day banner: \"%s\" has no slot; the banner is not drawn", path);
  }
  if (load_states_[i] != 2) return;
  if (slots_[i] < 0 || flash_.IsFailed(slots_[i])) {
    // Nothing to draw, but the calendar still turns: the story never waits on it.
    if (slots_[i] >= 0) KtLog(KtLogLevel::kError, "day banner: package %d cannot load; not drawn", i);
    flash_.Release(slots_[i]);
    slots_[i] = -1;
    load_states_[i] = 3;
  } else if (flash_.IsLoaded(slots_[i])) {
    flash_.SetPriority(slots_[i], kPriorities[i]);
    flash_.ReserveSpriteLabels(slots_[i], kSpriteLabels);
    load_states_[i] = 3;
  }
}

void VodezaDayBanner::_PlayBanner(const char* label) {
  if (slots_[kBanner] >= 0) flash_.GotoLabelName(slots_[kBanner], label, 1);
}

void VodezaDayBanner::_PlayChange(const char* japanese, const char* other) {
  if (slots_[kChange] >= 0) flash_.GotoLabelName(slots_[kChange], host_.GetTextLanguage() == 1 ? japanese : other, 1);
}

void VodezaDayBanner::_Step() {
  const bool one = day_digits_ == 1;
  switch (state_) {
    case 1:
      if (load_states_[kBanner] == 3 && load_states_[kChange] == 3) state_ = 2;
      break;
    case 3:
      if (kind_ == kHide) {
        _PlayBanner(one ? "fl_out_single" : "fl_out_double");
        state_ = 4;
      } else if (kind_ == kShow) {
        _PlayBanner(one ? "fl_in_single" : "fl_in_double");
        state_ = 4;
      } else if (kind_ == kEvening) {
        _PlayBanner(one ? "fl_time_change_single" : "fl_time_change_dob");
        _PlayChange("fl_in_time", "fl_in_time_lang");
        state_ = 5;
      } else if (kind_ == kNextDay) {
        _PlayBanner(day_digits_ != new_day_digits_ ? "fl_day_change_s_d"
                    : one                          ? "fl_day_change_single"
                                                   : "fl_day_change_dob");
        _PlayChange("fl_in_day", "fl_in_day_lang");
        state_ = 7;
      }
      break;
    case 5:
      if (!flash_.IsPlayEnd(slots_[kChange])) break;
      _PlayBanner(one ? "fl_out_time_change_single" : "fl_out_time_change_dob");
      _PlayChange("fl_out_time", "fl_out_time_lang");
      night_ = 1;
      state_ = 8;
      break;
    case 7:
      if (!flash_.IsPlayEnd(slots_[kChange])) break;
      _PlayBanner(day_digits_ != new_day_digits_ ? "fl_out_day_change_s_d"
                  : one                          ? "fl_out_day_change_single"
                                                 : "fl_out_day_change_dob");
      _PlayChange("fl_out_day", "fl_out_day_lang");
      night_ = 0;
      state_ = 8;
      break;
    case 8: {
      if (!flash_.IsPlayEnd(slots_[kChange])) break;
      day_ = new_day_;
      day_digits_ = new_day_digits_;
      state_ = 4;
      char event[48];
      std::snprintf(event, sizeof(event), "day banner: day %d, %s", day_, night_ != 0 ? "night" : "day");
      host_.Report(event);
      break;
    }
    default:
      break;
  }
}

void VodezaDayBanner::_WriteNumber(int32_t n, const char* units, const char* units_shadow, const char* tens,
                                   const char* tens_shadow) {
  const char* parts[2][2] = {{units, units_shadow}, {tens, tens_shadow}};
  int32_t k = 0;
  do {
    const int32_t texture = n % 10 + 5;
    flash_.SetChildTextureIndex(slots_[kBanner], parts[k][0], texture);
    flash_.SetChildTextureIndex(slots_[kBanner], parts[k][1], texture);
    n /= 10;
    ++k;
  } while (n > 0 && k < 2);
}

void VodezaDayBanner::_UpdateParts() {
  const int32_t banner = slots_[kBanner];
  flash_.SetChildTextureIndex(banner, "p_day_text", night_ != 0 ? 0 : 1);
  flash_.SetChildTextureIndex(banner, "p_base", night_ != 0 ? 4 : 2);
  float r = 1.0f, g = 1.0f, b = 1.0f;
  if (state_ != 5 && state_ != 7) {
    r = night_ != 0 ? 0.0f : 241.0f / 255.0f;
    g = night_ != 0 ? 156.0f / 255.0f : 159.0f / 255.0f;
    b = night_ != 0 ? 1.0f : 0.0f;
  }
  for (const char* part : kShadowParts) flash_.SetChildColor4(banner, part, r, g, b, 1.0f);
  if (state_ >= 5 && state_ <= 8) {
    _WriteNumber(new_day_, "p_day_no_0", "p_day_no_0_shadow", "p_day_no_1", "p_day_no_1_shadow");
    _WriteNumber(day_, "p_day_no_change_000", "p_day_no_shadow_change_000", "p_day_no_change_001",
                 "p_day_no_shadow_change_001");
  } else {
    _WriteNumber(day_, "p_day_no_0", "p_day_no_0_shadow", "p_day_no_1", "p_day_no_1_shadow");
  }
}

void VodezaDayBanner::Update() {
  _Load(kBanner);
  _Load(kChange);
  _Step();
  if (state_ >= 3) _UpdateParts();
}

void VodezaDayBanner::Release() {
  for (int32_t& slot : slots_) {
    if (slot >= 0) flash_.Release(slot);
    slot = -1;
  }
  load_states_[kBanner] = load_states_[kChange] = 0;
}
