#pragma once
// Points (w 1) and directions (w 0) as the collision tests write them, and the
// library's margin.
#include "kernel/engine_math.h"

namespace collision_points {

constexpr float kE = 1.0f / 65536.0f;
inline KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }
inline KtVector V(float x, float y, float z) { return KtVector{x, y, z, 0.0f}; }

}  // namespace collision_points
