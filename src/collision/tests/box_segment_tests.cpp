#include "collision/tests/box_segment_tests.h"

#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"

using namespace collision_lanes;

namespace {

// The doubled frame of a segment against a box: the box spans -E..E, the
// segment M - D..M + D.
struct Doubled {
  float E[3], M[3], D[3];
};

Doubled MakeDoubled(const KtAabb& box, const KtVector& p0, const KtVector& p1) {
  Doubled f;
  for (int i = 0; i < 3; ++i) {
    f.E[i] = Lane(box.maximum, i) - Lane(box.minimum, i);
    f.M[i] = (Lane(p0, i) + Lane(p1, i)) - (Lane(box.minimum, i) + Lane(box.maximum, i));
    f.D[i] = Lane(p1, i) - Lane(p0, i);
  }
  return f;
}

// Steps 1 and 2: the box axes and the three cross axes, against the box grown
// by `grow` on every side. 0 when one separates.
int32_t AxesOverlap(const Doubled& f, float grow) {
  float G[3], A[3];
  for (int i = 0; i < 3; ++i) {
    G[i] = f.E[i] + grow;
    if (std::fabs(f.M[i]) > std::fabs(f.D[i]) + G[i]) return 0;
    A[i] = std::fabs(f.D[i]) + kKtCollisionEpsilon;
  }
  const float* D = f.D;
  const float* M = f.M;
  if (std::fabs(D[1] * M[0] - D[0] * M[1]) > A[1] * G[0] + A[0] * G[1]) return 0;
  if (std::fabs(D[2] * M[1] - D[1] * M[2]) > A[2] * G[1] + A[1] * G[2]) return 0;
  if (std::fabs(D[0] * M[2] - D[2] * M[0]) > A[0] * G[2] + A[2] * G[0]) return 0;
  return 1;
}

// Squared distance of an end point (doubled frame) outside the box -E..E.
float EndGapSq(const float X[3], const float E[3]) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float g = (std::fabs(X[i]) > E[i] ? std::fabs(X[i]) : E[i]) - E[i];
    sum += g * g;
  }
  return sum;
}

// 1 when the segment X0 + u * T (u in 0..1) comes closer than sqrt(r2) to the
// edge V + v * F (v in 0..1). Near-parallel pairs take the distance of the
// lines, counted only where the two overlap along their direction.
int32_t SegmentEdgeCloser(const KtVector& X0, const KtVector& T, const KtVector& V, const KtVector& F, float r2) {
  const float a = Dot(T, T);
  const float e = Dot(F, F);
  const float b = Dot(F, T);
  const KtVector w = Sub0(X0, V);
  const float c = Dot(T, w);
  const float f = Dot(F, w);
  const float den = a * e - b * b;
  if (den < kKtCollisionEpsilon) {
    // Project the edge's ends on the segment's line.
    const float v0 = -c / a;
    const float v1 = (b - c) / a;
    const float lo = v0 < v1 ? v0 : v1;
    const float hi = v0 < v1 ? v1 : v0;
    if (hi < 0.0f || lo > 1.0f) return 0;
    const KtVector off = Mad(w, T, -(c / a));
    return Dot(off, off) < r2 ? 1 : 0;
  }
  float u = (b * f - c * e) / den;
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  float v = (b * u + f) / e;
  if (v < 0.0f) {
    v = 0.0f;
    u = -c / a;
  } else if (v > 1.0f) {
    v = 1.0f;
    u = (b - c) / a;
  }
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  const KtVector p = Mad(X0, T, u);
  const KtVector q = Mad(V, F, v);
  const KtVector d = Sub0(p, q);
  return Dot(d, d) < r2 ? 1 : 0;
}

}  // namespace

int32_t SegmentAabbOverlap(const KtAabb& box, const KtSegment& segment) {
  return AxesOverlap(MakeDoubled(box, segment.point0, segment.point1), 0.0f);
}

int32_t RayAabbOverlap(const KtAabb& box, const KtRay& ray) {
  KtSegment s;
  RayToLongSegment(&s, ray);
  return SegmentAabbOverlap(box, s);
}

int32_t SegmentObbOverlap(const KtSegment& segment, const KtObb& box) {
  KtSegment local;
  SegmentToLocal(&local, AsTransform(box), segment);
  KtAabb b;
  HalfExtentsToAabb(&b, box.half_extents);
  return SegmentAabbOverlap(b, local);
}

int32_t RayObbOverlap(const KtObb& box, const KtRay& ray) {
  KtRay local;
  RayToLocal(&local, AsTransform(box), ray);
  KtAabb b;
  HalfExtentsToAabb(&b, box.half_extents);
  return RayAabbOverlap(b, local);
}

int32_t CapsuleAabbAxisOverlap(const KtCapsule& capsule, const KtAabb& box) {
  return AxesOverlap(MakeDoubled(box, capsule.point0, capsule.point1), 2.0f * capsule.radius);
}

int32_t CapsuleAabbOverlap(const KtCapsule& capsule, const KtAabb& box) {
  const Doubled f = MakeDoubled(box, capsule.point0, capsule.point1);
  const float R = 2.0f * capsule.radius;
  if (!AxesOverlap(f, R)) return 0;
  const float R2 = R * R;
  const float X0[3] = {f.M[0] - f.D[0], f.M[1] - f.D[1], f.M[2] - f.D[2]};
  const float X1[3] = {f.M[0] + f.D[0], f.M[1] + f.D[1], f.M[2] + f.D[2]};
  if (R2 > EndGapSq(X0, f.E) || R2 > EndGapSq(X1, f.E)) return 1;
  // Where the segment enters the box grown by the radius (s from 0 at X0 to 2
  // at X1).
  float s = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float ad = std::fabs(f.D[k]);
    if (ad < kKtCollisionEpsilon) continue;
    const float sk = ((f.D[k] < 0.0f ? f.M[k] : -f.M[k]) + ad - (f.E[k] + R)) / ad;
    if (sk > s) s = sk;
  }
  float Q[3];
  int32_t bits = 0, count = 0;
  for (int k = 0; k < 3; ++k) {
    Q[k] = f.M[k] + (s - 1.0f) * f.D[k];
    if (Q[k] > f.E[k] || Q[k] < -f.E[k]) {
      bits |= 1 << k;
      ++count;
    }
  }
  if (count <= 1) return 1;
  KtVector V{0.0f, 0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 3; ++k) Lane(V, k) = Q[k] > f.E[k] ? f.E[k] : -f.E[k];
  const KtVector T{2.0f * f.D[0], 2.0f * f.D[1], 2.0f * f.D[2], 0.0f};
  if (Dot(T, T) < kKtCollisionEpsilon) return 0;
  const KtVector start{X0[0], X0[1], X0[2], 0.0f};
  if (count == 3) {
    for (int k = 0; k < 3; ++k) {
      KtVector F{0.0f, 0.0f, 0.0f, 0.0f};
      Lane(F, k) = -2.0f * Lane(V, k);
      if (SegmentEdgeCloser(start, T, V, F, R2)) return 1;
    }
    return 0;
  }
  int j = 0;
  while ((bits >> j) & 1) ++j;
  Lane(V, j) = -f.E[j];
  KtVector F{0.0f, 0.0f, 0.0f, 0.0f};
  Lane(F, j) = 2.0f * f.E[j];
  return SegmentEdgeCloser(start, T, V, F, R2);
}

int32_t CapsuleObbOverlap(const KtCapsule& capsule, const KtObb& box) {
  KtCapsule local;
  CapsuleToLocal(&local, AsTransform(box), capsule);
  KtAabb b;
  HalfExtentsToAabb(&b, box.half_extents);
  return CapsuleAabbOverlap(local, b);
}

int32_t PointObbOverlap(const KtVector& point, const KtObb& box) {
  const KtVector d = Sub0(box.center, point);
  if (std::fabs(Dot(d, box.axes[0])) > box.half_extents.x) return 0;
  if (std::fabs(Dot(d, box.axes[1])) > box.half_extents.y) return 0;
  if (std::fabs(Dot(d, box.axes[2])) > box.half_extents.z) return 0;
  return 1;
}

int32_t PointAabbOverlap(const KtVector& point, const KtAabb& box) {
  return point.x >= box.minimum.x && point.y >= box.minimum.y && point.z >= box.minimum.z &&
                 point.x <= box.maximum.x && point.y <= box.maximum.y && point.z <= box.maximum.z
             ? 1
             : 0;
}
