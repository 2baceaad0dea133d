#include "collision/tests/triangle_closest_points.h"

#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

constexpr float kLargest = 3.4028235e38f;

bool OverFace(const TriangleSides& t, const KtVector& p) {
  for (int j = 0; j < 3; ++j) {
    if (!(Dot(Sub0(p, t.corner[j]), t.edge_normal[j]) < kKtCollisionEpsilon)) return false;
  }
  return true;
}

// The crossing points of `from`'s edges through `to`, added into sum.
void AddCrossings(const TriangleSides& from, const float* heights, const TriangleSides& to, KtVector* sum, int* count) {
  for (int i = 0; i < 3; ++i) {
    const float h0 = heights[i], h1 = heights[(i + 1) % 3];
    if (!(h0 * h1 < 0.0f)) continue;
    const KtVector p = Mad(from.corner[i], from.edge[i], h0 / (h0 - h1));
    if (!StrictlyInsideTriangle(to, p)) continue;
    *sum = KtVector{sum->x + p.x, sum->y + p.y, sum->z + p.z, sum->w + p.w};
    ++*count;
  }
}

}  // namespace

int32_t TriangleTriangleClosestPoints(const KtTriangle& a, const KtTriangle& b, KtVector* point_on_a,
                                      KtVector* point_on_b, int32_t skip_overlap) {
  const TriangleSides A = TriangleSidesOf(a), B = TriangleSidesOf(b);
  float ha[3], hb[3];
  for (int i = 0; i < 3; ++i) {
    ha[i] = Dot(B.normal, Sub0(A.corner[i], B.corner[0]));
    hb[i] = Dot(A.normal, Sub0(B.corner[i], A.corner[0]));
  }
  if (skip_overlap == 0) {
    KtVector sum{0.0f, 0.0f, 0.0f, 0.0f};
    int count = 0;
    AddCrossings(A, ha, B, &sum, &count);
    AddCrossings(B, hb, A, &sum, &count);
    if (count > 0) {
      const float inv = 1.0f / static_cast<float>(count);
      const KtVector mean{sum.x * inv, sum.y * inv, sum.z * inv, sum.w * inv};
      *point_on_a = mean;
      *point_on_b = mean;
      return 1;
    }
  }
  float best = kLargest;
  auto consider = [&](float d2, const KtVector& on_a, const KtVector& on_b) {
    if (d2 < best) {
      best = d2;
      *point_on_a = on_a;
      *point_on_b = on_b;
    }
  };
  int over = 0;
  for (int i = 0; i < 3; ++i) {
    if (!OverFace(B, A.corner[i])) continue;
    ++over;
    consider(ha[i] * ha[i], A.corner[i], Mad(A.corner[i], B.normal, -ha[i]));
  }
  if (over == 3) return 0;
  over = 0;
  for (int j = 0; j < 3; ++j) {
    if (!OverFace(A, B.corner[j])) continue;
    ++over;
    consider(hb[j] * hb[j], Mad(B.corner[j], A.normal, -hb[j]), B.corner[j]);
  }
  if (over == 3) return 0;
  KtVector ab[3][3];  // ab[i][j] = B_j - A_i
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) ab[i][j] = Sub0(B.corner[j], A.corner[i]);
  }
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) consider(LengthSq(ab[i][j]), A.corner[i], B.corner[j]);
  }
  for (int i = 0; i < 3; ++i) {
    const float length = A.edge_length_sq[i];
    if (!(length > kKtCollisionEpsilon)) continue;
    for (int j = 0; j < 3; ++j) {
      const float t = Dot(ab[i][j], A.edge[i]);
      if (!(t > 0.0f && t < length)) continue;
      consider(LengthSq(ab[i][j]) - t * t / length, Mad(A.corner[i], A.edge[i], t / length), B.corner[j]);
    }
  }
  for (int j = 0; j < 3; ++j) {
    const float length = B.edge_length_sq[j];
    if (!(length > kKtCollisionEpsilon)) continue;
    for (int i = 0; i < 3; ++i) {
      const float t = -Dot(ab[i][j], B.edge[j]);  // (A_i - B_j).eB_j
      if (!(t > 0.0f && t < length)) continue;
      consider(LengthSq(ab[i][j]) - t * t / length, A.corner[i], Mad(B.corner[j], B.edge[j], t / length));
    }
  }
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const KtVector& u = A.edge[i];
      const KtVector& v = B.edge[j];
      const KtVector& r = ab[i][j];
      const float uu = A.edge_length_sq[i], vv = B.edge_length_sq[j], uv = Dot(u, v);
      const float den = uu * vv - uv * uv;
      if (!(den > kKtCollisionEpsilon)) continue;
      const float ru = Dot(r, u), rv = Dot(r, v);
      const float s_num = vv * ru - uv * rv;
      const float t_num = uv * ru - uu * rv;
      if (!(s_num > 0.0f && s_num < den && t_num > 0.0f && t_num < den)) continue;
      const float s = s_num / den, t = t_num / den;
      consider(LengthSq(r) - s * ru + t * rv, Mad(A.corner[i], u, s), Mad(B.corner[j], v, t));
    }
  }
  return 0;
}

int32_t TriangleThickTriangleClosestPoints(const KtTriangle& triangle, const KtThickTriangle& thick,
                                           KtVector* point_on_triangle, KtVector* point_on_thick) {
  const KtTriangle core{thick.corner0, thick.corner1, thick.corner2, thick.normal};
  KtVector q = thick.corner0;
  TriangleTriangleClosestPoints(core, triangle, &q, point_on_triangle, 0);
  return RadiusRule(q, *point_on_triangle, thick.radius, 1, point_on_thick);
}
