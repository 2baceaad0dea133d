#include "collision/tests/ray_casts.h"

#include <cmath>

#include "collision/tests/point_distances.h"

namespace {

constexpr float kEpsilon = 1.0f / 65536.0f;
constexpr float kFar = 3.4028235e38f;

inline float Lane(const KtVector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline float Dot(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline KtVector Cross(const KtVector& a, const KtVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

}  // namespace

int32_t RayAabbCast(const KtRay& ray, const KtAabb& box, float* t) {
  const KtVector& o = ray.origin;
  const KtVector& d = ray.direction;
  bool inside = true;
  for (int i = 0; i < 3; ++i) inside = inside && Lane(box.minimum, i) <= Lane(o, i) && Lane(o, i) <= Lane(box.maximum, i);
  if (inside) {
    *t = 0.0f;
    return 1;
  }
  float enter = -kFar, leave = kFar;
  for (int i = 0; i < 3; ++i) {
    const float lo = Lane(box.minimum, i), hi = Lane(box.maximum, i), oi = Lane(o, i), di = Lane(d, i);
    float a, b;
    if (di > kEpsilon) {
      a = (lo - oi) / di;
      b = (hi - oi) / di;
    } else if (di < -kEpsilon) {
      a = (hi - oi) / di;
      b = (lo - oi) / di;
    } else {
      if (oi < lo || oi > hi) return 0;
      a = -kFar;
      b = kFar;
    }
    enter = a > enter ? a : enter;
    leave = b < leave ? b : leave;
  }
  if (enter > leave || leave < 0.0f) return 0;
  *t = enter;
  return 1;
}

int32_t RayTriangleCast(const KtRay& ray, const KtTriangle& triangle, float* t) {
  const KtVector& d = ray.direction;
  const KtVector a0 = Sub(triangle.corner0, ray.origin);
  const KtVector a1 = Sub(triangle.corner1, ray.origin);
  const KtVector a2 = Sub(triangle.corner2, ray.origin);
  // The ray's line passes inside every edge, or it misses (0 counts with the non-negative side).
  const float m01 = Dot(d, Cross(a0, a1)), m12 = Dot(d, Cross(a1, a2)), m20 = Dot(d, Cross(a2, a0));
  const bool negative = m01 < 0.0f && m12 < 0.0f && m20 < 0.0f;
  const bool positive = m01 >= 0.0f && m12 >= 0.0f && m20 >= 0.0f;
  if (!negative && !positive) return 0;
  const float v = Dot(triangle.normal, d), g = Dot(triangle.normal, a0);
  if (v > kEpsilon) {
    if (!(g >= 0.0f)) return 0;
  } else if (v < -kEpsilon) {
    if (!(g <= 0.0f)) return 0;
  } else {
    return RayTriangleInPlaneCast(d, a0, a1, a2, t);
  }
  *t = g / v;
  return 1;
}

int32_t RayTriangleInPlaneCast(const KtVector& d, const KtVector& a0, const KtVector& a1, const KtVector& a2,
                               float* t) {
  const float P = Dot(a2, a1), Q = Dot(a1, a0), R = Dot(a2, a0);
  if (P * Q - Dot(a1, a1) * R >= kEpsilon && R * P - Dot(a2, a2) * Q >= kEpsilon) {
    *t = 0.0f;
    return 1;
  }
  float best = kFar;
  const KtVector* starts[3] = {&a0, &a1, &a2};
  const KtVector* ends[3] = {&a1, &a2, &a0};
  for (int k = 0; k < 3; ++k) {
    const KtVector& a = *starts[k];
    const KtVector e = Sub(*ends[k], a);
    const KtVector ed = Cross(e, d);
    const float V = Dot(ed, ed);
    if (V < kEpsilon) continue;
    const KtVector ea = Cross(e, a);
    const float I = Dot(ed, ea);
    const float K = I * I - (Dot(ea, ea) - Dot(e, e) * kEpsilon) * V;
    if (!(K > 0.0f)) continue;
    const float root = std::sqrt(K);
    if (!(I > root)) continue;
    const float hit = (I - root) / V;
    const KtVector along = {hit * d.x - a.x, hit * d.y - a.y, hit * d.z - a.z, 0.0f};
    const float s = Dot(along, e);
    if (s >= 0.0f && s <= Dot(e, e) && hit < best) best = hit;
  }
  if (!(best < kFar)) return 0;
  *t = best;
  return 1;
}

int32_t SegmentPlaneCrossing(const KtPlane& plane, const KtSegment& segment, KtVector* out) {
  const KtVector& p0 = segment.point0;
  const KtVector v = Sub(segment.point1, p0);
  const float den = Dot(plane, v);
  if (std::fabs(den) < kEpsilon) return 0;
  const float t = (plane.w - Dot(plane, p0)) / den;
  if (t < 0.0f || t > 1.0f) return 0;
  *out = {p0.x + t * v.x, p0.y + t * v.y, p0.z + t * v.z, p0.w};
  return 1;
}

int32_t SegmentTriangleCrossing(const KtTriangle& triangle, const KtSegment& segment, KtVector* out) {
  const KtVector& p0 = segment.point0;
  const KtVector v = Sub(segment.point1, p0);
  const float den = Dot(triangle.normal, v);
  if (std::fabs(den) < kEpsilon) return 0;
  const float t = -Dot(triangle.normal, Sub(p0, triangle.corner0)) / den;
  if (t < 0.0f || t > 1.0f) return 0;
  *out = {p0.x + t * v.x, p0.y + t * v.y, p0.z + t * v.z, segment.point1.w};
  return PointInTriangle(triangle, *out);
}
