#pragma once
// Capsule, segment and triangle tests: what cloth needs to keep its particles
// out of body capsules and its strands on a partner piece. Only x, y and z
// take part; w lanes are carried through untouched where a point is returned.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/tests/triangle_distances.h"
#include "kernel/engine_math.h"

// The point of the segment a-b nearest to p; a segment shorter than 2^-8
// (squared length below 2^-16) gives a.
KtVector ClosestPointOnSegment(const KtVector& a, const KtVector& b, const KtVector& p);
// Closest points of a segment and a solid triangle; when the segment passes
// through the triangle both are the crossing point.
void ClosestPointsSegmentTriangle(const KtSegment& segment, const KtTriangle& triangle, KtVector* on_segment,
                                  KtVector* on_triangle);
// The same for a caller that only acts on pairs closer than `limit`: 0 (the
// points then mean nothing) when the segment is surely `limit` or farther
// from the triangle, else 1 with the points ClosestPointsSegmentTriangle
// gives, to the bit. Candidates whose boxes lie too far apart are skipped.
int32_t ClosestPointsSegmentTriangleWithin(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                           KtVector* on_segment, KtVector* on_triangle);
// The same for a caller that has the heights of the segment's ends above the
// triangle's plane already: h0 and h1 must be Dot3(normal, point0 - corner0)
// and Dot3(normal, point1 - corner0), products added in x, y, z order.
int32_t ClosestPointsSegmentTriangleWithinHeights(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                                  float h0, float h1, KtVector* on_segment, KtVector* on_triangle);
