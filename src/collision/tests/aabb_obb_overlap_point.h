#pragma once
// Whether an axis-aligned box and an oriented box overlap, found by clipping
// every edge of each box to the other box's slabs: when some edge keeps a
// piece of positive length inside the other box, one representative point of
// the overlap, the mean of all such pieces' midpoints. It is the optional
// first step of the box-pair closest points, which fall back to the feature
// search when it finds nothing. Faces count as inside.
#include <cstdint>

#include "collision/tests/shape_records.h"

// 1 with the point (w 1) in both outputs; 0 with neither written when no edge
// piece of positive length lies inside the other box, and also for input
// that is not finite (no overlap is claimed from NaN or infinite
// coordinates). min, max, centre and half extents carry w 1.
int32_t AabbObbOverlapPoint(const KtAabb& box, const KtObb& obb, KtVector* on_box, KtVector* on_obb);
