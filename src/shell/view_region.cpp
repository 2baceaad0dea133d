#include "shell/view_region.h"

#include <cmath>

namespace {

constexpr float kParallelLimit = 0.001f;
constexpr uint32_t kStencilReferenceCount = 253;

// Perimeter order of the stored corners: top-left, top-right, bottom-right, bottom-left.
constexpr int32_t kWalk[4] = {0, 1, 3, 2};

struct Direction {
  float x = 0.0f, y = 0.0f;
  bool valid = false;
};

}  // namespace

void InflateQuad(float quad[kQuadFloatCount], float distance) {
  float px[4], py[4];
  for (int32_t i = 0; i < 4; ++i) {
    px[i] = quad[kWalk[i] * 2];
    py[i] = quad[kWalk[i] * 2 + 1];
  }
  // edge[i] leaves walk corner i for walk corner i + 1.
  Direction edge[4];
  for (int32_t i = 0; i < 4; ++i) {
    const float dx = px[(i + 1) % 4] - px[i], dy = py[(i + 1) % 4] - py[i];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) edge[i] = {dx / length, dy / length, true};
  }
  Direction filled[4];
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t back = 0; back < 4 && !filled[i].valid; ++back) {
      const Direction& candidate = edge[(i + 4 - back) % 4];
      if (candidate.valid) filled[i] = candidate;
    }
  }
  for (int32_t i = 0; i < 4; ++i) {
    const Direction& in = filled[(i + 3) % 4];
    const Direction& out = filled[i];
    if (!in.valid || !out.valid) return;  // a single point: nothing to widen
    const float cross = std::fabs(in.x * out.y - in.y * out.x);
    float mx, my;
    if (cross <= kParallelLimit) {
      mx = distance * in.y;
      my = -distance * in.x;
    } else {
      mx = distance * (in.x - out.x) / cross;
      my = distance * (in.y - out.y) / cross;
    }
    quad[kWalk[i] * 2] = px[i] + mx;
    quad[kWalk[i] * 2 + 1] = py[i] + my;
  }
}

bool QuadHasArea(const float quad[kQuadFloatCount]) {
  float left = quad[0], right = quad[0], top = quad[1], bottom = quad[1];
  for (int32_t i = 1; i < 4; ++i) {
    left = std::fmin(left, quad[i * 2]);
    right = std::fmax(right, quad[i * 2]);
    top = std::fmin(top, quad[i * 2 + 1]);
    bottom = std::fmax(bottom, quad[i * 2 + 1]);
  }
  return right - left != 0.0f && bottom - top != 0.0f;
}

int32_t NextStencilReference(uint32_t* serial) {
  *serial += 1;
  return static_cast<int32_t>(*serial % kStencilReferenceCount) + 1;
}
