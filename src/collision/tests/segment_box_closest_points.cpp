#include "collision/tests/segment_box_closest_points.h"

#include <cmath>

#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

constexpr float kLargest = 3.4028235e38f;

inline KtVector BoxPoint(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }

// Corner k of the box: bit 0 picks max on x, bit 1 on y, bit 2 on z.
inline KtVector Corner(const KtAabb& box, int k) {
  return BoxPoint((k & 1) ? box.maximum.x : box.minimum.x, (k & 2) ? box.maximum.y : box.minimum.y,
                  (k & 4) ? box.maximum.z : box.minimum.z);
}

bool PassesThrough(const KtVector& p0, const KtVector& p1, const KtVector& d, const KtAabb& box, KtVector* middle) {
  const KtVector t{p0.x + p1.x - box.minimum.x - box.maximum.x, p0.y + p1.y - box.minimum.y - box.maximum.y,
                   p0.z + p1.z - box.minimum.z - box.maximum.z, 0.0f};
  const KtVector e = Sub0(box.maximum, box.minimum);
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(Lane(t, i)) <= std::fabs(Lane(d, i)) + Lane(e, i))) return false;
  }
  const KtVector a{std::fabs(d.x) + kKtCollisionEpsilon, std::fabs(d.y) + kKtCollisionEpsilon,
                   std::fabs(d.z) + kKtCollisionEpsilon, 0.0f};
  const KtVector x = Cross(t, d);
  if (!(std::fabs(x.x) <= a.y * e.z + a.z * e.y)) return false;
  if (!(std::fabs(x.y) <= a.x * e.z + a.z * e.x)) return false;
  if (!(std::fabs(x.z) <= a.x * e.y + a.y * e.x)) return false;
  // The chord of the segment's line through the box; its middle may lie past
  // an end that stops inside the box.
  float lo = -kLargest, hi = kLargest;
  for (int i = 0; i < 3; ++i) {
    if (!(Lane(a, i) > kKtCollisionEpsilon)) continue;
    const float t1 = (Lane(box.minimum, i) - Lane(p0, i)) / Lane(d, i);
    const float t2 = (Lane(box.maximum, i) - Lane(p0, i)) / Lane(d, i);
    lo = std::fmax(lo, std::fmin(t1, t2));
    hi = std::fmin(hi, std::fmax(t1, t2));
  }
  *middle = Mad(p0, d, (lo + hi) * 0.5f);
  return true;
}

}  // namespace

int32_t SegmentAabbClosestPoints(const KtSegment& segment, const KtAabb& box, KtVector* point_on_segment,
                                 KtVector* point_on_box, int32_t skip_overlap) {
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  const KtVector d = Sub0(p1, p0);
  if (skip_overlap == 0) {
    KtVector middle;
    if (PassesThrough(p0, p1, d, box, &middle)) {
      *point_on_segment = middle;
      *point_on_box = middle;
      return 1;
    }
  }
  BestPair best;
  const KtVector* ends[2] = {&p0, &p1};
  const float* lo_bound = &box.minimum.x;
  const float* hi_bound = &box.maximum.x;
  bool in[2][3];
  float lo_gap[2][3], hi_gap[2][3];
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      const float v = Lane(*ends[k], i);
      in[k][i] = lo_bound[i] < v && v < hi_bound[i];
      lo_gap[k][i] = (v - lo_bound[i]) * (v - lo_bound[i]);
      hi_gap[k][i] = (v - hi_bound[i]) * (v - hi_bound[i]);
    }
  }
  // End points over faces: inside the slabs of two axes, the face pair of the
  // third (min face first), in the order z, x, y.
  for (int k = 0; k < 2; ++k) {
    const KtVector& p = *ends[k];
    for (int step = 0; step < 3; ++step) {
      const int a = step == 0 ? 0 : (step == 1 ? 1 : 2);  // x-y, y-z, z-x
      const int b = (a + 1) % 3;
      const int face = (a + 2) % 3;
      if (!(in[k][a] && in[k][b])) continue;
      KtVector q = BoxPoint(p.x, p.y, p.z);
      Lane(q, face) = lo_bound[face];
      best.Consider(lo_gap[k][face], p, q);
      Lane(q, face) = hi_bound[face];
      best.Consider(hi_gap[k][face], p, q);
    }
  }
  // Both ends in one column of the box: its faces are the nearest features.
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3;
    if (in[0][a] && in[0][b] && in[1][a] && in[1][b]) return best.Write(point_on_segment, point_on_box);
  }
  for (int k = 0; k < 2; ++k) {
    for (int c = 0; c < 8; ++c) {
      const float gx = (c & 1) ? hi_gap[k][0] : lo_gap[k][0];
      const float gy = (c & 2) ? hi_gap[k][1] : lo_gap[k][1];
      const float gz = (c & 4) ? hi_gap[k][2] : lo_gap[k][2];
      best.Consider(gx + gy + gz, *ends[k], Corner(box, c));
    }
  }
  for (int k = 0; k < 2; ++k) {
    const KtVector& p = *ends[k];
    for (int i = 0; i < 3; ++i) {
      if (!in[k][i]) continue;
      const int j = i == 0 ? 1 : 0;  // the other two axes, the lower first
      const int l = i == 2 ? 1 : 2;
      for (int e = 0; e < 4; ++e) {
        const bool j_max = (e & 1) != 0, l_max = (e & 2) != 0;
        KtVector q = BoxPoint(p.x, p.y, p.z);
        Lane(q, j) = j_max ? hi_bound[j] : lo_bound[j];
        Lane(q, l) = l_max ? hi_bound[l] : lo_bound[l];
        best.Consider((j_max ? hi_gap[k][j] : lo_gap[k][j]) + (l_max ? hi_gap[k][l] : lo_gap[k][l]), p, q);
      }
    }
  }
  const float o = Dot(d, d);
  for (int c = 0; c < 8; ++c) {
    const KtVector q = Corner(box, c);
    const KtVector r = Sub0(q, p0);
    const float h = Dot(r, d);
    if (!(h > 0.0f && h < o)) continue;
    best.Consider(Dot(r, r) - h * h / o, Mad(p0, d, h / o), q);
  }
  const KtVector extent = Sub0(box.maximum, box.minimum);
  for (int i = 0; i < 3; ++i) {
    const float ei = Lane(extent, i);
    const float bb = Lane(d, i) * ei, cc = ei * ei;
    const float den = o * cc - bb * bb;
    if (!(den > kKtCollisionEpsilon)) continue;
    const int j = i == 0 ? 1 : 0;
    const int l = i == 2 ? 1 : 2;
    for (int e = 0; e < 4; ++e) {
      KtVector start = BoxPoint(box.minimum.x, box.minimum.y, box.minimum.z);
      Lane(start, j) = (e & 1) ? hi_bound[j] : lo_bound[j];
      Lane(start, l) = (e & 2) ? hi_bound[l] : lo_bound[l];
      const KtVector r = Sub0(p0, start);
      const float dd = Dot(d, r), ff = ei * Lane(r, i);
      const float s = (bb * ff - cc * dd) / den;
      const float t = (o * ff - bb * dd) / den;
      if (!(s > 0.0f && s < 1.0f && t > 0.0f && t < 1.0f)) continue;
      const KtVector on_segment = Mad(p0, d, s);
      KtVector on_box = start;
      Lane(on_box, i) += t * ei;
      best.Consider(LengthSq(Sub0(on_segment, on_box)), on_segment, on_box);
    }
  }
  return best.Write(point_on_segment, point_on_box);
}

int32_t AabbCapsuleClosestPoints(const KtAabb& box, const KtCapsule& capsule, KtVector* point_on_box,
                                 KtVector* point_on_capsule, int32_t skip_overlap) {
  KtVector p;
  SegmentAabbClosestPoints(KtSegment{capsule.point0, capsule.point1}, box, &p, point_on_box, skip_overlap);
  return RadiusRule(p, *point_on_box, capsule.radius, skip_overlap == 0 ? 1 : 0, point_on_capsule);
}
