#pragma once
// Area points: the places of a 3D stage that the player can walk into or
// examine (ten at a time). The story creates them for area numbers and sets
// their values; a point re-applies itself to the stage when its value changes.
//
// Logic thread only.
#include <cstdint>

#include "kernel/lazy_singleton.h"

class AreaPoint {
 public:
  int32_t GetNumber() const { return number_; }
  bool IsActive() const { return number_ >= 0; }
  // Re-applies the point when the value changes.
  void SetValue(int32_t value);
  int32_t GetValue() const { return value_; }
  int32_t GetApplyCount() const { return apply_count_; }

 private:
  friend class AreaPointManager;
  int32_t number_ = -1;
  int32_t value_ = 0;
  int32_t apply_count_ = 0;
};

class AreaPointManager : public KtLazySingleton<AreaPointManager> {
 public:
  static constexpr const char* kSingletonName = "AreaPointManager";
  static constexpr int32_t kPointCount = 10;

  // The point of area number n in the slot, or with slot -1 the first free
  // one: the slot, -1 when none is free or the slot is out of range or taken.
  // An area that has a point keeps it (its slot).
  int32_t CreatePoint(int32_t n, int32_t slot);
  // The point of area number n, or null.
  AreaPoint* FindPoint(int32_t n);
  AreaPoint* GetPoint(int32_t slot);  // null outside 0-9
  int32_t GetActiveCount() const;
  void DestroyAll();

 private:
  friend class KtLazySingleton<AreaPointManager>;
  AreaPointManager() = default;
  AreaPoint points_[kPointCount];
};
