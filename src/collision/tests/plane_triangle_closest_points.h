#pragma once
// The closest points of a plane and a triangle.
#include <cstdint>

#include "collision/tests/shape_records.h"

// Where the triangle crosses the plane (an edge meets it at a parameter in
// [0, 1]; a level edge, |n . edge| < 2^-16, never does): both points are the
// mean of the crossing points, w 0, and the answer is 1 (a corner on the
// plane ends two crossing edges and counts twice). Otherwise the triangle's
// point of least signed distance (the deepest corner of a triangle below the
// plane; the middle of a level edge or the centroid when the lowest part lies
// level) and its foot on the plane, both with that corner's w, and 0. Only
// the corners are read. A normal that is not unit length scales the
// distances and the foot with it.
int32_t PlaneTriangleClosestPoints(const KtPlane& plane, const KtTriangle& triangle, KtVector* point_on_plane,
                                   KtVector* point_on_triangle);
