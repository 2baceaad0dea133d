#include "collision/tests/box_tests.h"

#include <cmath>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

// The fifteen axes on R (first box's axis i against second's axis j), t (the
// centre offset along the first box's axes) and the two half extents.
int32_t FifteenAxes(const float R[3][3], const float t[3], const float a[3], const float b[3]) {
  float AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AbsR[i][j] = std::fabs(R[i][j]) + kKtCollisionEpsilon;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(t[i]) > a[i] + b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2]) return 0;
  }
  for (int j = 0; j < 3; ++j) {
    const float p = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(p) > a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j] + b[j]) return 0;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float p = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      const float r = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j] + b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
      if (std::fabs(p) > r) return 0;
    }
  }
  return 1;
}

}  // namespace

int32_t ObbObbOverlap(const KtObb& first, const KtObb& second) {
  float R[3][3], t[3];
  const KtVector d = Sub0(second.center, first.center);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) R[i][j] = Dot(first.axes[i], second.axes[j]);
    t[i] = Dot(first.axes[i], d);
  }
  const float a[3] = {first.half_extents.x, first.half_extents.y, first.half_extents.z};
  const float b[3] = {second.half_extents.x, second.half_extents.y, second.half_extents.z};
  return FifteenAxes(R, t, a, b);
}

int32_t AabbObbOverlap(const KtAabb& box, const KtObb& oriented) {
  float R[3][3], t[3], a[3];
  for (int i = 0; i < 3; ++i) {
    const float c = (Lane(box.minimum, i) + Lane(box.maximum, i)) * 0.5f;
    a[i] = (Lane(box.maximum, i) - Lane(box.minimum, i)) * 0.5f;
    for (int j = 0; j < 3; ++j) R[i][j] = Lane(oriented.axes[j], i);
    t[i] = Lane(oriented.center, i) - c;
  }
  const float b[3] = {oriented.half_extents.x, oriented.half_extents.y, oriented.half_extents.z};
  return FifteenAxes(R, t, a, b);
}
