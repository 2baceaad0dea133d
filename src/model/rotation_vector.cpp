#include "model/rotation_vector.h"

KtQuaternion QuaternionFromRotationVector(const KtVector& v) {
  const float L = ktv::Length3(v);
  if (L > 1e-6f) {
    const float f = std::sin(L) / L;
    return KtQuaternion{v.x * f, v.y * f, v.z * f, std::cos(L)};
  }
  return KtQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

KtVector RotationVectorFromQuaternion(const KtQuaternion& q) {
  const float w = q.w < -1.0f ? -1.0f : (q.w > 1.0f ? 1.0f : q.w);
  const float h = std::acos(w);
  const float s = std::sin(h);
  if (s > 1e-6f) return KtVector{q.x * h / s, q.y * h / s, q.z * h / s, 0.0f};
  return KtVector{0.0f, 0.0f, 0.0f, 0.0f};
}

KtQuaternion QuaternionFromTo(const KtVector& from, const KtVector& to) {
  const KtVector a = ktv::Normalize3(from);
  const KtVector b = ktv::Normalize3(to);
  if (ktv::Dot3(a, a) == 0.0f || ktv::Dot3(b, b) == 0.0f) return KtQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
  const float d = ktv::Dot3(a, b);
  if (d < -0.999999f) {
    // Opposite directions: half a turn about any axis across them.
    KtVector axis = ktv::Cross3(KtVector{1, 0, 0, 0}, a);
    if (ktv::Dot3(axis, axis) < 1e-6f) axis = ktv::Cross3(KtVector{0, 1, 0, 0}, a);
    axis = ktv::Normalize3(axis);
    return KtQuaternion{axis.x, axis.y, axis.z, 0.0f};
  }
  const KtVector c = ktv::Cross3(a, b);
  const float s = std::sqrt((1.0f + d) * 2.0f);
  return KtQuaternion{c.x / s, c.y / s, c.z / s, s * 0.5f};
}

int32_t HighestBitIndex(uint32_t value) {
  int32_t index = 0;
  while (value > 1) {
    value >>= 1;
    ++index;
  }
  return index;
}
