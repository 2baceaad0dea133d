#include "collision/tests/cylinder_disc_planes_rays.h"

#include <cmath>

#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/point_distances.h"
#include "kernel/engine_math.h"

using namespace collision_lanes;

int32_t PlaneDiscOverlap(const KtPlane& plane, const KtDisc& disc) {
  const float s = Dot(plane, disc.centre) - plane.w;
  const float k = Dot(plane, disc.normal);
  return (1.0f - k * k) * disc.radius * disc.radius > s * s ? 1 : 0;
}

int32_t PlaneCylinderOverlap(const KtPlane& plane, const KtCylinder& cylinder) {
  if (PlaneSegmentOverlap(plane, KtSegment{cylinder.point0, cylinder.point1})) return 1;
  const KtVector u = Normalize(Sub0(cylinder.point1, cylinder.point0));
  const KtVector n{plane.x, plane.y, plane.z, 0.0f};
  // The plane's normal in a frame whose z axis is the cylinder's axis: the
  // rotation about v that carries u onto z.
  const KtVector v{u.y, -u.x, 0.0f, 0.0f};
  const float f = v.x * v.x + v.y * v.y;
  KtVector e = n;
  if (f >= kKtCollisionEpsilon) {
    const KtVector vn = Cross(v, n);
    const float along = (1.0f - u.z) / f * Dot(n, v);
    e = KtVector{vn.x + u.z * n.x + along * v.x, vn.y + u.z * n.y + along * v.y, vn.z + u.z * n.z + along * v.z, 0.0f};
  }
  const float r2 = cylinder.radius * cylinder.radius;
  const float ex2 = e.x * e.x, ey2 = e.y * e.y;
  const float m = ex2 >= ey2 ? ex2 : ey2, o = ex2 >= ey2 ? ey2 : ex2;
  // A plane parallel to the end discs cuts them in no line: the axis test
  // above has decided.
  if (!(m > 0.0f)) return 0;
  const KtVector* ends[2] = {&cylinder.point1, &cylinder.point0};
  for (const KtVector* p : ends) {
    const float g = plane.w - Dot(n, *p);
    const float s = g * g;
    // The discriminant of the line where the plane cuts the end disc's plane
    // against the end circle.
    if (m * m * r2 - m * s + o * m * r2 >= 0.0f) return 1;
  }
  return 0;
}

int32_t RayDiscCast(const KtRay& ray, const KtDisc& disc, float* t) {
  const float dn = Dot(ray.direction, disc.normal);
  const float num = Dot(Sub0(disc.centre, ray.origin), disc.normal);
  if (std::fabs(dn) <= kKtCollisionEpsilon) return 0;
  if ((dn > kKtCollisionEpsilon && num < 0.0f) || (dn < -kKtCollisionEpsilon && num > 0.0f)) return 0;
  const float h = num / dn;
  if (!DiscAxisContainsPoint(disc, Mad(ray.origin, ray.direction, h))) return 0;
  *t = h;
  return 1;
}

int32_t RayCylinderCast(const KtRay& ray, const KtCylinder& cylinder, float* t) {
  const KtVector m = Sub0(ray.origin, cylinder.point0);
  const KtVector d = Sub0(cylinder.point1, cylinder.point0);
  const KtVector& dir = ray.direction;
  const float md = Dot(m, d), nd = Dot(dir, d), mm = Dot(m, m), dd = Dot(d, d);
  const float r2 = cylinder.radius * cylinder.radius;
  KtDisc end;
  if (!(dd > 0.0f)) {
    CylinderSectionDisc(&end, cylinder, 0.0f);
    return RayDiscCast(ray, end, t);
  }
  if (md > 0.0f && md < dd && mm - md * md / dd <= r2) {
    *t = 0.0f;
    return 1;
  }
  // a h^2 + 2 b h + c = 0 where the ray meets the infinite side surface.
  const KtVector l = Cross(d, dir), mc = Cross(d, m);
  const float a = Dot(l, l), b = Dot(l, mc), c = Dot(mc, mc) - dd * r2;
  float end_t;
  if (a >= kKtCollisionEpsilon) {
    const float disc = b * b - a * c;
    if (disc < 0.0f) return 0;
    const float s = disc > 0.0f ? std::sqrt(disc) : 0.0f;
    if (b + s > 0.0f) {
      // The entering root lies behind the origin. With the other root behind
      // too the ray leaves; otherwise the origin lies within the side's reach
      // beyond an end (it is not inside), and that end disc is the way in.
      if (b - s > 0.0f) return 0;
      end_t = md <= 0.0f ? 0.0f : 1.0f;
    } else {
      const float h = -(b + s) / a;
      const float y = md + h * nd;
      if (y >= 0.0f && y <= dd) {
        *t = h;
        return 1;
      }
      end_t = y < 0.0f ? 0.0f : 1.0f;
    }
  } else {
    // Parallel to the axis: outside the radius it never meets the side.
    if (c > 0.0f) return 0;
    end_t = nd >= 0.0f ? 0.0f : 1.0f;
  }
  CylinderSectionDisc(&end, cylinder, end_t);
  return RayDiscCast(ray, end, t);
}

void AxisRotationEntry(KtTransform* out, const KtVector& axis, float sine, float cosine) {
  KtMatrix rotation;
  AxisAngleRotation(&rotation, &axis, sine, cosine);
  KtVector* rows[4] = {&out->row0, &out->row1, &out->row2, &out->translation};
  for (int r = 0; r < 4; ++r) *rows[r] = KtVector{rotation.m[r][0], rotation.m[r][1], rotation.m[r][2], rotation.m[r][3]};
}
