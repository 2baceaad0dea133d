#pragma once
// Ray casts: how far along a ray the first point of a box or a triangle lies.
// A cast returns 1 and writes the hit parameter t (the hit point is
// origin + t * direction, t in units of the direction) when the ray hits, and
// returns 0 and writes nothing when it misses. An origin already inside the
// shape hits at 0. No cast limits t from above: the caller keeps its nearest.
#include <cstdint>

#include "collision/tests/capsule_tests.h"
#include "kernel/engine_math.h"

// Slab test; an origin inside or on the box hits at 0. A direction lane
// within 2^-16 of 0 runs parallel to that slab.
int32_t RayAabbCast(const KtRay& ray, const KtAabb& box, float* t);
// Either face. A ray that lies in the triangle's plane hits its edges as thin
// cylinders of radius 2^-8 (or at 0 from inside the triangle).
int32_t RayTriangleCast(const KtRay& ray, const KtTriangle& triangle, float* t);
// The in-plane case of RayTriangleCast: d the direction, a0-a2 the corners
// minus the ray's origin.
int32_t RayTriangleInPlaneCast(const KtVector& d, const KtVector& a0, const KtVector& a1, const KtVector& a2,
                               float* t);

// Where a segment crosses a plane ({n, w}: n . p = w) or a triangle's plane,
// both ends included; a segment within 2^-16 of parallel (by n . (p1 - p0))
// does not cross. The plane form writes the point (w of point0) only on a
// crossing; the triangle form writes the plane's crossing point (w of point1)
// and answers whether it lies strictly inside the triangle.
int32_t SegmentPlaneCrossing(const KtPlane& plane, const KtSegment& segment, KtVector* out);
int32_t SegmentTriangleCrossing(const KtTriangle& triangle, const KtSegment& segment, KtVector* out);
