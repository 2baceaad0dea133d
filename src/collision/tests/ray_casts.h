#pragma once
// Ray casts: how far along a ray the first point of a shape lies. A cast
// returns 1 and writes the hit parameter t (the hit point is origin + t *
// direction) when the ray hits, and returns 0 and writes nothing when it
// misses. An origin already inside the shape hits at 0. No cast limits t from
// above: the caller keeps its nearest.
//
// The sphere, capsule, segment, ray and thick-triangle casts solve curved
// surfaces with the direction taken as a unit vector (t is a length: pass unit
// directions, SegmentToRay makes them); the box, oriented-box, plane and
// triangle casts take any direction length and give t in its units.
//
// Also here: where a segment crosses a plane or a triangle.
#include <cstdint>

#include "collision/tests/capsule_tests.h"
#include "collision/tests/shape_records.h"
#include "kernel/engine_math.h"

// Slab test; an origin inside or on the box hits at 0. A direction lane
// within 2^-16 of 0 runs parallel to that slab.
int32_t RayAabbCast(const KtRay& ray, const KtAabb& box, float* t);
// The slab test in the box's frame (rigid: t unchanged).
int32_t RayObbCast(const KtRay& ray, const KtObb& box, float* t);
int32_t RaySphereCast(const KtRay& ray, const KtSphere& sphere, float* t);
// Either side of the plane; a ray lying in it hits at 0.
int32_t RayPlaneCast(const KtRay& ray, const KtPlane& plane, float* t);
int32_t RayCapsuleCast(const KtRay& ray, const KtCapsule& capsule, float* t);
// The segment as a capsule of radius 2^-16.
int32_t RaySegmentCast(const KtRay& ray, const KtSegment& segment, float* t);
// The other ray's long segment (2^17 along it) as a capsule of radius 2^-16.
int32_t RayRayCast(const KtRay& ray, const KtRay& other, float* t);
// Either face. A ray that lies in the triangle's plane hits its edges as thin
// cylinders of radius 2^-8 (or at 0 from inside the triangle).
int32_t RayTriangleCast(const KtRay& ray, const KtTriangle& triangle, float* t);
// The in-plane case of RayTriangleCast: d the direction, a0-a2 the corners
// minus the ray's origin.
int32_t RayTriangleInPlaneCast(const KtVector& d, const KtVector& a0, const KtVector& a1, const KtVector& a2,
                               float* t);
// The triangle swept by a sphere of its radius: the two faces moved out by the
// radius and the three edge capsules.
int32_t RayThickTriangleCast(const KtRay& ray, const KtThickTriangle& triangle, float* t);

// 1 with the crossing point when the segment crosses the plane (both ends
// count); nothing written otherwise.
int32_t SegmentPlaneCrossing(const KtPlane& plane, const KtSegment& segment, KtVector* point);
// 1 when the segment crosses the triangle's plane inside the triangle. The
// crossing point (w of end point 1) is written whenever the plane is crossed,
// inside the triangle or not.
int32_t SegmentTriangleCrossing(const KtTriangle& triangle, const KtSegment& segment, KtVector* point);
