#pragma once
// Closest points of a solid triangle and a box (axis-aligned, oriented, and a
// thick triangle by its radius). Box corners and points on box edges have
// w 1, and so has a box corner's projection onto the triangle; a triangle
// corner that is output is copied whole, a point on a triangle edge takes the
// w of the edge's start corner.
#include <cstdint>

#include "collision/tests/shape_records.h"

// skip_overlap 0: 1 with the mean of the points where box edges pass through
// the triangle and of the middles of the triangle edges' parts inside the
// box, in both outputs, when there are any. Otherwise, and always with
// skip_overlap set, 0 with the nearest pair of features (box corners over
// the triangle, triangle corners clamped into the box, triangle edges against
// box corners and edges; of equal candidates the first found stays).
int32_t TriangleAabbClosestPoints(const KtTriangle& triangle, const KtAabb& box, KtVector* point_on_triangle,
                                  KtVector* point_on_box, int32_t skip_overlap);
// The same in the oriented box's own frame, both points placed back.
int32_t TriangleObbClosestPoints(const KtTriangle& triangle, const KtObb& box, KtVector* point_on_triangle,
                                 KtVector* point_on_obb, int32_t skip_overlap);
// The thick triangle's point by its radius: 1 (its point the box's) when
// skip_overlap is 0 and the box point lies strictly within the radius of the
// triangle's point, else 0 with the thick triangle's surface point.
int32_t AabbThickTriangleClosestPoints(const KtAabb& box, const KtThickTriangle& triangle, KtVector* point_on_box,
                                       KtVector* point_on_thick_triangle, int32_t skip_overlap);
