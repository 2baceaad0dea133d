#pragma once
// One element of a trial HUD screen: a flash package in a slot of the flash
// players with the screen's own state word (0 not loaded, 1 load requested,
// 2 loading; each screen numbers its states from 3 on) and the path it was
// loaded from.
#include <cstdint>
#include <cstdio>

#include "flash/flash_slots.h"

// One row of a screen's package table: the path (its "%s" takes the
// language code; null for a copy), the draw priority and the set-up once
// loaded (override records, text entries).
struct TrialHudPackage {
  const char* path;
  int32_t priority;
  int32_t labels;
  int32_t dictionary;
};

struct TrialHudElement {
  static constexpr int32_t kPathSize = 256;
  static constexpr int32_t kLoadGroup = 6;
  int32_t slot = -1;
  int32_t state = 0;
  char path[kPathSize] = {};

  bool Has() const { return slot >= 0; }
  // The path from a format whose "%s" takes the language code, loaded into
  // the first free slot; state 2 either way (a refused load never leaves it).
  void Load(FlashSlots& flash, const char* format, const char* language) {
    std::snprintf(path, sizeof(path), format, language);
    slot = flash.Load(path, kLoadGroup, -1);
    state = 2;
  }
  bool IsLoaded(const FlashSlots& flash) const { return slot >= 0 && flash.IsLoaded(slot); }
  // The loaded player's priority, text dictionary and override records.
  void SetUp(FlashSlots& flash, const TrialHudPackage& package) const {
    flash.SetPriority(slot, package.priority);
    if (package.dictionary > 0) flash.CreateTextDictionary(slot, package.dictionary);
    if (package.labels > 0) flash.ReserveSpriteLabels(slot, package.labels);
  }
  void Release(FlashSlots& flash) {
    if (slot >= 0) flash.Release(slot);
    slot = -1;
    state = 0;
  }
};
