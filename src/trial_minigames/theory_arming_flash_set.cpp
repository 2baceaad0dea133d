#include "trial_minigames/theory_arming_flash_set.h"

#include <algorithm>
#include <cstdio>

TheoryArmingFlashSet::TheoryArmingFlashSet(TheoryArmingFlash& flash, const File* files, int32_t count, int32_t layer)
    : flash_(flash), files_(files), count_(std::clamp(count, 0, kMaxFlashes)), layer_(layer) {}

void TheoryArmingFlashSet::Load(const char* language_word) {
  std::snprintf(language_, sizeof(language_), "%s", language_word != nullptr ? language_word : "");
  for (int32_t i = 0; i < count_; ++i) load_states_[i] = 1;
  state_ = kLoading;
}

bool TheoryArmingFlashSet::Step() {
  switch (state_) {
    case kLoading: {
      bool all = true;
      for (int32_t i = 0; i < count_; ++i) {
        if (load_states_[i] == 1) {
          char path[128];
          std::snprintf(path, sizeof(path), files_[i].path, language_);
          flashes_[i] = flash_.Load(path, layer_, files_[i].priority);
          load_states_[i] = 2;
        }
        // A file that cannot be had counts as settled: its slot draws nothing.
        if (load_states_[i] == 2 && (flashes_[i] < 0 || flash_.IsLoaded(flashes_[i]))) load_states_[i] = 3;
        all = all && load_states_[i] == 3;
      }
      if (all) state_ = kReady;
      return false;
    }
    case kShow:
      Play(0, "fl_in");
      state_ = kShowing;
      return true;
    case kShowing:
      if (flashes_[0] < 0 || flash_.IsPlayEnd(flashes_[0])) state_ = kShown;
      return true;
    case kShown:
      return true;
    case kHide:
      Play(0, "fl_out");
      state_ = kHiding;
      return true;
    case kHiding:
      if (flashes_[0] < 0 || flash_.IsPlayEnd(flashes_[0])) state_ = kRelease;
      return true;
    case kRelease:
      ReleaseAll();
      return false;
    default:
      return false;
  }
}

void TheoryArmingFlashSet::ReleaseAll() {
  for (int32_t i = 0; i < count_; ++i) {
    if (flashes_[i] >= 0) flash_.Release(flashes_[i]);
    flashes_[i] = -1;
    load_states_[i] = 0;
  }
  state_ = kIdle;
}

int32_t TheoryTensionUnits(int32_t tension, int32_t tension_max) {
  if (tension_max <= 0) return 0;
  const int64_t units = static_cast<int64_t>(std::max(tension, 0)) * 20 / tension_max;
  return static_cast<int32_t>(std::min<int64_t>(units, 20));
}

void TheoryTensionParts(int32_t units, bool shown[20]) {
  units = std::clamp(units, 0, 20);
  for (int32_t i = 0; i < 20; ++i) shown[i] = i < units && (i & 1) != 0;
  if ((units & 1) != 0) shown[units - 1] = true;
}

float TheoryBarOffset(float value, int32_t max, float width) {
  if (max <= 0) return width;
  const float share = std::clamp(value / static_cast<float>(max), 0.0f, 1.0f);
  return width - share * width;
}

void TheoryComboFrames(int32_t combo, int32_t frames[3]) {
  int32_t c = std::clamp(combo, 0, 999);
  for (int32_t d = 0; d < 3; ++d) {
    frames[d] = 11 - c % 10;
    c /= 10;
  }
}
