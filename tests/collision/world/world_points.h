#pragma once
// Points (w 1) and directions (w 0) as the collision world's tests write them.
#include "kernel/engine_math.h"

namespace world_points {

inline KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }
inline KtVector D(float x, float y, float z) { return KtVector{x, y, z, 0.0f}; }

}  // namespace world_points
