#include "collision/tests/segment_closest_points.h"

#include <cmath>
#include <cstring>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

float SegmentSegmentClosestPoints(const KtVector* p0, const KtVector* p1, const KtVector* q0, const KtVector* q1,
                                  KtVector* out_first, KtVector* out_second, float* out_s, float* out_t) {
  if (out_s != nullptr) *out_s = 0.0f;
  if (out_t != nullptr) *out_t = 0.0f;
  const KtVector d1 = Sub0(*p1, *p0);
  const KtVector d2 = Sub0(*q1, *q0);
  const KtVector r = Sub0(*p0, *q0);
  KtVector dots;
  VectorDotTriple(&dots, d1, d1, d2, d2, d2, r);
  const float a = dots.x, e = dots.y, f = dots.z;
  float s = 0.0f, t = 0.0f;
  if (a <= kKtCollisionEpsilon) {
    if (e <= kKtCollisionEpsilon) {
      if (out_first != nullptr) *out_first = *p0;
      if (out_second != nullptr) *out_second = *q0;
      return LengthSq(r);
    }
    t = Clamp01(f / e);
  } else {
    const float c = Dot(d1, r);
    if (e <= kKtCollisionEpsilon) {
      s = Clamp01(-c / a);
    } else {
      const float b = Dot(d1, d2);
      const float denom = a * e - b * b;
      s = denom > kKtCollisionEpsilon ? Clamp01((b * f - c * e) / denom) : 0.5f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
      }
    }
  }
  const KtVector first = Mad(*p0, d1, s);
  const KtVector second = Mad(*q0, d2, t);
  if (out_first != nullptr) *out_first = first;
  if (out_second != nullptr) *out_second = second;
  if (out_s != nullptr) *out_s = s;
  if (out_t != nullptr) *out_t = t;
  return LengthSq(Sub0(first, second));
}

int32_t SegmentAabbClip(const KtAabb& box, const KtSegment& segment, KtSegment* out) {
  const KtVector& p0 = segment.point0;
  const KtVector d = Sub0(segment.point1, p0);
  float enter = 0.0f, exit = 1.0f;
  for (int k = 0; k < 3; ++k) {
    const float u = Lane(box.minimum, k) - Lane(p0, k);
    const float v = Lane(box.maximum, k) - Lane(p0, k);
    const float dk = Lane(d, k);
    if (std::fabs(dk) < kKtCollisionEpsilon) {
      if (u > 0.0f || v < 0.0f) return 0;  // parallel to the slab and outside it
      continue;
    }
    const float t0 = u / dk, t1 = v / dk;
    const float near_k = t0 < t1 ? t0 : t1;
    const float far_k = t0 < t1 ? t1 : t0;
    if (near_k > enter) enter = near_k;
    if (far_k < exit) exit = far_k;
  }
  if (enter > exit) return 0;
  out->point0 = Mad(p0, d, enter);
  out->point1 = Mad(p0, d, exit);
  return 1;
}

void VectorDotTriple(KtVector* out, const KtVector& a, const KtVector& b, const KtVector& c, const KtVector& d,
                     const KtVector& e, const KtVector& f) {
  *out = KtVector{Dot(a, b), Dot(c, d), Dot(e, f), 0.0f};
}

void VectorPlusScalar(KtVector* out, const KtVector& v, float s) { *out = KtVector{v.x + s, v.y + s, v.z + s, v.w}; }

KtVector VectorMinusScalar(KtVector* out, const KtVector& v, float s) {
  *out = KtVector{v.x - s, v.y - s, v.z - s, v.w};
  return *out;
}

void VectorPerpendicularUnit(KtVector* out, const KtVector& u, const KtVector& v) {
  const float uu = Dot(u, u), uv = Dot(u, v);
  KtVector p{uu * v.x - uv * u.x, uu * v.y - uv * u.y, uu * v.z - uv * u.z, v.w};
  const float pp = Dot(p, p);
  if (pp > 0.0f) {
    const float inv = 1.0f / std::sqrt(pp);
    p = KtVector{p.x * inv, p.y * inv, p.z * inv, v.w};
  }
  *out = p;
}

KtVector VectorSelect(const KtVector& a, const KtVector& b, const KtVector& mask) {
  uint32_t ua[4], ub[4], um[4], uo[4];
  std::memcpy(ua, &a, sizeof ua);
  std::memcpy(ub, &b, sizeof ub);
  std::memcpy(um, &mask, sizeof um);
  for (int i = 0; i < 4; ++i) uo[i] = (ua[i] & ~um[i]) | (ub[i] & um[i]);
  KtVector out;
  std::memcpy(&out, uo, sizeof uo);
  return out;
}

void CollisionModuleHardInit() {}
void CollisionModuleHardFinal() {}
