#include "collision/tests/frustum_classify.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/view_frustum_tests.h"

using namespace collision_lanes;

namespace {

// The twelve edges of a frustum whose corners are ordered like a box's.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

inline float SignedDistance(const KtPlane& plane, const KtVector& p) { return Dot(plane, p) - plane.w; }

}  // namespace

int32_t FrustumAabbClassify(const KtFrustum& frustum, const KtAabb& box) {
#if defined(__SSE2__)
  // The eight box corners as two four-lane vectors: the x-y combinations
  // (x fastest) of the min and the max z face; per corner the smallest signed
  // distance over the planes so far.
  __m128 lo = _mm_load_ps(&frustum.corners[0].x), hi = lo;
  for (int i = 1; i < 8; ++i) {
    const __m128 c = _mm_load_ps(&frustum.corners[i].x);
    lo = _mm_min_ps(lo, c);
    hi = _mm_max_ps(hi, c);
  }
  const __m128 bmin = _mm_load_ps(&box.minimum.x), bmax = _mm_load_ps(&box.maximum.x);
  // x, y, z only: box.max < lo or hi < box.min on any of them.
  if ((_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(bmax, lo), _mm_cmplt_ps(hi, bmin))) & 7) != 0) {
    return kKtFrustumClassOutside;
  }
  const __m128 xs = _mm_setr_ps(box.minimum.x, box.maximum.x, box.minimum.x, box.maximum.x);
  const __m128 ys = _mm_setr_ps(box.minimum.y, box.minimum.y, box.maximum.y, box.maximum.y);
  const __m128 z0 = _mm_set1_ps(box.minimum.z), z1 = _mm_set1_ps(box.maximum.z);
  const __m128 zero = _mm_setzero_ps();
  __m128 least0 = _mm_set1_ps(HUGE_VALF), least1 = least0;
  for (int j = 0; j < kKtFrustumPlaneCount; ++j) {
    const KtPlane& p = frustum.planes[j];
    const __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), xs), _mm_mul_ps(_mm_set1_ps(p.y), ys));
    const __m128 nz = _mm_set1_ps(p.z), w = _mm_set1_ps(p.w);
    const __m128 s0 = _mm_sub_ps(_mm_add_ps(xy, _mm_mul_ps(nz, z0)), w);
    const __m128 s1 = _mm_sub_ps(_mm_add_ps(xy, _mm_mul_ps(nz, z1)), w);
    if ((_mm_movemask_ps(_mm_cmplt_ps(s0, zero)) & _mm_movemask_ps(_mm_cmplt_ps(s1, zero))) == 0xF) {
      return kKtFrustumClassOutside;
    }
    least0 = _mm_min_ps(least0, s0);
    least1 = _mm_min_ps(least1, s1);
  }
  const int inside = _mm_movemask_ps(_mm_cmpge_ps(least0, zero)) | (_mm_movemask_ps(_mm_cmpge_ps(least1, zero)) << 4);
  if (inside == 0xFF) return kKtFrustumClassInside;
  if (inside != 0) return kKtFrustumClassIntersecting;
#else
  KtVector lo = frustum.corners[0], hi = frustum.corners[0];
  for (int i = 1; i < 8; ++i) {
    lo = Min(lo, frustum.corners[i]);
    hi = Max(hi, frustum.corners[i]);
  }
  if (box.maximum.x < lo.x || box.maximum.y < lo.y || box.maximum.z < lo.z || hi.x < box.minimum.x ||
      hi.y < box.minimum.y || hi.z < box.minimum.z) {
    return kKtFrustumClassOutside;
  }
  // The eight box corners (x fastest) and each one's smallest signed distance.
  float smallest[8];
  for (float& v : smallest) v = HUGE_VALF;
  for (int j = 0; j < kKtFrustumPlaneCount; ++j) {
    const KtPlane& p = frustum.planes[j];
    bool all_out = true;
    for (int k = 0; k < 8; ++k) {
      const float x = (k & 1) ? box.maximum.x : box.minimum.x, y = (k & 2) ? box.maximum.y : box.minimum.y;
      const float z = (k & 4) ? box.maximum.z : box.minimum.z;
      const float s = ((p.x * x + p.y * y) + p.z * z) - p.w;
      all_out = all_out && s < 0.0f;
      smallest[k] = s < smallest[k] ? s : smallest[k];
    }
    if (all_out) return kKtFrustumClassOutside;
  }
  int32_t inside = 0;
  for (int k = 0; k < 8; ++k) inside += smallest[k] >= 0.0f ? 1 : 0;
  if (inside == 8) return kKtFrustumClassInside;
  if (inside > 0) return kKtFrustumClassIntersecting;
#endif
  // Edge axes, in doubled coordinates about the box centre.
  const KtVector sum = Add(box.minimum, box.maximum);
  const KtVector S = Sub0(box.maximum, box.minimum);
  KtVector doubled[8];
  for (int i = 0; i < 8; ++i) doubled[i] = Sub0(Scale0(frustum.corners[i], 2.0f), sum);
  const KtVector units[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  for (const auto& edge : kEdges) {
    const KtVector G = Sub0(doubled[edge[1]], doubled[edge[0]]);
    for (const KtVector& u : units) {
      const KtVector L = Cross(u, G);
      const float R = std::fabs(L.x) * S.x + std::fabs(L.y) * S.y + std::fabs(L.z) * S.z + kKtCollisionEpsilon;
      bool above = true, below = true;
      for (const KtVector& c : doubled) {
        const float p = Dot(c, L);
        above = above && p > R;
        below = below && p < -R;
      }
      if (above || below) return kKtFrustumClassOutside;
    }
  }
  return kKtFrustumClassIntersecting;
}

int32_t FrustumObbClassify(const KtFrustum& frustum, const KtObb& box) {
  KtFrustum local;
  FrustumToLocal(&local, AsTransform(box), frustum);
  KtAabb b;
  HalfExtentsToAabb(&b, box.half_extents);
  return FrustumAabbClassify(local, b);
}

int32_t FrustumSphereClassify(const KtFrustum& frustum, const KtSphere& sphere) {
  const KtVector& c = sphere.centre;
  const float r = sphere.radius;
  float s[6];
  float smin = HUGE_VALF;
  for (int j = 0; j < 6; ++j) {
    s[j] = SignedDistance(frustum.planes[j], c);
    smin = s[j] < smin ? s[j] : smin;
  }
  if (smin < -r) return kKtFrustumClassOutside;
  if (smin > r) return kKtFrustumClassInside;
  const float r2 = r * r;
  for (const KtVector& k : frustum.corners) {
    const KtVector d = Sub0(k, c);
    if (r2 > Dot(d, d)) return kKtFrustumClassIntersecting;
  }
  for (const auto& edge : kEdges) {
    const KtVector& a = frustum.corners[edge[0]];
    const KtVector& b = frustum.corners[edge[1]];
    const KtVector ab = Sub0(b, a);
    const KtVector ca = Sub0(c, a);
    const float t0 = Dot(ca, ab), t1 = Dot(Sub0(c, b), ab);
    const float ll = Dot(ab, ab);
    if (((t0 > 0.0f && t1 < 0.0f) || (t0 < 0.0f && t1 > 0.0f)) && ll > 0.0f && r2 > Dot(ca, ca) - t0 * t0 / ll) {
      return kKtFrustumClassIntersecting;
    }
  }
  auto pair_inside = [&](int p) { return s[2 * p] > 0.0f && s[2 * p + 1] > 0.0f; };
  if (pair_inside(0) && pair_inside(1) && s[4] > -r && s[5] > -r) return kKtFrustumClassIntersecting;
  if (pair_inside(1)) {
    if (!pair_inside(2)) return kKtFrustumClassOutside;
    if (s[0] > -r && s[1] > -r) return kKtFrustumClassIntersecting;
  }
  if (pair_inside(2) && pair_inside(0) && s[2] > -r && s[3] > -r) return kKtFrustumClassIntersecting;
  return kKtFrustumClassOutside;
}

int32_t ViewFrustumObbClassify(const KtViewFrustum& view, const KtObb& box) {
  KtObb b = box;
  b.half_extents = {std::fmax(box.half_extents.x, kKtCollisionEpsilon), std::fmax(box.half_extents.y, kKtCollisionEpsilon),
                    std::fmax(box.half_extents.z, kKtCollisionEpsilon), std::fmax(box.half_extents.w, 0.0f)};
  const KtVector& h = b.half_extents;
  const KtVector& m = b.center;
  const float rz = std::fabs(b.axes[0].z) * h.x + std::fabs(b.axes[1].z) * h.y + std::fabs(b.axes[2].z) * h.z;
  if (view.near_distance > m.z + rz) return kKtFrustumClassOutside;
  bool all_inside = true;
  for (int i = 0; i < 4; ++i) {
    const float a = Lane(view.side_lateral, i), d = Lane(view.side_depth, i);
    auto lateral = [i](const KtVector& v) { return i < 2 ? v.x : v.y; };
    const float V = a * lateral(m) + d * m.z;
    float R = 0.0f;
    for (int k = 0; k < 3; ++k) R += std::fabs(a * lateral(b.axes[k]) + d * b.axes[k].z) * Lane(h, k);
    if (V + R < 0.0f) return kKtFrustumClassOutside;
    all_inside = all_inside && V - R > 0.0f;
  }
  if (all_inside) return m.z - rz > view.near_distance ? kKtFrustumClassInside : kKtFrustumClassIntersecting;
  return ViewFrustumObbTest(view, b) ? kKtFrustumClassIntersecting : kKtFrustumClassOutside;
}

int32_t ViewFrustumAabbClassify(const KtViewFrustum& view, const KtAabb& box) {
  if (view.near_distance > box.maximum.z) return kKtFrustumClassOutside;
  bool all_inside = true;
  for (int i = 0; i < 4; ++i) {
    const float a = Lane(view.side_lateral, i), d = Lane(view.side_depth, i);
    const float l[2] = {i < 2 ? box.minimum.x : box.minimum.y, i < 2 ? box.maximum.x : box.maximum.y};
    const float z[2] = {box.minimum.z, box.maximum.z};
    bool any_positive = false;
    for (float lv : l)
      for (float zv : z) {
        const float v = a * lv + d * zv;
        any_positive = any_positive || v > 0.0f;
        all_inside = all_inside && v >= 0.0f;
      }
    if (!any_positive) return kKtFrustumClassOutside;
  }
  if (view.near_distance > box.minimum.z) return kKtFrustumClassIntersecting;
  return all_inside ? kKtFrustumClassInside : kKtFrustumClassIntersecting;
}

int32_t ViewFrustumSphereClassify(const KtViewFrustum& view, const KtSphere& sphere) {
  const KtVector& c = sphere.centre;
  const float r = sphere.radius;
  if (view.near_distance > c.z + r) return kKtFrustumClassOutside;
  bool all_inside = true;
  for (int i = 0; i < 4; ++i) {
    const float V = Lane(view.side_lateral, i) * (i < 2 ? c.x : c.y) + Lane(view.side_depth, i) * c.z;
    if (V + r < 0.0f) return kKtFrustumClassOutside;
    all_inside = all_inside && V - r > 0.0f;
  }
  if (all_inside) return c.z - r >= view.near_distance ? kKtFrustumClassInside : kKtFrustumClassIntersecting;
  const KtVector q{std::fabs(c.x), std::fabs(c.y), c.z, 0.0f};
  const float a1 = view.side_lateral.y, b1 = view.side_depth.y;
  const float a3 = view.side_lateral.w, b3 = view.side_depth.w;
  const float o = a1 * q.x + b1 * q.z;
  const float u = a3 * q.y + b3 * q.z;
  if (o >= 0.0f && u >= 0.0f) return kKtFrustumClassIntersecting;
  const float z1 = q.z - b1 * o;
  if (a3 * q.y + b3 * z1 >= 0.0f && view.near_distance <= z1) return kKtFrustumClassIntersecting;
  const float z2 = q.z - b3 * u;
  if (a1 * q.x + b1 * z2 >= 0.0f && view.near_distance <= z2) return kKtFrustumClassIntersecting;
  const float k = std::fmax(Dot(view.corner_edge, q), view.corner_edge_near);
  const KtVector d = Sub0(Scale0(view.corner_edge, k), q);
  const float r2 = r * r;
  if (Dot(d, d) < r2) return kKtFrustumClassIntersecting;
  if (d.y > 0.0f && d.x * d.x + d.z * d.z < r2) return kKtFrustumClassIntersecting;
  if (d.x > 0.0f && d.y * d.y + d.z * d.z < r2) return kKtFrustumClassIntersecting;
  return kKtFrustumClassOutside;
}
