#pragma once
// Closest points of a segment and an axis-aligned box, and of a capsule and a
// box by the capsule's radius. A box point has w 1; a segment end that is
// output is copied whole, any other point on the segment takes point0's w.
#include <cstdint>

#include "collision/tests/shape_records.h"

// skip_overlap 0: 1 with a common point in both outputs (the middle of the
// segment's line chord through the box) when the segment passes through the
// box. Otherwise, and always with skip_overlap set, 0 with the nearest pair of
// features (end points against faces, corners and edges, the segment against
// corners and edges; of equal candidates the first found stays).
int32_t SegmentAabbClosestPoints(const KtSegment& segment, const KtAabb& box, KtVector* point_on_segment,
                                 KtVector* point_on_box, int32_t skip_overlap);
// The capsule's point by its radius around the segment's: 1 (its point the
// box's) when skip_overlap is 0 and the box point lies strictly within the
// radius, else 0 with the capsule's surface point towards the box.
int32_t AabbCapsuleClosestPoints(const KtAabb& box, const KtCapsule& capsule, KtVector* point_on_box,
                                 KtVector* point_on_capsule, int32_t skip_overlap);
