#pragma once
// The short members of the closest-point pair family for axis-aligned boxes
// and spheres: segment, triangle and box against a sphere (the other shape's
// point nearest the centre, then the radius rule, overlaps always reported),
// box against box by their common centre, and box against oriented box by the
// overlap point and the feature search. Outputs one point on each shape in
// the order of the name.
#include <cstdint>

#include "collision/tests/shape_records.h"

// 1 when the segment's point nearest the centre lies strictly inside.
int32_t SegmentSphereClosestPoints(const KtSegment& segment, const KtSphere& sphere, KtVector* point_on_segment,
                                   KtVector* point_on_sphere);
// 1 when the triangle's point nearest the centre lies strictly inside.
int32_t TriangleSphereClosestPoints(const KtTriangle& triangle, const KtSphere& sphere, KtVector* point_on_triangle,
                                    KtVector* point_on_sphere);
// 1 when the centre clamped into the box lies strictly inside.
int32_t AabbSphereClosestPoints(const KtAabb& box, const KtSphere& sphere, KtVector* point_on_box,
                                KtVector* point_on_sphere);
// With skip_overlap 0 and the boxes overlapping (touching counts): 1 and the
// centre of the four corner points in both outputs. Otherwise 0 and that
// centre clamped into each box: for separated boxes their points nearest the
// common centre, not the exact closest pair.
int32_t AabbAabbClosestPoints(const KtAabb& a, const KtAabb& b, KtVector* point_on_a, KtVector* point_on_b,
                              int32_t skip_overlap);
// With skip_overlap 0, the overlap point when there is one (1); otherwise the
// feature search's pair (0).
int32_t AabbObbContactPoints(const KtAabb& box, const KtObb& obb, KtVector* point_on_box, KtVector* point_on_obb,
                             int32_t skip_overlap);
