#include "world/objects/area_point.h"

#include <new>

#include "kernel/log.h"

void AreaPoint::SetValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  ++apply_count_;
}

int32_t AreaPointManager::CreatePoint(int32_t n, int32_t slot) {
  if (n < 0) return -1;
  for (int32_t i = 0; i < kPointCount; ++i) {
    if (points_[i].number_ == n) return i;
  }
  if (slot < 0) {
    for (int32_t i = 0; i < kPointCount && slot < 0; ++i) {
      if (!points_[i].IsActive()) slot = i;
    }
    if (slot < 0) {
      KtLog(KtLogLevel::kWarning, "AreaPointManager: no free point for area %d", n);
      return -1;
    }
  } else if (slot >= kPointCount || points_[slot].IsActive()) {
    return -1;
  }
  points_[slot] = AreaPoint{};
  points_[slot].number_ = n;
  return slot;
}

AreaPoint* AreaPointManager::FindPoint(int32_t n) {
  for (AreaPoint& point : points_) {
    if (point.IsActive() && point.number_ == n) return &point;
  }
  return nullptr;
}

AreaPoint* AreaPointManager::GetPoint(int32_t slot) {
  return slot >= 0 && slot < kPointCount ? &points_[slot] : nullptr;
}

int32_t AreaPointManager::GetActiveCount() const {
  int32_t count = 0;
  for (const AreaPoint& point : points_) count += point.IsActive() ? 1 : 0;
  return count;
}

void AreaPointManager::DestroyAll() {
  for (AreaPoint& point : points_) point = AreaPoint{};
}
