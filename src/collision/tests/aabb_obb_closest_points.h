#pragma once
// Closest points of an axis-aligned box and an oriented box by trying every
// feature pair that can hold them for separated boxes: each corner of one box
// against the other solid box, then every edge of one against every edge of
// the other. Exact for separated boxes and for boxes that meet at a corner
// inside the other or at crossing edges; a box piercing the other through two
// faces without either still yields a positive distance (the overlap point
// test catches that). Squared distances only; a later candidate replaces the
// kept pair only when strictly nearer, so of equal ones the first stays.
#include <cstdint>

#include "collision/tests/shape_records.h"

// Always 0. Both points are written as one pair: the best candidate's, or,
// when no candidate measures below the largest float (NaN or infinite
// coordinates), the first candidate's (the oriented box's corner 0 and its
// clamp into the box). min, max, centre and half extents carry w 1.
int32_t AabbObbClosestPoints(const KtAabb& box, const KtObb& obb, KtVector* on_box, KtVector* on_obb);
