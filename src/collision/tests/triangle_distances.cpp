#include "collision/tests/triangle_distances.h"

#include "collision/tests/lane_math.h"
#include "collision/tests/triangle_closest_points.h"

using namespace collision_lanes;

namespace {

constexpr float kLargest = 3.4028235e38f;

// The squared distance of the interior closest pair of p0 + s e1 and
// q0 + t e2 (r = p0 - q0), when both parameters lie strictly inside.
bool InteriorPairDistanceSq(const KtVector& e1, const KtVector& e2, const KtVector& r, float* out) {
  const float a11 = Dot(e1, e1), a12 = Dot(e1, e2), a22 = Dot(e2, e2);
  const float f = Dot(e1, r), g = Dot(e2, r);
  const float det = a11 * a22 - a12 * a12;
  const float s_num = a12 * g - a22 * f;
  const float t_num = a11 * g - a12 * f;
  if (!(s_num > 0.0f && s_num < det && t_num > 0.0f && t_num < det)) return false;
  *out = Dot(r, r) + (s_num * f - t_num * g) / det;
  return true;
}

}  // namespace

float SegmentSegmentDistanceSq(const KtSegment& first, const KtSegment& second) {
  const KtVector e1 = Sub0(first.point1, first.point0);
  const KtVector e2 = Sub0(second.point1, second.point0);
  const KtVector r = Sub0(first.point0, second.point0);
  const float a11 = Dot(e1, e1), a12 = Dot(e1, e2), a22 = Dot(e2, e2);
  const float f = Dot(e1, r), g = Dot(e2, r), rr = Dot(r, r);
  const float det = a11 * a22 - a12 * a12;
  const float d00 = rr;
  const float d10 = rr + a11 + 2.0f * f;
  const float d01 = rr + a22 - 2.0f * g;
  const float d11 = rr + a11 + a22 + 2.0f * f - 2.0f * g - 2.0f * a12;
  const float k = a12 - f;
  const float m = g + a12;
  const float eps = kKtCollisionEpsilon;
  // The closest point of the second segment is q1 (the first one's is found
  // along it).
  auto to_q1 = [&]() {
    if (k < 0.0f) return d01;
    if (a11 > k) return d01 - k * k / a11;
    return d11;
  };
  // The closest point of the second segment is q0.
  auto to_q0 = [&]() {
    if (f > 0.0f) return d00;
    if (a11 > -f) return rr - f * f / a11;
    return d10;
  };
  if (det < eps) {
    if (a11 < eps) {
      if (a22 < eps || g < 0.0f) return d00;
      if (a22 < g) return d01;
      return rr - g * g / a22;
    }
    if (a22 < eps) {
      if (f > 0.0f) return d00;
      if (f >= -a11) return rr - f * f / a11;
      return d10;
    }
    if (f > 0.0f) {
      if (g <= 0.0f) return d00;
      if (a22 <= g) return d01;
    }
    if (f >= -a11) return rr - g * g / a22;
    if (m >= 0.0f) return a22 < m ? d11 : d10 - m * m / a22;
    return d10;
  }
  const float s_num = a12 * g - a22 * f;
  const float t_num = a11 * g - a12 * f;
  if (s_num < 0.0f) {
    if (g >= 0.0f) return a22 > g ? rr - g * g / a22 : to_q1();
    return to_q0();
  }
  if (s_num < det) {
    if (t_num < 0.0f) return to_q0();
    if (t_num < det) return rr + (s_num * f - t_num * g) / det;
    return to_q1();
  }
  if (m >= 0.0f) return a22 > m ? d10 - m * m / a22 : to_q1();
  return to_q0();
}

float TrianglePointDistanceSq(const KtTriangle& triangle, const KtVector& point) {
  const KtVector u0 = Sub0(triangle.corner0, point);
  const KtVector u1 = Sub0(triangle.corner1, point);
  const KtVector u2 = Sub0(triangle.corner2, point);
  const float s00 = Dot(u0, u0), s01 = Dot(u0, u1), s02 = Dot(u0, u2);
  const float s11 = Dot(u1, u1), s12 = Dot(u1, u2), s22 = Dot(u2, u2);
  const float x0 = s00 - s01, x1 = s11 - s01, y0 = s00 - s02, y1 = s11 - s12, z0 = s22 - s12, z1 = s22 - s02;
  if (y0 <= 0.0f && x0 <= 0.0f) return s00;
  if (x1 <= 0.0f && y1 <= 0.0f) return s11;
  if (z0 <= 0.0f && z1 <= 0.0f) return s22;
  if (x1 > 0.0f && x0 > 0.0f && (s01 - s12) * x0 + x1 * y0 < 0.0f) return s00 - x0 * x0 / (s00 + s11 - 2.0f * s01);
  if (z0 > 0.0f && y1 > 0.0f && (s12 - s02) * y1 + z0 * x1 < 0.0f) return s11 - y1 * y1 / (s11 + s22 - 2.0f * s12);
  if (y0 > 0.0f && z1 > 0.0f && (s02 - s01) * z1 + z0 * y0 < 0.0f) return s22 - z1 * z1 / (s00 + s22 - 2.0f * s02);
  const float h = Dot(triangle.normal, u0);
  return h * h;
}

float TriangleSegmentDistanceSq(const KtTriangle& triangle, const KtSegment& segment) {
  const KtVector& n = triangle.normal;
  const KtVector k[3] = {triangle.corner0, triangle.corner1, triangle.corner2};
  KtVector e[3], side[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = Sub0(k[(i + 1) % 3], k[i]);
    side[i] = Cross(n, e[i]);
  }
  auto over = [&](const KtVector& x) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 3; ++i) {
      const float w = Dot(side[i], Sub0(x, k[i]));
      positive += w > 0.0f ? 1 : 0;
      negative += w < 0.0f ? 1 : 0;
    }
    return positive == 3 || negative == 3;
  };
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  const float plane = Dot(n, k[0]);
  const float h0 = Dot(n, p0) - plane, h1 = Dot(n, p1) - plane;
  if (h1 * h0 < 0.0f) {
    const float inv = 1.0f / (h0 - h1);
    const KtVector x{(h0 * p1.x - h1 * p0.x) * inv, (h0 * p1.y - h1 * p0.y) * inv, (h0 * p1.z - h1 * p0.z) * inv, 1.0f};
    if (over(x)) return 0.0f;
  }
  const bool in0 = over(p0), in1 = over(p1);
  if (in0 && in1) return h0 * h0 < h1 * h1 ? h0 * h0 : h1 * h1;
  float best = in1 ? h1 * h1 : (in0 ? h0 * h0 : kLargest);
  auto take = [&best](float v) {
    if (v < best) best = v;
  };
  const KtVector ends[2] = {p0, p1};
  for (const KtVector& p : ends) {
    for (int i = 0; i < 3; ++i) take(LengthSq(Sub0(p, k[i])));
  }
  const KtVector d = Sub0(p1, p0);
  const float dd = Dot(d, d);
  for (int i = 0; i < 3; ++i) {
    const KtVector c = Sub0(k[i], p0);
    const float j = Dot(c, d);
    if (j > 0.0f && j < dd) take(Dot(c, c) - j * j / dd);
  }
  for (int i = 0; i < 3; ++i) {
    const float ee = Dot(e[i], e[i]);
    if (!(ee >= kKtCollisionEpsilon)) continue;
    for (const KtVector& p : ends) {
      const KtVector c = Sub0(p, k[i]);
      const float j = Dot(c, e[i]);
      if (j > 0.0f && j < ee) take(Dot(c, c) - j * j / ee);
    }
  }
  for (int i = 0; i < 3; ++i) {
    float v;
    if (InteriorPairDistanceSq(e[i], d, Sub0(k[i], p0), &v)) take(v);
  }
  return best;
}

float TriangleTriangleDistanceSq(const KtTriangle& first, const KtTriangle& second) {
  KtVector a = first.corner0, b = second.corner0;
  if (TriangleTriangleClosestPoints(first, second, &a, &b, 0) != 0) return 0.0f;
  return LengthSq(Sub0(a, b));
}
