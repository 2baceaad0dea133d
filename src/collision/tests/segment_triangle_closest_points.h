#pragma once
// Closest points of a segment and a solid triangle, and the two forms with a
// radius (a thick triangle, a capsule). The triangle's stored normal must be
// unit: heights over its plane are dot products with it. The plain test has
// no tolerance; every comparison is exact. An end point or a corner that is
// output is copied whole; a point built from a start point p as p + t * v
// takes p's w (on the segment point0's, a projected end point its own, a
// point on edge i corner i's).
#include <cstdint>

#include "collision/tests/shape_records.h"

// 1 with the crossing point in both outputs when the segment's ends lie
// strictly on opposite sides of the plane and the segment passes through the
// triangle; else 0 with the nearest pair (end points over the face or against
// the boundary, the segment against corners and edges; of equal candidates
// the first found stays).
int32_t SegmentTriangleClosestPoints(const KtSegment& segment, const KtTriangle& triangle,
                                     KtVector* point_on_segment, KtVector* point_on_triangle);
// The same for a caller that has the planes' heights over the segment's ends
// already: above0 = Dot(normal, corner0 - point0), above1 the same of point1
// (products added in x, y, z order, so that the answer is the plain test's to
// the bit).
int32_t SegmentTriangleClosestPointsWithHeights(const KtSegment& segment, const KtTriangle& triangle, float above0,
                                                float above1, KtVector* point_on_segment,
                                                KtVector* point_on_triangle);
// The thick triangle's point by its radius around the triangle's: 1 (its
// point the segment's) when the segment comes strictly within the radius,
// else 0 with the surface point towards the segment.
int32_t SegmentThickTriangleClosestPoints(const KtSegment& segment, const KtThickTriangle& triangle,
                                          KtVector* point_on_segment, KtVector* point_on_thick_triangle);
// The capsule's point by its radius around its axis: 1 (its point the
// triangle's) when the triangle comes strictly within the radius, else 0.
int32_t TriangleCapsuleClosestPoints(const KtTriangle& triangle, const KtCapsule& capsule,
                                     KtVector* point_on_triangle, KtVector* point_on_capsule);
