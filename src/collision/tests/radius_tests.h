#pragma once
// Overlap tests of shapes with a radius by the squared distance of their cores
// against the squared radius (no square root). Touching counts where the rule
// says <=: two spheres that touch overlap, a point on a sphere does not, nor a
// sphere touching a box face.
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t SphereSphereOverlap(const KtSphere& a, const KtSphere& b);
int32_t PointSphereOverlap(const KtVector& point, const KtSphere& sphere);
int32_t SphereAabbOverlap(const KtSphere& sphere, const KtAabb& box);
int32_t SphereObbOverlap(const KtSphere& sphere, const KtObb& box);
// Spheres and points against segments, capsules and triangles by the squared
// distance of the centre or point to the other shape's core; a capsule or a
// thick triangle is measured as its segment or triangle.
int32_t SphereCapsuleOverlap(const KtSphere& sphere, const KtCapsule& capsule);
int32_t SphereSegmentOverlap(const KtSphere& sphere, const KtSegment& segment);
int32_t SphereTriangleOverlap(const KtSphere& sphere, const KtTriangle& triangle);
int32_t SphereThickTriangleOverlap(const KtSphere& sphere, const KtThickTriangle& thick);
int32_t PointCapsuleOverlap(const KtVector& point, const KtCapsule& capsule);
int32_t PointThickTriangleOverlap(const KtVector& point, const KtThickTriangle& thick);
// Capsules and thin shapes by the squared distance of their segments; a ray
// takes part as its long segment (RayToLongSegment).
int32_t CapsuleCapsuleOverlap(const KtCapsule& a, const KtCapsule& b);
// Up to a squared distance of r^2 + 2^-16: a segment passing at the radius
// and a little beyond still overlaps.
int32_t CapsuleSegmentOverlap(const KtCapsule& capsule, const KtSegment& segment);
int32_t CapsuleRayOverlap(const KtCapsule& capsule, const KtRay& ray);
// Segments against triangles by TriangleSegmentDistanceSq (0 when the segment
// pierces the triangle).
int32_t CapsuleTriangleOverlap(const KtCapsule& capsule, const KtTriangle& triangle);
int32_t CapsuleThickTriangleOverlap(const KtCapsule& capsule, const KtThickTriangle& thick);
int32_t SegmentThickTriangleOverlap(const KtSegment& segment, const KtThickTriangle& thick);
int32_t RayThickTriangleOverlap(const KtRay& ray, const KtThickTriangle& thick);
// A thick triangle against boxes: the box comes first. The oriented form moves
// the triangle into the box's frame.
int32_t ThickTriangleAabbOverlap(const KtAabb& box, const KtThickTriangle& thick);
int32_t ThickTriangleObbOverlap(const KtObb& box, const KtThickTriangle& thick);
// Triangle pairs by their closest points: crossing triangles are 0 apart, so
// they overlap whatever the radii (also 0).
int32_t TriangleThickTriangleOverlap(const KtTriangle& triangle, const KtThickTriangle& thick);
int32_t ThickTriangleThickTriangleOverlap(const KtThickTriangle& a, const KtThickTriangle& b);
// Thin shapes touch within a squared distance of 2^-16 (a distance of 2^-8).
int32_t SegmentSegmentTouch(const KtSegment& a, const KtSegment& b);
int32_t SegmentRayTouch(const KtSegment& segment, const KtRay& ray);
int32_t RayRayTouch(const KtRay& a, const KtRay& b);
// The ray as a half-line with a unit direction: an origin outside pointing
// away misses, whatever lies behind it.
int32_t SphereRayOverlap(const KtSphere& sphere, const KtRay& ray);
