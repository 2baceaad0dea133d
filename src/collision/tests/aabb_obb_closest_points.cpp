#include "collision/tests/aabb_obb_closest_points.h"

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

constexpr float kLargest = 3.4028235e38f;

// Bit k of a corner or side number picks the high side on axis k.
inline float Side(const KtAabb& box, int axis, int high) {
  return high != 0 ? Lane(box.maximum, axis) : Lane(box.minimum, axis);
}

}  // namespace

int32_t AabbObbClosestPoints(const KtAabb& box, const KtObb& obb, KtVector* on_box, KtVector* on_obb) {
  const KtVector& h = obb.half_extents;
  const KtVector& c = obb.center;
  const KtVector offset[3] = {Scale0(obb.axes[0], h.x), Scale0(obb.axes[1], h.y), Scale0(obb.axes[2], h.z)};

  // The oriented box's corners (x, y, z offsets only: the centre's w).
  KtVector obb_corner[8];
  for (int n = 0; n < 8; ++n) {
    KtVector p = c;
    for (int k = 0; k < 3; ++k) {
      const float sign = (n >> k & 1) != 0 ? 1.0f : -1.0f;
      p = Mad(p, offset[k], sign);
    }
    obb_corner[n] = p;
  }

  // The best pair is kept apart from the outputs until the end, so outputs
  // that share memory with an input do not change the search.
  float best = kLargest;
  KtVector best_box, best_obb;
  auto keep = [&](float value, const KtVector& p, const KtVector& q) {
    if (value < best) {
      best = value;
      best_box = p;
      best_obb = q;
    }
  };

  // Oriented-box corners clamped into the box. The first candidate's pair is
  // taken before any comparison, so input that measures as NaN still leaves
  // one pair of the two shapes in the outputs.
  for (int n = 0; n < 8; ++n) {
    const KtVector p = Max(Min(obb_corner[n], box.maximum), box.minimum);
    const KtVector d = Sub0(p, obb_corner[n]);
    if (n == 0) {
      best_box = p;
      best_obb = obb_corner[0];
    }
    keep(Dot(d, d), p, obb_corner[n]);
  }

  // Box corners clamped into the oriented box, measured in its frame.
  const float centre_local[3] = {Dot(c, obb.axes[0]), Dot(c, obb.axes[1]), Dot(c, obb.axes[2])};
  const float* half = &h.x;
  for (int n = 0; n < 8; ++n) {
    const KtVector corner{Side(box, 0, n & 1), Side(box, 1, n & 2), Side(box, 2, n & 4), 1.0f};
    float local[3], q[3];
    float value = 0.0f;
    for (int k = 0; k < 3; ++k) {
      local[k] = Dot(corner, obb.axes[k]) - centre_local[k];
      const float clamped = local[k] < half[k] ? local[k] : half[k];
      q[k] = clamped > -half[k] ? clamped : -half[k];
      const float d = q[k] - local[k];
      value += d * d;
    }
    if (value < best) {
      const KtVector& a0 = obb.axes[0];
      const KtVector& a1 = obb.axes[1];
      const KtVector& a2 = obb.axes[2];
      keep(value, corner,
           KtVector{q[0] * a0.x + q[1] * a1.x + q[2] * a2.x + h.w * c.x,
                    q[0] * a0.y + q[1] * a1.y + q[2] * a2.y + h.w * c.y,
                    q[0] * a0.z + q[1] * a1.z + q[2] * a2.z + h.w * c.z,
                    q[0] * a0.w + q[1] * a1.w + q[2] * a2.w + h.w * c.w});
    }
  }

  // Edge pairs: the oriented box's axis j outside, the box's axis i inside.
  for (int j = 0; j < 3; ++j) {
    const KtVector dB = Scale0(obb.axes[j], 2.0f * half[j]);
    const float e = Dot(dB, dB);
    // The other two axes of the oriented box, lower first.
    const int ju = j == 0 ? 1 : 0;
    const int jv = j == 2 ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
      const float length = Lane(box.maximum, i) - Lane(box.minimum, i);
      KtVector dA{0.0f, 0.0f, 0.0f, 0.0f};
      Lane(dA, i) = length;
      const float a = Dot(dA, dA);
      const float b = Dot(dA, dB);
      const float den = a * e - b * b;
      // Parallel or short edges: their closest points are corner candidates.
      if (!(den > kKtCollisionEpsilon)) continue;
      const int iu = i == 0 ? 1 : 0;
      const int iv = i == 2 ? 1 : 2;
      for (int ea = 0; ea < 4; ++ea) {
        KtVector a0{0.0f, 0.0f, 0.0f, 1.0f};
        Lane(a0, i) = Lane(box.minimum, i);
        Lane(a0, iu) = Side(box, iu, ea & 1);
        Lane(a0, iv) = Side(box, iv, ea & 2);
        for (int eb = 0; eb < 4; ++eb) {
          // Start corner of the oriented box's edge: low on j, the sides of
          // the other two axes by the edge's number.
          const int corner = (((eb & 1) != 0 ? 1 : 0) << ju) | (((eb & 2) != 0 ? 1 : 0) << jv);
          const KtVector& b0 = obb_corner[corner];
          const KtVector r = Sub0(a0, b0);
          const float cr = Dot(dA, r);
          const float f = Dot(dB, r);
          const float s = b * f - cr * e;
          const float t = a * f - b * cr;
          // Closest points at an edge's end belong to a corner candidate.
          if (!(t > 0.0f && t < den && s > 0.0f && s < den)) continue;
          const float value = Dot(r, r) + (s * cr - t * f) / den;
          if (value < best) {
            KtVector p = a0;
            Lane(p, i) = Lane(box.minimum, i) + length * s / den;
            keep(value, p, Mad(b0, obb.axes[j], 2.0f * half[j] * t / den));
          }
        }
      }
    }
  }
  *on_box = best_box;
  *on_obb = best_obb;
  return 0;
}
