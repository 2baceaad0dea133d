#pragma once
// Yes/no tests of a triangle against segments, rays, triangles and boxes. The
// stored unit normal is trusted, not recomputed. A segment crossing the
// plane counts only strictly inside the triangle (a 2^-16 margin on products
// that grow with the fourth power of its size); 2^-16 is also the margin of
// "parallel to the plane" and "strictly on one side".
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t SegmentTriangleOverlap(const KtSegment& segment, const KtTriangle& triangle);
// The ray as its long segment.
int32_t RayTriangleOverlap(const KtTriangle& triangle, const KtRay& ray);
// A segment q0-q1 in the plane of the triangle (0, e1, e2), all relative to
// the triangle's corner 0; touching counts.
int32_t CoplanarSegmentTriangleOverlap(const KtVector& normal, const KtVector& e1, const KtVector& e2,
                                       const KtVector& q0, const KtVector& q1);
int32_t TriangleTriangleOverlap(const KtTriangle& a, const KtTriangle& b);
// The triangles (0, e1, e2) and (b0, b1, b2) in one plane through 0;
// touching counts.
int32_t CoplanarTriangleTriangleOverlap(const KtVector& normal, const KtVector& e1, const KtVector& e2,
                                        const KtVector& b0, const KtVector& b1, const KtVector& b2);
// Thirteen axes, no widening; faces included.
int32_t AabbTriangleOverlap(const KtAabb& box, const KtTriangle& triangle);
int32_t TriangleObbOverlap(const KtTriangle& triangle, const KtObb& box);
