#pragma once
// Separating-axis overlap tests between boxes: 1 when they overlap or touch, 0
// when an axis separates them. The oriented-box forms run the fifteen axes in
// five groups of three (the first box's axes, the second's, then the cross
// products of each first axis with the second's), every absolute rotation
// term widened by 2^-16 so near-parallel edges never separate by rounding.
#include <algorithm>
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t ObbObbOverlap(const KtObb& first, const KtObb& second);
int32_t AabbObbOverlap(const KtAabb& box, const KtObb& oriented);
// Per axis min(a.max, b.max) >= max(a.min, b.min); w ignored.
inline int32_t AabbOverlap(const KtAabb& a, const KtAabb& b) {
  return std::min(a.maximum.x, b.maximum.x) >= std::max(a.minimum.x, b.minimum.x) &&
                 std::min(a.maximum.y, b.maximum.y) >= std::max(a.minimum.y, b.minimum.y) &&
                 std::min(a.maximum.z, b.maximum.z) >= std::max(a.minimum.z, b.minimum.z)
             ? 1
             : 0;
}
