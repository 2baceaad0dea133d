#include "trial_minigames/catch_collision.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this |2h × V.y| a capsule's move counts as parallel to the axes: the
// swept triangles would be too thin to test reliably.
constexpr float kParallelLimit = 0.00146484375f;

CatchVec Sub(CatchVec a, CatchVec b) { return {a.x - b.x, a.y - b.y}; }
float LengthSq(CatchVec a) { return a.x * a.x + a.y * a.y; }

// u × v of the vectors from p to a and from p to b.
float CornerCross(CatchVec a, CatchVec b, CatchVec p) {
  const CatchVec u = Sub(a, p), v = Sub(b, p);
  return u.x * v.y - u.y * v.x;
}

bool Normalise(CatchVec v, CatchVec* out) {
  const float length = std::sqrt(LengthSq(v));
  if (!(length > 0.0f) || !std::isfinite(length)) {
    *out = {};
    return false;
  }
  *out = {v.x / length, v.y / length};
  return true;
}

}  // namespace

CatchShape CatchMakeCircle(float diameter) { return {diameter * 0.5f, 0.0f}; }

CatchShape CatchMakeCapsule(float length, float thickness) { return {thickness * 0.5f, (length - thickness) * 0.5f}; }

CatchSegment CatchCapsuleAxis(CatchVec centre, float half_axis) {
  return {{centre.x - half_axis, centre.y}, {centre.x + half_axis, centre.y}};
}

CatchVec CatchVecAdd(CatchVec a, CatchVec b) { return {a.x + b.x, a.y + b.y}; }
float CatchDot(CatchVec a, CatchVec b) { return a.x * b.x + a.y * b.y; }
float CatchCross(CatchVec a, CatchVec b, CatchVec c) { return (b.y - c.y) * (a.x - c.x) - (a.y - c.y) * (b.x - c.x); }
float CatchDistSq(CatchVec a, CatchVec b) { return LengthSq(Sub(a, b)); }
bool CatchDirection(CatchVec a, CatchVec b, CatchVec* out) { return Normalise(Sub(a, b), out); }

CatchVec CatchClosestPointOnSegment(const CatchSegment& s, CatchVec p) {
  const CatchVec d = Sub(s.p1, s.p0);
  const float t = CatchDot(Sub(p, s.p0), d);
  if (t < 0.0f) return s.p0;
  const float l = LengthSq(d);
  if (t >= l) return s.p1;
  const float f = t / l;
  return {s.p0.x + d.x * f, s.p0.y + d.y * f};
}

float CatchPointSegmentDistSq(const CatchSegment& s, CatchVec p) {
  const CatchVec d = Sub(s.p1, s.p0);
  const float t = CatchDot(Sub(p, s.p0), d);
  if (t < 0.0f) return CatchDistSq(p, s.p0);
  const float l = LengthSq(d);
  if (t < l) return std::max(0.0f, CatchDistSq(p, s.p0) - t * t / l);
  return CatchDistSq(p, s.p1);
}

bool CatchSegmentsCross(const CatchSegment& a, const CatchSegment& b) {
  const float b_sides = CatchCross(b.p0, a.p1, a.p0) * CatchCross(b.p1, a.p1, a.p0);
  const float a_sides = CatchCross(a.p0, b.p1, b.p0) * CatchCross(a.p1, b.p1, b.p0);
  return b_sides < 0.0f && a_sides < 0.0f;
}

bool CatchPointInTriangle(const CatchTriangle& t, CatchVec p) {
  const float a = CornerCross(t.c0, t.c1, p), b = CornerCross(t.c1, t.c2, p), c = CornerCross(t.c2, t.c0, p);
  return (a < 0.0f && b < 0.0f && c < 0.0f) || (a > 0.0f && b > 0.0f && c > 0.0f);
}

bool CatchTriangleSegmentIntersect(const CatchTriangle& t, const CatchSegment& s) {
  return CatchPointInTriangle(t, s.p0) || CatchPointInTriangle(t, s.p1) || CatchSegmentsCross(s, {t.c0, t.c1}) ||
         CatchSegmentsCross(s, {t.c0, t.c2}) || CatchSegmentsCross(s, {t.c1, t.c2});
}

float CatchSegmentDistSq(const CatchSegment& a, const CatchSegment& b) {
  if (CatchSegmentsCross(a, b)) return 0.0f;
  return std::min(CatchPointSegmentDistSq(b, a.p0), CatchPointSegmentDistSq(b, a.p1));
}

float CatchTriangleSegmentDistSq(const CatchTriangle& t, const CatchSegment& s) {
  if (CatchTriangleSegmentIntersect(t, s)) return 0.0f;
  return std::min({CatchPointSegmentDistSq(s, t.c0), CatchPointSegmentDistSq(s, t.c1), CatchPointSegmentDistSq(s, t.c2)});
}

bool CatchSegmentContactNormal(const CatchSegment& s1, const CatchSegment& s2, CatchVec* out) {
  const CatchVec candidates[4] = {
      Sub(s1.p0, CatchClosestPointOnSegment(s2, s1.p0)),
      Sub(s1.p1, CatchClosestPointOnSegment(s2, s1.p1)),
      Sub(CatchClosestPointOnSegment(s1, s2.p0), s2.p0),
      Sub(CatchClosestPointOnSegment(s1, s2.p1), s2.p1),
  };
  // The first wins over the second only when strictly shorter; later ones
  // replace the best only when strictly shorter too.
  CatchVec best = LengthSq(candidates[0]) < LengthSq(candidates[1]) ? candidates[0] : candidates[1];
  for (int i = 2; i < 4; ++i) {
    if (LengthSq(candidates[i]) < LengthSq(best)) best = candidates[i];
  }
  return Normalise(best, out);
}

bool CatchCircleSweepHit(const CatchShape& shape, CatchVec q, CatchVec p, CatchVec v) {
  const float d = CatchPointSegmentDistSq({p, CatchVecAdd(p, v)}, q);
  const float reach = 2.0f * shape.radius;
  CatchVec towards;
  if (!CatchDirection(q, p, &towards)) return false;
  return reach * reach > d && CatchDot(v, towards) > 0.0f;
}

bool CatchCapsuleSweepHit(const CatchShape& shape, CatchVec q, CatchVec p, CatchVec v) {
  const float h = shape.half_axis;
  const float reach = 2.0f * shape.radius;
  const CatchSegment a = CatchCapsuleAxis(p, h);
  const CatchSegment b = CatchCapsuleAxis(CatchVecAdd(p, v), h);
  const CatchSegment o = CatchCapsuleAxis(q, h);
  const float c = 2.0f * h * v.y;
  if (c >= kParallelLimit || c <= -kParallelLimit) {
    return reach * reach > CatchTriangleSegmentDistSq({a.p0, a.p1, b.p0}, o) ||
           reach * reach > CatchTriangleSegmentDistSq({b.p0, b.p1, a.p1}, o);
  }
  const CatchSegment swept = 2.0f * h * v.x > 0.0f ? CatchSegment{a.p0, b.p1} : CatchSegment{b.p0, a.p1};
  const float d = CatchSegmentDistSq(o, swept);
  CatchVec normal;
  if (!CatchSegmentContactNormal(o, a, &normal)) return false;
  return reach * reach > d && CatchDot(v, normal) > 0.0f;
}

bool CatchCircleContact(const CatchShape&, float* best, CatchVec* normal, CatchVec q, CatchVec p, CatchVec v) {
  const float d = CatchDistSq(q, p);
  if (d > *best) return false;
  CatchVec n;
  if (!CatchDirection(q, p, &n) || CatchDot(n, v) <= 0.0f) return false;
  *best = d;
  *normal = n;
  return true;
}

bool CatchCapsuleContact(const CatchShape& shape, float* best, CatchVec* normal, CatchVec q, CatchVec p, CatchVec v) {
  const CatchSegment qa = CatchCapsuleAxis(q, shape.half_axis);
  const CatchSegment pa = CatchCapsuleAxis(p, shape.half_axis);
  const float d = CatchSegmentDistSq(qa, pa);
  if (d > *best) return false;
  CatchVec n;
  if (!CatchSegmentContactNormal(qa, pa, &n) || CatchDot(n, v) <= 0.0f) return false;
  *best = d;
  *normal = n;
  return true;
}
