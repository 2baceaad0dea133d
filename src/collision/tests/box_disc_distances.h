#pragma once
// Squared distances of a box to a segment and a triangle, of a disc to a
// segment, and the point of a triangle inside a box nearest the box's centre.
#include <cstdint>

#include "collision/tests/shape_records.h"

// 0 when the segment meets the box.
float AabbSegmentDistanceSq(const KtAabb& box, const KtSegment& segment);
// 0 when they overlap.
float AabbTriangleDistanceSq(const KtAabb& box, const KtTriangle& triangle);
// The smallest over the segment's ends and the points where the distance to
// the disc's rim is stationary (the real roots of a quartic). A disc of
// radius 0 is its centre.
float DiscSegmentDistanceSq(const KtDisc& disc, const KtSegment& segment);
// 1 with the found point of the triangle in the box nearest to the box's
// centre (w 1); 0 with the box's min corner when none is found.
int32_t TriangleAabbCentralPoint(const KtTriangle& triangle, const KtAabb& box, KtVector* out);
