#pragma once
// Closest points of two solid triangles: a point where they cross, or the
// pair at which they come closest (corners over faces, corner pairs, edges
// against corners, edge pairs; of equal candidates the first found stays).
#include <cstdint>

#include "collision/tests/shape_records.h"

// 1 with the mean crossing point in both outputs when an edge of one passes
// strictly through the other (skip_overlap 0 only); else 0 with the nearest
// pair. Corners are copied whole, other points take the w of the corner they
// start from.
int32_t TriangleTriangleClosestPoints(const KtTriangle& a, const KtTriangle& b, KtVector* point_on_a,
                                      KtVector* point_on_b, int32_t skip_overlap);
// The thick triangle's point by its radius: 1 (its point the triangle's)
// when the triangle reaches strictly inside the radius, else 0.
int32_t TriangleThickTriangleClosestPoints(const KtTriangle& triangle, const KtThickTriangle& thick,
                                           KtVector* point_on_triangle, KtVector* point_on_thick);
