#pragma once
// What cloth needs of the segment and triangle closest points: the bounded
// forms of SegmentTriangleClosestPoints for a caller that only acts on pairs
// closer than a limit. Only x, y and z take part.
#include <cstdint>

#include "collision/tests/segment_triangle_closest_points.h"
#include "collision/tests/shape_records.h"
#include "collision/tests/triangle_distances.h"
#include "kernel/engine_math.h"

// 0 (the points then mean nothing) when the segment is surely `limit` or
// farther from the triangle, else 1 with the points SegmentTriangleClosest-
// Points gives, to the bit. Pairs whose segment and triangle a separating
// axis keeps apart by more than the limit are turned away before the search.
int32_t ClosestPointsSegmentTriangleWithin(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                           KtVector* on_segment, KtVector* on_triangle);
// The same for a caller that has the heights of the segment's ends above the
// triangle's plane already: h0 and h1 must be Dot3(normal, point0 - corner0)
// and Dot3(normal, point1 - corner0), products added in x, y, z order.
int32_t ClosestPointsSegmentTriangleWithinHeights(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                                  float h0, float h1, KtVector* on_segment, KtVector* on_triangle);
