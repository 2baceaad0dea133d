#pragma once
// Rotation helpers of the skeleton, cloth and IK jobs: half-angle rotation
// vectors (axis x half the angle), the shortest-arc rotation between two
// directions, and small vector helpers on KtVector's x, y and z.
#include <cmath>
#include <cstdint>

#include "kernel/engine_math.h"

// (v sin L / L, cos L) with L = |v| when L > 1e-6, else the identity.
KtQuaternion QuaternionFromRotationVector(const KtVector& v);
// q.xyz h / sin h with h = acos(w clamped to -1 .. 1) when sin h > 1e-6, else 0.
KtVector RotationVectorFromQuaternion(const KtQuaternion& q);
// The shortest-arc rotation taking direction `from` onto `to` (neither need be unit).
KtQuaternion QuaternionFromTo(const KtVector& from, const KtVector& to);
// The index of the highest set bit (0 for 0).
int32_t HighestBitIndex(uint32_t value);

namespace ktv {
inline KtVector Add(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline KtVector Mul(const KtVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline KtVector Cross3(const KtVector& a, const KtVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float Length3(const KtVector& a) {
  const float l2 = Dot3(a, a);
  return l2 > 0.0f ? std::sqrt(l2) : 0.0f;
}
// x, y, z divided by the length, w kept; a zero vector gives (0, 0, 0, w).
inline KtVector Normalize3(const KtVector& a) {
  const float l = Length3(a);
  return l > 0.0f ? KtVector{a.x / l, a.y / l, a.z / l, a.w} : KtVector{0.0f, 0.0f, 0.0f, a.w};
}
inline KtVector Row(const KtMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }
inline void SetRow(KtMatrix* m, int r, const KtVector& v) {
  m->m[r][0] = v.x;
  m->m[r][1] = v.y;
  m->m[r][2] = v.z;
  m->m[r][3] = v.w;
}
// v x m on all four lanes.
inline KtVector Transform(const KtVector& v, const KtMatrix& m) {
  KtVector out;
  for (int c = 0; c < 4; ++c) (&out.x)[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
  return out;
}
}  // namespace ktv
