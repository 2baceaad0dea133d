#include "collision/tests/pair_frames.h"

#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"

using namespace collision_lanes;

namespace {

// Local coordinates of a parent-space point (w kept).
KtVector DirectionToLocal(const KtTransform& t, const KtVector& v) {
  KtVector out;
  RotateByRows(&out, v, t.row0, t.row1, t.row2);
  return out;
}
KtVector PointToLocal(const KtTransform& t, const KtVector& p) {
  KtVector out = DirectionToLocal(t, Sub0(p, t.translation));
  out.w = p.w;
  return out;
}
KtVector PlacePoint(const KtTransform& t, const KtVector& p) {
  return {p.x * t.row0.x + p.y * t.row1.x + p.z * t.row2.x + t.translation.x,
          p.x * t.row0.y + p.y * t.row1.y + p.z * t.row2.y + t.translation.y,
          p.x * t.row0.z + p.y * t.row1.z + p.z * t.row2.z + t.translation.z, p.w};
}
KtVector PlaceDirection(const KtTransform& t, const KtVector& v) {
  return {v.x * t.row0.x + v.y * t.row1.x + v.z * t.row2.x, v.x * t.row0.y + v.y * t.row1.y + v.z * t.row2.y,
          v.x * t.row0.z + v.y * t.row1.z + v.z * t.row2.z, v.w};
}

}  // namespace

void ObbToLocal(KtObb* out, const KtTransform& t, const KtObb& in) {
  out->half_extents = in.half_extents;
  for (int i = 0; i < 3; ++i) out->axes[i] = DirectionToLocal(t, in.axes[i]);
  out->center = PointToLocal(t, in.center);
}

void AabbToLocalObb(KtObb* out, const KtTransform& t, const KtAabb& in) {
  out->half_extents = {(in.maximum.x - in.minimum.x) * 0.5f, (in.maximum.y - in.minimum.y) * 0.5f,
                       (in.maximum.z - in.minimum.z) * 0.5f, (in.maximum.w - in.minimum.w) * 0.5f};
  out->axes[0] = {t.row0.x, t.row1.x, t.row2.x, 0.0f};
  out->axes[1] = {t.row0.y, t.row1.y, t.row2.y, 0.0f};
  out->axes[2] = {t.row0.z, t.row1.z, t.row2.z, 0.0f};
  const KtVector c{(in.minimum.x + in.maximum.x) * 0.5f, (in.minimum.y + in.maximum.y) * 0.5f,
                   (in.minimum.z + in.maximum.z) * 0.5f, 1.0f};
  out->center = PointToLocal(t, c);
}

void CapsuleToLocal(KtCapsule* out, const KtTransform& t, const KtCapsule& in) {
  out->point0 = PointToLocal(t, in.point0);
  out->point1 = PointToLocal(t, in.point1);
  out->radius = in.radius;
}

void CylinderToLocal(KtCylinder* out, const KtTransform& t, const KtCylinder& in) {
  out->point0 = PointToLocal(t, in.point0);
  out->point1 = PointToLocal(t, in.point1);
  out->radius = in.radius;
}

void SegmentToLocal(KtSegment* out, const KtTransform& t, const KtSegment& in) {
  out->point0 = PointToLocal(t, in.point0);
  out->point1 = PointToLocal(t, in.point1);
}

void SphereToLocal(KtSphere* out, const KtTransform& t, const KtSphere& in) {
  out->centre = PointToLocal(t, in.centre);
  out->centre.w = 1.0f;
  out->radius = in.radius;
}

void TriangleToLocal(KtTriangle* out, const KtTransform& t, const KtTriangle& in) {
  out->corner0 = PointToLocal(t, in.corner0);
  out->corner1 = PointToLocal(t, in.corner1);
  out->corner2 = PointToLocal(t, in.corner2);
  out->normal = DirectionToLocal(t, in.normal);
}

void ThickTriangleToLocal(KtThickTriangle* out, const KtTransform& t, const KtThickTriangle& in) {
  TriangleToLocal(reinterpret_cast<KtTriangle*>(out), t, reinterpret_cast<const KtTriangle&>(in));
  out->radius = in.radius;
}

void DiscToLocal(KtDisc* out, const KtTransform& t, const KtDisc& in) {
  out->centre = PointToLocal(t, in.centre);
  out->normal = DirectionToLocal(t, in.normal);
  out->radius = in.radius;
}

void RayToLocal(KtRay* out, const KtTransform& t, const KtRay& in) {
  out->origin = PointToLocal(t, in.origin);
  out->direction = DirectionToLocal(t, in.direction);
}

void PlaneToLocal(KtPlane* out, const KtTransform& t, const KtPlane& in) {
  const KtVector n = in;
  *out = KtVector{Dot(n, t.row0), Dot(n, t.row1), Dot(n, t.row2), n.w - Dot(n, t.translation)};
}

void FrustumToLocal(KtFrustum* out, const KtTransform& t, const KtFrustum& in) {
  for (int i = 0; i < 8; ++i) out->corners[i] = PointToLocal(t, in.corners[i]);
  for (int i = 0; i < kKtFrustumPlaneCount; ++i) PlaneToLocal(&out->planes[i], t, in.planes[i]);
}

void TransformObb(KtObb* out, const KtTransform& t, const KtObb& in) {
  out->half_extents = in.half_extents;
  for (int i = 0; i < 3; ++i) out->axes[i] = PlaceDirection(t, in.axes[i]);
  out->center = PlacePoint(t, in.center);
}

void TransformAabbToObb(KtObb* out, const KtTransform& t, const KtAabb& in) {
  out->half_extents = {(in.maximum.x - in.minimum.x) * 0.5f, (in.maximum.y - in.minimum.y) * 0.5f,
                       (in.maximum.z - in.minimum.z) * 0.5f, in.maximum.w};
  out->axes[0] = t.row0;
  out->axes[1] = t.row1;
  out->axes[2] = t.row2;
  const KtVector c{(in.minimum.x + in.maximum.x) * 0.5f, (in.minimum.y + in.maximum.y) * 0.5f,
                   (in.minimum.z + in.maximum.z) * 0.5f, t.translation.w};
  out->center = PlacePoint(t, c);
}

void TransformCapsule(KtCapsule* out, const KtTransform& t, const KtCapsule& in) {
  out->point0 = PlacePoint(t, in.point0);
  out->point1 = PlacePoint(t, in.point1);
  out->radius = in.radius;
}

void TransformCylinder(KtCylinder* out, const KtTransform& t, const KtCylinder& in) {
  out->point0 = PlacePoint(t, in.point0);
  out->point1 = PlacePoint(t, in.point1);
  out->radius = in.radius;
}

void TransformSegment(KtSegment* out, const KtTransform& t, const KtSegment& in) {
  out->point0 = PlacePoint(t, in.point0);
  out->point1 = PlacePoint(t, in.point1);
}

void TransformSphere(KtSphere* out, const KtTransform& t, const KtSphere& in) {
  out->centre = PlacePoint(t, in.centre);
  out->radius = in.radius;
}

void TransformTriangle(KtTriangle* out, const KtTransform& t, const KtTriangle& in) {
  out->corner0 = PlacePoint(t, in.corner0);
  out->corner1 = PlacePoint(t, in.corner1);
  out->corner2 = PlacePoint(t, in.corner2);
  out->normal = PlaceDirection(t, in.normal);
}

void TransformThickTriangle(KtThickTriangle* out, const KtTransform& t, const KtThickTriangle& in) {
  TransformTriangle(reinterpret_cast<KtTriangle*>(out), t, reinterpret_cast<const KtTriangle&>(in));
  out->radius = in.radius;
}

void TransformDisc(KtDisc* out, const KtTransform& t, const KtDisc& in) {
  out->centre = PlacePoint(t, in.centre);
  out->normal = PlaceDirection(t, in.normal);
  out->radius = in.radius;
}

void TransformRay(KtRay* out, const KtTransform& t, const KtRay& in) {
  out->origin = PlacePoint(t, in.origin);
  out->direction = PlaceDirection(t, in.direction);
}

void TransformPlane(KtPlane* out, const KtTransform& t, const KtPlane& in) {
  const KtVector local = in;
  KtVector n = PlaceDirection(t, local);
  n.w = local.w + Dot(n, t.translation);
  *out = n;
}

void TransformFrustum(KtFrustum* out, const KtTransform& t, const KtFrustum& in) {
  for (int i = 0; i < 8; ++i) out->corners[i] = PlacePoint(t, in.corners[i]);
  for (int i = 0; i < kKtFrustumPlaneCount; ++i) TransformPlane(&out->planes[i], t, in.planes[i]);
}

void HalfExtentsToAabb(KtAabb* out, const KtVector& h) {
  out->minimum = {-h.x, -h.y, -h.z, 1.0f};
  out->maximum = {h.x, h.y, h.z, 1.0f};
}

void MakeViewFrustum(KtFrustum* out, const KtTransform& camera, const KtViewFrustum& view) {
  const KtVector& a = view.side_lateral;
  const KtVector& b = view.side_depth;
  const KtPlane local[6] = {{a.y, 0.0f, b.y, 0.0f},
                            {a.x, 0.0f, b.x, 0.0f},
                            {0.0f, a.w, b.w, 0.0f},
                            {0.0f, a.z, b.z, 0.0f},
                            {0.0f, 0.0f, 1.0f, view.near_distance},
                            {0.0f, 0.0f, -1.0f, -kKtRayReach}};
  for (int i = 0; i < 6; ++i) PlaneToLocal(&out->planes[i], camera, local[i]);
  // The eye is where the side planes meet: the camera origin placed back into
  // the world (the inverse of the rigid camera matrix), and depth runs along
  // the near plane's normal.
  const KtVector eye = PointToLocal(camera, KtVector{0.0f, 0.0f, 0.0f, 1.0f});
  const KtVector forward = out->planes[4];
  const KtVector edges[4] = {Cross(out->planes[0], out->planes[2]), Cross(out->planes[1], out->planes[2]),
                             Cross(out->planes[0], out->planes[3]), Cross(out->planes[1], out->planes[3])};
  for (int i = 0; i < 4; ++i) {
    const float depth = Dot(edges[i], forward);
    const float unit = depth != 0.0f ? 1.0f / depth : 0.0f;
    out->corners[i] = Mad(eye, edges[i], view.near_distance * unit);
    out->corners[i + 4] = Mad(eye, edges[i], kKtRayReach * unit);
    out->corners[i].w = out->corners[i + 4].w = 1.0f;
  }
}
