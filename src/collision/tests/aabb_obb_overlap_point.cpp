#include "collision/tests/aabb_obb_overlap_point.h"

#include <cmath>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

constexpr float kLargest = 3.4028235e38f;

struct Interval {
  float lo;
  float hi;
  void Empty() {
    lo = kLargest;
    hi = -kLargest;
  }
  // Narrowed to the parameters between t1 and t2.
  void Clip(float t1, float t2) {
    const float near = t1 < t2 ? t1 : t2;
    const float far = t1 < t2 ? t2 : t1;
    if (near > lo) lo = near;
    if (far < hi) hi = far;
  }
};

inline float Side(const KtAabb& box, int axis, int high) {
  return high != 0 ? Lane(box.maximum, axis) : Lane(box.minimum, axis);
}

// 0 for finite x, y, z lanes; NaN when any is NaN or infinite.
inline float FiniteProbe(const KtVector& v) { return v.x * 0.0f + v.y * 0.0f + v.z * 0.0f; }

}  // namespace

int32_t AabbObbOverlapPoint(const KtAabb& box, const KtObb& obb, KtVector* on_box, KtVector* on_obb) {
  // A NaN slips through the clipping comparisons and could count an edge
  // whole: such input is no overlap.
  const float probe = FiniteProbe(box.minimum) + FiniteProbe(box.maximum) + FiniteProbe(obb.half_extents) +
                      FiniteProbe(obb.axes[0]) + FiniteProbe(obb.axes[1]) + FiniteProbe(obb.axes[2]) +
                      FiniteProbe(obb.center);
  if (probe != 0.0f) return 0;

  const KtVector& c = obb.center;
  const float* half = &obb.half_extents.x;
  float sum[3] = {0.0f, 0.0f, 0.0f};
  int32_t count = 0;
  auto add = [&](const KtVector& p) {
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
    ++count;
  };

  // The box's edges against the oriented box's slabs, in its frame.
  const float centre_local[3] = {Dot(c, obb.axes[0]), Dot(c, obb.axes[1]), Dot(c, obb.axes[2])};
  for (int i = 0; i < 3; ++i) {
    const int iu = i == 0 ? 1 : 0;
    const int iv = i == 2 ? 1 : 2;
    const float length = Lane(box.maximum, i) - Lane(box.minimum, i);
    for (int edge = 0; edge < 4; ++edge) {
      KtVector start{0.0f, 0.0f, 0.0f, 1.0f};
      Lane(start, i) = Lane(box.minimum, i);
      Lane(start, iu) = Side(box, iu, edge & 1);
      Lane(start, iv) = Side(box, iv, edge & 2);
      Interval t{0.0f, length};
      for (int k = 0; k < 3; ++k) {
        const float q = Dot(start, obb.axes[k]) - centre_local[k];
        const float g = Lane(obb.axes[k], i);
        if (std::fabs(g) <= kKtCollisionEpsilon) {
          // Along the slab: inside it or not at all (a face counts as inside).
          if (std::fabs(q) > half[k]) t.Empty();
        } else {
          const float inv = 1.0f / g;
          t.Clip((half[k] - q) * inv, (-half[k] - q) * inv);
        }
      }
      if (t.lo < t.hi) {
        KtVector middle = start;
        Lane(middle, i) = Lane(box.minimum, i) + (t.lo + t.hi) * 0.5f;
        add(middle);
      }
    }
  }

  // The oriented box's edges against the box's slabs.
  const KtVector offset[3] = {Scale0(obb.axes[0], half[0]), Scale0(obb.axes[1], half[1]), Scale0(obb.axes[2], half[2])};
  for (int j = 0; j < 3; ++j) {
    const int ju = j == 0 ? 1 : 0;
    const int jv = j == 2 ? 1 : 2;
    for (int edge = 0; edge < 4; ++edge) {
      // Start corner: low on j, the other two sides by the edge's number.
      const int bits = ((edge & 1) != 0 ? 1 << ju : 0) | ((edge & 2) != 0 ? 1 << jv : 0);
      KtVector start = c;
      for (int k = 0; k < 3; ++k) start = Mad(start, offset[k], (bits >> k & 1) != 0 ? 1.0f : -1.0f);
      Interval t{0.0f, 2.0f * half[j]};
      for (int i = 0; i < 3; ++i) {
        const float s = Lane(start, i);
        const float g = Lane(obb.axes[j], i);
        if (std::fabs(g) <= kKtCollisionEpsilon) {
          if (s < Lane(box.minimum, i) || s > Lane(box.maximum, i)) t.Empty();
        } else {
          const float inv = 1.0f / g;
          t.Clip((Lane(box.minimum, i) - s) * inv, (Lane(box.maximum, i) - s) * inv);
        }
      }
      if (t.lo < t.hi) add(Mad(start, obb.axes[j], (t.lo + t.hi) * 0.5f));
    }
  }

  if (count == 0) return 0;
  const float inv_count = 1.0f / float(count);
  const KtVector point{sum[0] * inv_count, sum[1] * inv_count, sum[2] * inv_count, 1.0f};
  *on_box = point;
  *on_obb = point;
  return 1;
}
