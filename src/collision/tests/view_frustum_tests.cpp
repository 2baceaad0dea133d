#include "collision/tests/view_frustum_tests.h"

#include <cfloat>
#include <cmath>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

// The lateral coordinate of lane i: x for lanes 0 and 1, y for 2 and 3.
inline float LateralOf(const KtVector& p, int i) { return i < 2 ? p.x : p.y; }
inline float PlaneValue(const KtViewFrustum& v, int i, const KtVector& p) {
  return Lane(v.side_lateral, i) * LateralOf(p, i) + Lane(v.side_depth, i) * p.z;
}
// The projected radius of the box on side plane i.
inline float PlaneRadius(const KtViewFrustum& v, int i, const KtObb& box) {
  float r = 0.0f;
  for (int k = 0; k < 3; ++k) r += Lane(box.half_extents, k) * std::fabs(PlaneValue(v, i, box.axes[k]));
  return r;
}
inline float ReachZ(const KtObb& box) {
  return box.half_extents.x * std::fabs(box.axes[0].z) + box.half_extents.y * std::fabs(box.axes[1].z) +
         box.half_extents.z * std::fabs(box.axes[2].z);
}
inline KtVector PlaneNormal(const KtViewFrustum& v, int i) {
  const float a = Lane(v.side_lateral, i), b = Lane(v.side_depth, i);
  return i < 2 ? KtVector{a, 0.0f, b, 0.0f} : KtVector{0.0f, a, b, 0.0f};
}

// Squared distance from a point to the segment p + t * d, t in lo..hi.
float PointLineSq(const KtVector& e, const KtVector& p, const KtVector& d, float lo, float hi) {
  const float dd = Dot(d, d);
  float t = dd > 0.0f ? Dot(Sub0(e, p), d) / dd : 0.0f;
  t = t < lo ? lo : (t > hi ? hi : t);
  const KtVector q = Sub0(e, Mad(p, d, t));
  return Dot(q, q);
}

// The separating-axis test of the box against the whole volume: the box's
// axes, the volume's faces, and the box's axes across the volume's edges (the
// four corner edges and the x and y rims of the near face). The volume
// projects from its near corners out along its edges, unbounded.
int32_t BoxVolumeShareAPoint(const KtViewFrustum& view, const KtObb& box) {
  const KtVector& ce = view.corner_edge;
  const KtVector dirs[4] = {{ce.x, ce.y, ce.z, 0.0f},
                            {-ce.x, ce.y, ce.z, 0.0f},
                            {ce.x, -ce.y, ce.z, 0.0f},
                            {-ce.x, -ce.y, ce.z, 0.0f}};
  const float k = view.corner_edge_near;
  auto separates = [&](const KtVector& L) {
    if (!(Dot(L, L) > 0.0f)) return false;
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const KtVector& d : dirs) {
      const float p = Dot(d, L) * k;
      lo = p < lo ? p : lo;
      hi = p > hi ? p : hi;
    }
    for (const KtVector& d : dirs) {
      const float s = Dot(d, L);
      if (s > 0.0f) hi = FLT_MAX;
      if (s < 0.0f) lo = -FLT_MAX;
    }
    const float c = Dot(box.center, L);
    float r = 0.0f;
    for (int i = 0; i < 3; ++i) r += Lane(box.half_extents, i) * (std::fabs(Dot(box.axes[i], L)) + kKtCollisionEpsilon);
    return c - r > hi || c + r < lo;
  };
  for (int i = 0; i < 3; ++i)
    if (separates(box.axes[i])) return 0;
  for (int i = 0; i < 4; ++i)
    if (separates(PlaneNormal(view, i))) return 0;
  if (separates(KtVector{0.0f, 0.0f, 1.0f, 0.0f})) return 0;
  const KtVector rims[2] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 3; ++i) {
    for (const KtVector& d : dirs)
      if (separates(Cross(box.axes[i], d))) return 0;
    for (const KtVector& d : rims)
      if (separates(Cross(box.axes[i], d))) return 0;
  }
  return 1;
}

}  // namespace

int32_t ViewFrustumSphereOverlap(const KtViewFrustum& view, const KtSphere& sphere) {
  const float r = sphere.radius;
  if (view.near_distance > sphere.centre.z + r) return 0;
  for (int i = 0; i < 4; ++i)
    if (PlaneValue(view, i, sphere.centre) + r < 0.0f) return 0;
  return 1;
}

int32_t ViewFrustumSphereTest(const KtViewFrustum& view, const KtSphere& sphere) {
  const float r = sphere.radius;
  const float r2 = r * r;
  const KtVector e{std::fabs(sphere.centre.x), std::fabs(sphere.centre.y), sphere.centre.z, 0.0f};
  const float px = PlaneValue(view, 1, e), py = PlaneValue(view, 3, e);
  if (px + r < 0.0f || py + r < 0.0f || e.z - view.near_distance + r < 0.0f) return 0;
  if (px >= 0.0f && py >= 0.0f) return 1;
  // Outside a side plane: the nearest point lies on a side face, on the corner
  // edge, on a rim of the near face or is the near corner. Faces count at
  // equality (the step above bounds their distance), edges strictly.
  const KtVector nx = PlaneNormal(view, 1), ny = PlaneNormal(view, 3);
  if (px < 0.0f) {
    const KtVector foot = Mad(e, nx, -px);
    if (PlaneValue(view, 3, foot) >= 0.0f && foot.z >= view.near_distance) return 1;
  }
  if (py < 0.0f) {
    const KtVector foot = Mad(e, ny, -py);
    if (PlaneValue(view, 1, foot) >= 0.0f && foot.z >= view.near_distance) return 1;
  }
  const KtVector& ce = view.corner_edge;
  const KtVector corner = Scale0(ce, view.corner_edge_near);
  if (e.x <= corner.x && e.y <= corner.y && e.z <= view.near_distance &&
      view.near_distance - e.z <= r) {
    return 1;  // over the near face
  }
  if (PointLineSq(e, corner, ce, 0.0f, FLT_MAX) < r2) return 1;
  if (PointLineSq(e, KtVector{-corner.x, corner.y, corner.z, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f,
                  2.0f * corner.x) < r2)
    return 1;
  if (PointLineSq(e, KtVector{corner.x, -corner.y, corner.z, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0.0f,
                  2.0f * corner.y) < r2)
    return 1;
  return 0;
}

int32_t ViewFrustumAabbOverlap(const KtViewFrustum& view, const KtAabb& box) {
  if (view.near_distance > box.maximum.z) return 0;
  for (int i = 0; i < 4; ++i) {
    const float a = Lane(view.side_lateral, i), b = Lane(view.side_depth, i);
    const float l0 = i < 2 ? box.minimum.x : box.minimum.y;
    const float l1 = i < 2 ? box.maximum.x : box.maximum.y;
    const float m = std::fmax(a * l0, a * l1) + std::fmax(b * box.minimum.z, b * box.maximum.z);
    if (!(m > 0.0f)) return 0;
  }
  return 1;
}

int32_t ViewFrustumBoxOverlap(const KtViewFrustum& view, const KtAabb& box) { return ViewFrustumAabbOverlap(view, box); }

int32_t ViewFrustumObbOverlap(const KtViewFrustum& view, const KtObb& box) {
  if (view.near_distance > box.center.z + ReachZ(box)) return 0;
  for (int i = 0; i < 4; ++i)
    if (PlaneValue(view, i, box.center) + PlaneRadius(view, i, box) < 0.0f) return 0;
  return 1;
}

int32_t ViewFrustumObbTest(const KtViewFrustum& view, const KtObb& box) {
  const float rz = ReachZ(box);
  if (view.near_distance > box.center.z + rz) return 0;
  bool inside[4];
  int32_t inside_count = 0;
  for (int i = 0; i < 4; ++i) {
    const float v = PlaneValue(view, i, box.center);
    const float r = PlaneRadius(view, i, box);
    if (v + r < 0.0f) return 0;
    inside[i] = v > r;
    inside_count += inside[i] ? 1 : 0;
  }
  if (inside_count == 4) return 1;
  if (view.near_distance < box.center.z - rz) {
    if (inside[0] == inside[1] && inside[2] == inside[3]) return 1;
    if (inside_count == 3) return 1;
  }
  return BoxVolumeShareAPoint(view, box);
}
