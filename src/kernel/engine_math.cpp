#include "kernel/engine_math.h"

#include <cmath>

namespace {

float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

KtVector Cross3(const KtVector& a, const KtVector& b) {
  return KtVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Axis of each position of an Euler order: 0 x, 1 y, 2 z.
constexpr int kEulerAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

bool ValidOrder(int32_t order) { return order >= 0 && order < 6; }

}  // namespace

void MatrixRotateX(KtMatrix* out, const KtMatrix* in, float sine, float cosine) {
  for (int r = 0; r < 4; ++r) {
    const float a = in->m[r][1];
    const float b = in->m[r][2];
    out->m[r][0] = in->m[r][0];
    out->m[r][1] = a * cosine - b * sine;
    out->m[r][2] = a * sine + b * cosine;
    out->m[r][3] = in->m[r][3];
  }
}

void MatrixRotateY(KtMatrix* out, const KtMatrix* in, float sine, float cosine) {
  for (int r = 0; r < 4; ++r) {
    const float a = in->m[r][0];
    const float b = in->m[r][2];
    out->m[r][0] = a * cosine + b * sine;
    out->m[r][1] = in->m[r][1];
    out->m[r][2] = b * cosine - a * sine;
    out->m[r][3] = in->m[r][3];
  }
}

void MatrixRotateZ(KtMatrix* out, const KtMatrix* in, float sine, float cosine) {
  for (int r = 0; r < 4; ++r) {
    const float a = in->m[r][0];
    const float b = in->m[r][1];
    out->m[r][0] = a * cosine - b * sine;
    out->m[r][1] = a * sine + b * cosine;
    out->m[r][2] = in->m[r][2];
    out->m[r][3] = in->m[r][3];
  }
}

void MatrixRotateEuler(KtMatrix* out, const KtMatrix* in, const KtVector* angles, int32_t order) {
  if (!ValidOrder(order)) return;
  const float a[3] = {angles->x, angles->y, angles->z};
  float s[3], c[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = std::sin(a[i]);
    c[i] = std::cos(a[i]);
  }
  KtMatrix m = *in;
  for (int axis : kEulerAxes[order]) {
    if (axis == 0) MatrixRotateX(&m, &m, s[0], c[0]);
    if (axis == 1) MatrixRotateY(&m, &m, s[1], c[1]);
    if (axis == 2) MatrixRotateZ(&m, &m, s[2], c[2]);
  }
  *out = m;
}

void EulerToQuaternion(KtQuaternion* out, const KtVector* angles, int32_t order) {
  if (!ValidOrder(order)) return;
  const float half[3] = {angles->x * 0.5f, angles->y * 0.5f, angles->z * 0.5f};
  KtQuaternion axis_q[3];
  for (int i = 0; i < 3; ++i) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    v[i] = std::sin(half[i]);
    axis_q[i] = KtQuaternion{v[0], v[1], v[2], std::cos(half[i])};
  }
  // q_third (x) q_second (x) q_first: the first rotation is applied first.
  const int* axes = kEulerAxes[order];
  KtQuaternion q;
  QuaternionMultiply(&q, &axis_q[axes[2]], &axis_q[axes[1]]);
  QuaternionMultiply(&q, &q, &axis_q[axes[0]]);
  *out = q;
}

void MatrixToEuler(KtVector* out, const KtMatrix* matrix, int32_t order) {
  out->w = 0.0f;
  if (!ValidOrder(order)) return;
  const float(*m)[4] = matrix->m;
  constexpr float kLimit = 0.9999f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  switch (order) {
    case kKtEulerXYZ: {
      const float t = m[0][2];
      y = -std::asin(Clamp1(t));
      if (t >= kLimit) {
        x = -std::atan2(m[1][0], -m[2][0]);
      } else if (t <= -kLimit) {
        x = std::atan2(m[1][0], m[2][0]);
      } else {
        x = std::atan2(m[1][2], m[2][2]);
        z = std::atan2(m[0][1], m[0][0]);
      }
      break;
    }
    case kKtEulerXZY: {
      const float t = m[0][1];
      z = std::asin(Clamp1(t));
      if (t >= kLimit) {
        y = std::atan2(m[1][2], m[2][2]);
      } else if (t <= -kLimit) {
        y = -std::atan2(m[1][2], m[2][2]);
      } else {
        x = -std::atan2(m[2][1], m[1][1]);
        y = -std::atan2(m[0][2], m[0][0]);
      }
      break;
    }
    case kKtEulerYXZ: {
      const float t = m[1][2];
      x = std::asin(Clamp1(t));
      if (t >= kLimit) {
        y = std::atan2(m[0][1], -m[2][1]);
      } else if (t <= -kLimit) {
        y = -std::atan2(m[0][1], m[2][1]);
      } else {
        y = -std::atan2(m[0][2], m[2][2]);
        z = -std::atan2(m[1][0], m[1][1]);
      }
      break;
    }
    case kKtEulerYZX: {
      const float t = m[1][0];
      z = std::asin(Clamp1(-t));
      if (t >= kLimit || t <= -kLimit) {
        y = -std::atan2(m[0][2], m[2][2]);
      } else {
        y = std::atan2(m[2][0], m[0][0]);
        x = std::atan2(m[1][2], m[1][1]);
      }
      break;
    }
    case kKtEulerZXY: {
      const float t = m[2][1];
      x = std::asin(Clamp1(-t));
      if (t >= kLimit) {
        y = -std::atan2(m[1][0], m[0][0]);
      } else if (t <= -kLimit) {
        y = std::atan2(m[1][0], m[0][0]);
      } else {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
      }
      break;
    }
    case kKtEulerZYX: {
      const float t = m[2][0];
      y = std::asin(Clamp1(t));
      if (t >= kLimit) {
        x = std::atan2(m[1][2], -m[0][2]);
      } else if (t <= -kLimit) {
        x = std::atan2(m[1][2], m[0][2]);
      } else {
        x = -std::atan2(m[2][1], m[2][2]);
        z = -std::atan2(m[1][0], m[0][0]);
      }
      break;
    }
  }
  out->x = x;
  out->y = y;
  out->z = z;
}

void QuaternionMultiply(KtQuaternion* out, const KtQuaternion* a, const KtQuaternion* b) {
  const KtQuaternion p = *a;
  const KtQuaternion q = *b;
  out->x = p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y;
  out->y = p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x;
  out->z = p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w;
  out->w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
}

void QuaternionToMatrix(KtMatrix* out, const KtQuaternion* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = KtMatrix{{{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f},
                   {2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f},
                   {2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void QuaternionFromMatrix(KtQuaternion* out, const KtMatrix* matrix) {
  const float(*m)[4] = matrix->m;
  const float t = m[0][0] + m[1][1] + m[2][2];
  float x, y, z, w;
  // Work from the largest of w, x, y, z so that s stays well away from zero.
  if (t > 0.0f) {
    const float s = std::sqrt(t + 1.0f);
    const float k = 0.5f / s;
    w = s * 0.5f;
    x = (m[1][2] - m[2][1]) * k;
    y = (m[2][0] - m[0][2]) * k;
    z = (m[0][1] - m[1][0]) * k;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(m[0][0] + 1.0f - m[1][1] - m[2][2]);
    const float k = 0.5f / s;
    x = s * 0.5f;
    y = (m[1][0] + m[0][1]) * k;
    z = (m[2][0] + m[0][2]) * k;
    w = (m[1][2] - m[2][1]) * k;
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(m[1][1] + 1.0f - m[0][0] - m[2][2]);
    const float k = 0.5f / s;
    y = s * 0.5f;
    x = (m[1][0] + m[0][1]) * k;
    z = (m[2][1] + m[1][2]) * k;
    w = (m[2][0] - m[0][2]) * k;
  } else {
    const float s = std::sqrt(m[2][2] + 1.0f - m[0][0] - m[1][1]);
    const float k = 0.5f / s;
    z = s * 0.5f;
    x = (m[2][0] + m[0][2]) * k;
    y = (m[2][1] + m[1][2]) * k;
    w = (m[0][1] - m[1][0]) * k;
  }
  *out = KtQuaternion{x, y, z, w};
}

void QuaternionTransformVector(KtVector* out, const KtVector* v, const KtQuaternion* q) {
  const KtQuaternion conjugate{-q->x, -q->y, -q->z, q->w};
  KtQuaternion r;
  QuaternionMultiply(&r, q, v);
  QuaternionMultiply(out, &r, &conjugate);
}

void QuaternionFromAxisAngle(KtQuaternion* out, float x, float y, float z, float angle) {
  const float n2 = x * x + y * y + z * z;
  const float n = std::sqrt(n2);
  if (n2 > 0.0f && n > 1e-6f) {
    const float k = std::sin(angle * 0.5f) / n;
    *out = KtQuaternion{x * k, y * k, z * k, std::cos(angle * 0.5f)};
  } else {
    *out = KtQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
  }
}

void AxisAngleRotation(KtMatrix* out, const KtVector* axis, float sine, float cosine) {
  const float k[3] = {axis->x, axis->y, axis->z};
  const float t = 1.0f - cosine;
  // k x e_i for the unit vectors e_x, e_y, e_z.
  const float cross[3][3] = {{0.0f, k[2], -k[1]}, {-k[2], 0.0f, k[0]}, {k[1], -k[0], 0.0f}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out->m[i][j] = t * k[i] * k[j] + (i == j ? cosine : 0.0f) + sine * cross[i][j];
    out->m[i][3] = 0.0f;
  }
  out->m[3][0] = 0.0f;
  out->m[3][1] = 0.0f;
  out->m[3][2] = 0.0f;
  out->m[3][3] = 1.0f;
}

bool Vec3Normalize(KtVector* out, const KtVector* v) {
  const float w = v->w;
  const float l2 = Dot3(*v, *v);
  if (l2 > 0.0f) {
    const float l = std::sqrt(l2);
    *out = KtVector{v->x / l, v->y / l, v->z / l, w};
    return true;
  }
  *out = KtVector{0.0f, 0.0f, 0.0f, w};
  return false;
}

bool DirectionToAngles(KtVector* out, const KtVector* direction) {
  const float l2 = Dot3(*direction, *direction);
  if (l2 <= 0.0f) {
    *out = KtVector{0.0f, 0.0f, 0.0f, 0.0f};
    return false;
  }
  const float l = std::sqrt(l2);
  const float nx = direction->x / l, ny = direction->y / l, nz = direction->z / l;
  const float yaw = std::atan2(nx, nz);
  const float pitch = -std::atan2(ny, std::sqrt(nx * nx + nz * nz));
  *out = KtVector{pitch, yaw, 0.0f, 0.0f};
  return true;
}

float HermiteInterpolate(float p0, float m0, float p1, float m1, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (2.0f * t3 - 3.0f * t2 + 1.0f) * p0 + (t3 - 2.0f * t2 + t) * m0 + (-2.0f * t3 + 3.0f * t2) * p1 +
         (t3 - t2) * m1;
}

void MatrixLookAt(KtMatrix* out, const KtVector* eye, const KtVector* target, const KtVector* up) {
  const KtVector view{target->x - eye->x, target->y - eye->y, target->z - eye->z, 0.0f};
  const KtVector up_in{up->x, up->y, up->z, 0.0f};
  KtVector f, u0, r;
  Vec3Normalize(&f, &view);
  Vec3Normalize(&u0, &up_in);
  const KtVector side = Cross3(u0, f);
  Vec3Normalize(&r, &side);
  const KtVector u = Cross3(f, r);
  *out = KtMatrix{{{r.x, u.x, f.x, 0.0f},
                   {r.y, u.y, f.y, 0.0f},
                   {r.z, u.z, f.z, 0.0f},
                   {-Dot3(r, *eye), -Dot3(u, *eye), -Dot3(f, *eye), 1.0f}}};
}

void MatrixPerspectiveFov(KtMatrix* out, float fov_degrees, float x_divisor, float y_divisor, float near_z,
                          float far_z) {
  // The cotangent of half the field of view.
  const float c = std::tan(1.5707964f - fov_degrees * 3.1415927f / 180.0f * 0.5f);
  const float f = far_z / (far_z - near_z);
  *out = KtMatrix{{{c / x_divisor, 0.0f, 0.0f, 0.0f},
                   {0.0f, c / y_divisor, 0.0f, 0.0f},
                   {0.0f, 0.0f, f, 1.0f},
                   {0.0f, 0.0f, -f * near_z, 0.0f}}};
}

void SinCosTable(float* sine_out, float* cosine_out, float start, float end, int32_t count, float scale) {
  const float step = (end - start) / float(count);
  const int64_t entries = int64_t(count) + 1;
  // Each angle is the previous one plus step, in single precision, so the last
  // one lands on end only up to rounding.
  float angle = start;
  for (int64_t i = 0; i < entries; ++i) {
    float s = std::sin(angle);
    float c = std::cos(angle);
    if (scale != 1.0f) {
      s *= scale;
      c *= scale;
    }
    sine_out[i] = s;
    cosine_out[i] = c;
    angle += step;
  }
}
