#pragma once
// The shape records of the collision library, the lane convention they follow
// and the axis-aligned bounds of each shape.
//
// Every vector is a 16-byte aligned float4 whose x, y, z carry the geometry.
// Points carry w = 1 (the box tests place a point found in a box's frame back
// as x * axis0 + y * axis1 + z * axis2 + w * centre), and so do the half
// extents of an oriented box that meets a closest-point test. Lengths, dot and
// cross products use x, y, z only. The library's geometric margin is 2^-16:
// bounds thinner than it are widened to it, squared lengths not above it count
// as degenerate, separating-axis terms are widened by it.
#include <cstdint>

#include "graphics/frustum.h"
#include "kernel/engine_math.h"

constexpr float kKtCollisionEpsilon = 1.0f / 65536.0f;
// How far the library's rays reach (2^17).
constexpr float kKtRayReach = 131072.0f;
// Ends the current strip of a strip mesh's index list.
constexpr uint16_t StripRestartIndex = 0xFFFF;

struct KtAabb {
  KtVector minimum;
  KtVector maximum;
};

struct alignas(16) KtSphere {
  KtVector centre;
  float radius;
};

// The segment point0-point1 swept by a sphere of the radius (round ends).
struct alignas(16) KtCapsule {
  KtVector point0;
  KtVector point1;
  float radius;
};

// The capsule's layout with flat ends: discs of the radius at both end points.
struct alignas(16) KtCylinder {
  KtVector point0;
  KtVector point1;
  float radius;
};

struct KtSegment {
  KtVector point0;
  KtVector point1;
};

// A half-line; the direction is a vector (a frame change only rotates it).
struct KtRay {
  KtVector origin;
  KtVector direction;
};

// Corners and the unit normal along (corner1 - corner0) x (corner2 - corner0).
struct KtTriangle {
  KtVector corner0;
  KtVector corner1;
  KtVector corner2;
  KtVector normal;
};

struct alignas(16) KtThickTriangle {
  KtVector corner0;
  KtVector corner1;
  KtVector corner2;
  KtVector normal;
  float radius;
};

struct alignas(16) KtDisc {
  KtVector centre;
  float radius;
  KtVector normal;
};

// Normal in x, y, z and offset in w: the points p with dot(normal, p) = w.
using KtPlane = KtVector;

// Placement of a local frame: a point (x, y, z) maps to x * row0 + y * row1 +
// z * row2 + translation (rows w 0, translation w 1).
struct KtTransform {
  KtVector row0;
  KtVector row1;
  KtVector row2;
  KtVector translation;
};

// An oriented box: centre + x * axes[0] + y * axes[1] + z * axes[2] for
// |x|, |y|, |z| up to the half extents. The four fields after the half extents
// are the box's own KtTransform (AsTransform).
struct KtObb {
  KtVector half_extents;
  KtVector axes[3];
  KtVector center;
};

inline const KtTransform& AsTransform(const KtObb& box) { return *reinterpret_cast<const KtTransform*>(&box.axes[0]); }

// A convex view volume (graphics' record): corners 0-7 ordered like a box's,
// x fastest (bit 0 picks the side between planes 0 and 1, bit 1 between 2 and
// 3, bit 2 between near 4 and far 5), then six inward planes.
static_assert(sizeof(KtFrustum) == 14 * sizeof(KtVector));

// Triangle strips over a point list; the head is the bounds of every point the
// indices name, so any record that begins with a KtAabb is bounded by it.
struct KtStripMesh {
  KtAabb bounds;
  int32_t index_count;
  const uint16_t* indices;
  const KtVector* points;
};

struct KtThickStripMesh {
  KtAabb bounds;
  int32_t index_count;
  const uint16_t* indices;
  const KtVector* points;
  float radius;
};

// The camera-space view volume: four side planes through the eye looking along
// +z, lane i of the two coefficient vectors plane i (lateral coordinate x for
// lanes 0 and 1, y for 2 and 3; lanes 1 and 3 bound +x and +y), the near plane
// z = near_distance and no far plane.
struct alignas(16) KtViewFrustum {
  KtVector side_lateral;
  KtVector side_depth;
  KtVector corner_edge;  // unit direction of the edge in x >= 0, y >= 0
  float near_distance;
  float corner_edge_near;  // length along corner_edge from the eye to the near plane
};

// Bounds: the output first.
void ComputeSphereAabb(KtAabb* out, const KtSphere& sphere);
void ComputeCapsuleAabb(KtAabb* out, const KtCapsule& capsule);
void ComputeCylinderAabb(KtAabb* out, const KtCylinder& cylinder);
void ComputeDiscAabb(KtAabb* out, const KtDisc& disc);
void ComputeSegmentAabb(KtAabb* out, const KtSegment& segment);
void ComputeTriangleAabb(KtAabb* out, const KtTriangle& triangle);
void ComputeThickTriangleAabb(KtAabb* out, const KtThickTriangle& triangle);
void ComputeObbAabb(KtAabb* out, const KtObb& box);
// The box placed by the transform, bounded again.
void TransformAabb(KtAabb* out, const KtAabb& box, const KtTransform& transform);

// Lane helpers and record builders.
int32_t VectorEqual(const KtVector& a, const KtVector& b);
KtVector* VectorScaleXyz(const KtVector& v, KtVector* out, const KtVector& s);
KtVector* VectorSubtractScalar(const KtVector& v, KtVector* out, float k);
KtVector* VectorAddScalar(const KtVector& v, KtVector* out, float k);
void MakeSegment(KtSegment* out, const KtVector& point0, const KtVector& point1);
void MakeEdgeSegment(KtSegment* out, const KtVector* points, uint32_t a, uint32_t b);
void MakeCapsule(KtCapsule* out, const KtSegment& segment, float radius);
void MakeThickTriangleEdgeCapsule(KtCapsule* out, const KtThickTriangle& triangle, uint32_t a, uint32_t b);
void CopyCapsule(KtCapsule* out, const KtCapsule& source);
void CopySphere(KtSphere* out, const KtSphere& source);
// The triangle of three corners with its unit normal; 0 (and a zero normal)
// when the corners are collinear.
int32_t MakeTriangle(KtTriangle* out, const KtVector& corner0, const KtVector& corner1, const KtVector& corner2);
// The strip mesh over `index_count` indices of the arrays (0xFFFF ends a
// strip): the arrays stored, the bounds of the indexed points, and on each
// axis where they are thinner than 2^-16 the maximum put 2^-16 above the
// minimum. The one builder of strip-mesh records: the model's collision-mesh
// items, the stage collision and the collision descriptions fill theirs with
// it. The points may sit unaligned (they are read by copying). False (with
// the reason, `out` holding the arrays) for an index naming a point past
// `point_count`, or no point named.
bool BuildMeshShape(KtStripMesh* out, int32_t index_count, const uint16_t* indices, const KtVector* points,
                    uint32_t point_count, const char** reason);
