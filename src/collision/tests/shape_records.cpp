#include "collision/tests/shape_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

// The disc rule: the reach of a circle of radius r around the axis n, each
// lane at least the margin.
KtVector DiscExtent(const KtVector& n, float r) {
  const float xx = n.x * n.x, yy = n.y * n.y, zz = n.z * n.z;
  auto root = [](float s) { return s > 0.0f ? std::sqrt(s) : 0.0f; };
  KtVector e{r * root(yy + zz), r * root(xx + zz), r * root(xx + yy), 0.0f};
  if (e.x < kKtCollisionEpsilon) e.x = kKtCollisionEpsilon;
  if (e.y < kKtCollisionEpsilon) e.y = kKtCollisionEpsilon;
  if (e.z < kKtCollisionEpsilon) e.z = kKtCollisionEpsilon;
  return e;
}

// Bounds never thinner than the margin on any lane, w included.
void MinimumExtent(KtAabb* box) {
  for (int i = 0; i < 4; ++i) {
    if (Lane(box->maximum, i) - Lane(box->minimum, i) < kKtCollisionEpsilon) {
      Lane(box->maximum, i) = Lane(box->minimum, i) + kKtCollisionEpsilon;
    }
  }
}

}  // namespace

void ComputeSphereAabb(KtAabb* out, const KtSphere& sphere) {
  const float r = sphere.radius;
  out->minimum = {sphere.centre.x - r, sphere.centre.y - r, sphere.centre.z - r, sphere.centre.w};
  out->maximum = {sphere.centre.x + r, sphere.centre.y + r, sphere.centre.z + r, sphere.centre.w};
}

void ComputeCapsuleAabb(KtAabb* out, const KtCapsule& capsule) {
  const float r = capsule.radius;
  const KtVector lo = Min(capsule.point0, capsule.point1);
  const KtVector hi = Max(capsule.point0, capsule.point1);
  out->minimum = {lo.x - r, lo.y - r, lo.z - r, lo.w};
  out->maximum = {hi.x + r, hi.y + r, hi.z + r, hi.w};
}

void ComputeCylinderAabb(KtAabb* out, const KtCylinder& cylinder) {
  const KtVector e = DiscExtent(Normalize(Sub0(cylinder.point1, cylinder.point0)), cylinder.radius);
  out->minimum = Sub(Min(cylinder.point0, cylinder.point1), e);
  out->maximum = Add(Max(cylinder.point0, cylinder.point1), e);
}

void ComputeDiscAabb(KtAabb* out, const KtDisc& disc) {
  const KtVector e = DiscExtent(disc.normal, disc.radius);
  out->minimum = Sub(disc.centre, e);
  out->maximum = Add(disc.centre, e);
}

void ComputeSegmentAabb(KtAabb* out, const KtSegment& segment) {
  out->minimum = Min(segment.point0, segment.point1);
  out->maximum = Max(segment.point0, segment.point1);
  MinimumExtent(out);
}

void ComputeTriangleAabb(KtAabb* out, const KtTriangle& triangle) {
  out->minimum = Min(Min(triangle.corner0, triangle.corner1), triangle.corner2);
  out->maximum = Max(Max(triangle.corner0, triangle.corner1), triangle.corner2);
  MinimumExtent(out);
}

void ComputeThickTriangleAabb(KtAabb* out, const KtThickTriangle& triangle) {
  const float r = triangle.radius;
  const KtVector lo = Min(Min(triangle.corner0, triangle.corner1), triangle.corner2);
  const KtVector hi = Max(Max(triangle.corner0, triangle.corner1), triangle.corner2);
  out->minimum = {lo.x - r, lo.y - r, lo.z - r, lo.w};
  out->maximum = {hi.x + r, hi.y + r, hi.z + r, hi.w};
}

void ComputeObbAabb(KtAabb* out, const KtObb& box) {
  const KtVector& h = box.half_extents;
  const KtVector a0 = Abs(box.axes[0]), a1 = Abs(box.axes[1]), a2 = Abs(box.axes[2]);
  const KtVector e{a0.x * h.x + a1.x * h.y + a2.x * h.z, a0.y * h.x + a1.y * h.y + a2.y * h.z,
                   a0.z * h.x + a1.z * h.y + a2.z * h.z, 0.0f};
  out->minimum = Sub(box.center, e);
  out->maximum = Add(box.center, e);
}

void TransformAabb(KtAabb* out, const KtAabb& box, const KtTransform& t) {
  const KtVector c{(box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f,
                   (box.minimum.z + box.maximum.z) * 0.5f, 1.0f};
  const KtVector h{(box.maximum.x - box.minimum.x) * 0.5f, (box.maximum.y - box.minimum.y) * 0.5f,
                   (box.maximum.z - box.minimum.z) * 0.5f, 0.0f};
  const KtVector r0 = Abs(t.row0), r1 = Abs(t.row1), r2 = Abs(t.row2);
  const KtVector e{r0.x * h.x + r1.x * h.y + r2.x * h.z, r0.y * h.x + r1.y * h.y + r2.y * h.z,
                   r0.z * h.x + r1.z * h.y + r2.z * h.z, 0.0f};
  const KtVector p{c.x * t.row0.x + c.y * t.row1.x + c.z * t.row2.x + t.translation.x,
                   c.x * t.row0.y + c.y * t.row1.y + c.z * t.row2.y + t.translation.y,
                   c.x * t.row0.z + c.y * t.row1.z + c.z * t.row2.z + t.translation.z, t.translation.w};
  out->minimum = Sub(p, e);
  out->maximum = Add(p, e);
}

int32_t VectorEqual(const KtVector& a, const KtVector& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w ? 1 : 0;
}

KtVector* VectorScaleXyz(const KtVector& v, KtVector* out, const KtVector& s) {
  *out = KtVector{v.x * s.x, v.y * s.y, v.z * s.z, v.w};
  return out;
}

KtVector* VectorSubtractScalar(const KtVector& v, KtVector* out, float k) {
  *out = KtVector{v.x - k, v.y - k, v.z - k, v.w};
  return out;
}

KtVector* VectorAddScalar(const KtVector& v, KtVector* out, float k) {
  *out = KtVector{v.x + k, v.y + k, v.z + k, v.w};
  return out;
}

void MakeSegment(KtSegment* out, const KtVector& point0, const KtVector& point1) {
  out->point0 = point0;
  out->point1 = point1;
}

void MakeEdgeSegment(KtSegment* out, const KtVector* points, uint32_t a, uint32_t b) {
  out->point0 = points[a];
  out->point1 = points[b];
}

void MakeCapsule(KtCapsule* out, const KtSegment& segment, float radius) {
  out->point0 = segment.point0;
  out->point1 = segment.point1;
  out->radius = radius;
}

void MakeThickTriangleEdgeCapsule(KtCapsule* out, const KtThickTriangle& triangle, uint32_t a, uint32_t b) {
  const KtVector* corners = &triangle.corner0;
  out->point0 = corners[a];
  out->point1 = corners[b];
  out->radius = triangle.radius;
}

void CopyCapsule(KtCapsule* out, const KtCapsule& source) {
  out->point0 = source.point0;
  out->point1 = source.point1;
  out->radius = source.radius;
}

void CopySphere(KtSphere* out, const KtSphere& source) {
  out->centre = source.centre;
  out->radius = source.radius;
}

int32_t MakeTriangle(KtTriangle* out, const KtVector& corner0, const KtVector& corner1, const KtVector& corner2) {
  out->corner0 = corner0;
  out->corner1 = corner1;
  out->corner2 = corner2;
  out->normal = Cross(Sub0(corner1, corner0), Sub0(corner2, corner0));
  return Vec3Normalize(&out->normal, &out->normal) ? 1 : 0;
}

bool BuildMeshShape(KtStripMesh* out, int32_t index_count, const uint16_t* indices, const KtVector* points,
                    uint32_t point_count, const char** reason) {
  out->index_count = index_count;
  out->indices = indices;
  out->points = points;
  out->bounds = KtAabb{KtVector{0.0f, 0.0f, 0.0f, 1.0f}, KtVector{0.0f, 0.0f, 0.0f, 1.0f}};
  if (index_count > 0 && (indices == nullptr || points == nullptr)) {
    *reason = "indices without points";
    return false;
  }
  float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
  bool first = true;
  for (int32_t i = 0; i < index_count; ++i) {
    const uint16_t index = indices[i];
    if (index == 0xFFFF) continue;
    if (index >= point_count) {
      *reason = "an index past its points";
      return false;
    }
    float p[3];
    std::memcpy(p, reinterpret_cast<const uint8_t*>(points) + size_t(index) * sizeof(KtVector), sizeof(p));
    for (int k = 0; k < 3; ++k) {
      lo[k] = first ? p[k] : std::min(lo[k], p[k]);
      hi[k] = first ? p[k] : std::max(hi[k], p[k]);
    }
    first = false;
  }
  if (first) {
    *reason = "no points";
    return false;
  }
  // A flat piece keeps a thickness the box tests can meet.
  constexpr float kMinExtent = kKtCollisionEpsilon;
  for (int k = 0; k < 3; ++k) {
    if (hi[k] - lo[k] < kMinExtent) hi[k] = lo[k] + kMinExtent;
  }
  out->bounds = KtAabb{KtVector{lo[0], lo[1], lo[2], 1.0f}, KtVector{hi[0], hi[1], hi[2], 1.0f}};
  return true;
}
