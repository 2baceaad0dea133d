#include "collision/tests/triangle_box_closest_points.h"

#include <cmath>

#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"

using namespace collision_lanes;

namespace {

// Box edges of axis i: the other two axes j (the lower, changing fastest)
// and l; edge e (0-3) starts at the corner with bit i clear.
inline void OtherAxes(int i, int* j, int* l) {
  *j = i == 0 ? 1 : 0;
  *l = i == 2 ? 1 : 2;
}
inline int EdgeStartCorner(int i, int e) {
  int j, l;
  OtherAxes(i, &j, &l);
  return ((e & 1) << j) | (((e >> 1) & 1) << l);
}

}  // namespace

int32_t TriangleAabbClosestPoints(const KtTriangle& triangle, const KtAabb& box, KtVector* point_on_triangle,
                                  KtVector* point_on_box, int32_t skip_overlap) {
  const TriangleSides t = TriangleSidesOf(triangle);
  const float* lo_bound = &box.minimum.x;
  const float* hi_bound = &box.maximum.x;
  KtVector corner[8];
  float height[8];
  for (int k = 0; k < 8; ++k) {
    corner[k] = KtVector{(k & 1) ? box.maximum.x : box.minimum.x, (k & 2) ? box.maximum.y : box.minimum.y,
                         (k & 4) ? box.maximum.z : box.minimum.z, 1.0f};
    height[k] = Dot(t.normal, Sub0(corner[k], t.corner[0]));
  }
  const KtVector extent = Sub0(box.maximum, box.minimum);

  if (skip_overlap == 0) {
    KtVector sum{0.0f, 0.0f, 0.0f, 0.0f};
    int count = 0;
    auto add = [&](const KtVector& p) {
      sum = KtVector{sum.x + p.x, sum.y + p.y, sum.z + p.z, sum.w + p.w};
      ++count;
    };
    for (int i = 0; i < 3; ++i) {
      for (int e = 0; e < 4; ++e) {
        const int s = EdgeStartCorner(i, e), u = s | (1 << i);
        const float hs = height[s], hu = height[u];
        if (!(hs * hu < 0.0f)) continue;
        const KtVector p = Mad(corner[s], Sub0(corner[u], corner[s]), hs / (hs - hu));
        if (StrictlyInsideTriangle(t, p)) add(p);
      }
    }
    for (int i = 0; i < 3; ++i) {
      float lo = 0.0f, hi = 1.0f;
      bool outside = false;
      for (int a = 0; a < 3 && !outside; ++a) {
        const float ea = Lane(t.edge[i], a), ca = Lane(t.corner[i], a);
        if (std::fabs(ea) > kKtCollisionEpsilon) {
          const float t1 = (lo_bound[a] - ca) / ea, t2 = (hi_bound[a] - ca) / ea;
          lo = std::fmax(lo, std::fmin(t1, t2));
          hi = std::fmin(hi, std::fmax(t1, t2));
        } else {
          outside = !(ca >= lo_bound[a] && ca <= hi_bound[a]);
        }
      }
      if (!outside && hi > lo) add(Mad(t.corner[i], t.edge[i], (lo + hi) * 0.5f));
    }
    if (count > 0) {
      const float inv = 1.0f / static_cast<float>(count);
      const KtVector mean{sum.x * inv, sum.y * inv, sum.z * inv, sum.w * inv};
      *point_on_triangle = mean;
      *point_on_box = mean;
      return 1;
    }
  }

  BestPair best;
  int over = 0;
  for (int k = 0; k < 8; ++k) {
    if (!StrictlyInsideTriangle(t, corner[k])) continue;
    ++over;
    best.Consider(height[k] * height[k], Mad(corner[k], t.normal, -height[k]), corner[k]);
  }
  if (over == 8) return best.Write(point_on_triangle, point_on_box);
  for (int i = 0; i < 3; ++i) {
    const KtVector q = Max(box.minimum, Min(box.maximum, t.corner[i]));
    best.Consider(LengthSq(Sub0(q, t.corner[i])), t.corner[i], q);
  }
  // All three corners inside the slabs of two axes: the triangle lies in one
  // column of the box and its corners' clamps are the nearest features.
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3;
    bool all = true;
    for (int i = 0; i < 3 && all; ++i) {
      const float ca = Lane(t.corner[i], a), cb = Lane(t.corner[i], b);
      all = lo_bound[a] < ca && ca < hi_bound[a] && lo_bound[b] < cb && cb < hi_bound[b];
    }
    if (all) return best.Write(point_on_triangle, point_on_box);
  }
  for (int i = 0; i < 3; ++i) {
    const float length = t.edge_length_sq[i];
    // A zero-length edge has no interior point (its corners stand for it).
    if (!(length > 0.0f)) continue;
    for (int k = 0; k < 8; ++k) {
      const KtVector r = Sub0(corner[k], t.corner[i]);
      const float s = Dot(r, t.edge[i]);
      if (!(s > 0.0f && s < length)) continue;
      best.Consider(LengthSq(r) - s * s / length, Mad(t.corner[i], t.edge[i], s / length), corner[k]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    const KtVector& u = t.edge[i];
    const float uu = t.edge_length_sq[i];
    for (int a = 0; a < 3; ++a) {
      const float ea = Lane(extent, a);
      const float uv = Lane(u, a) * ea, vv = ea * ea;
      const float den = uu * vv - uv * uv;
      if (!(den > kKtCollisionEpsilon)) continue;
      for (int e = 0; e < 4; ++e) {
        const KtVector& start = corner[EdgeStartCorner(a, e)];
        const KtVector r = Sub0(start, t.corner[i]);
        const float ru = Dot(r, u), rv = Lane(r, a) * ea;
        const float s = (vv * ru - uv * rv) / den;
        const float tt = (uv * ru - uu * rv) / den;
        if (!(s > 0.0f && s < 1.0f && tt > 0.0f && tt < 1.0f)) continue;
        const KtVector on_triangle = Mad(t.corner[i], u, s);
        KtVector on_box = start;
        Lane(on_box, a) += tt * ea;
        best.Consider(LengthSq(Sub0(on_triangle, on_box)), on_triangle, on_box);
      }
    }
  }
  return best.Write(point_on_triangle, point_on_box);
}

int32_t TriangleObbClosestPoints(const KtTriangle& triangle, const KtObb& box, KtVector* point_on_triangle,
                                 KtVector* point_on_obb, int32_t skip_overlap) {
  KtTriangle local;
  TriangleToLocal(&local, AsTransform(box), triangle);
  const KtVector& h = box.half_extents;
  const KtAabb aabb{KtVector{-h.x, -h.y, -h.z, 1.0f}, KtVector{h.x, h.y, h.z, 1.0f}};
  KtVector p, q;
  const int32_t result = TriangleAabbClosestPoints(local, aabb, &p, &q, skip_overlap);
  auto place = [&](const KtVector& k) {
    const KtVector* rows[4] = {&box.axes[0], &box.axes[1], &box.axes[2], &box.center};
    const float c[4] = {k.x, k.y, k.z, k.w};
    KtVector out{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
      out.x += c[i] * rows[i]->x;
      out.y += c[i] * rows[i]->y;
      out.z += c[i] * rows[i]->z;
      out.w += c[i] * rows[i]->w;
    }
    return out;
  };
  *point_on_triangle = place(p);
  *point_on_obb = place(q);
  return result;
}

int32_t AabbThickTriangleClosestPoints(const KtAabb& box, const KtThickTriangle& triangle, KtVector* point_on_box,
                                       KtVector* point_on_thick_triangle, int32_t skip_overlap) {
  const KtTriangle core{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal};
  KtVector q;
  TriangleAabbClosestPoints(core, box, &q, point_on_box, skip_overlap);
  return RadiusRule(q, *point_on_box, triangle.radius, skip_overlap == 0 ? 1 : 0, point_on_thick_triangle);
}
