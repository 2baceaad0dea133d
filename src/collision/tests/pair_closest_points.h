#pragma once
// Closest points of the pairs whose first shape is an oriented box, and of
// segments, capsules and planes: one point on each shape in the order of the
// name, a common point when they overlap. skip_overlap nonzero asks only for
// nearest points (the physics object passes 1). A rounded shape takes its
// point from its core's pair by the radius rule.
#include <cstdint>

#include "collision/tests/shape_records.h"

// Box A carried into box B's frame, where B is the box from -h to +h: with
// skip_overlap 0 the overlap point when the edges find one (1), else the
// feature search's pair (0); both points placed back with B's placement.
int32_t ObbObbContactPoints(const KtObb& a, const KtObb& b, KtVector* point_on_a, KtVector* point_on_b,
                            int32_t skip_overlap);
// The segment carried into the box's frame against the box from -h to +h,
// both points placed back; the segment-box test's result.
int32_t SegmentObbClosestPoints(const KtSegment& segment, const KtObb& box, KtVector* point_on_segment,
                                KtVector* point_on_box, int32_t skip_overlap);
// The capsule's axis against the box, then the radius rule: 1 only with
// skip_overlap 0 and the axis strictly within the radius of the box.
int32_t ObbCapsuleClosestPoints(const KtObb& box, const KtCapsule& capsule, KtVector* point_on_box,
                                KtVector* point_on_capsule, int32_t skip_overlap);
// The same with the thick triangle's core triangle.
int32_t ObbThickTriangleClosestPoints(const KtObb& box, const KtThickTriangle& triangle, KtVector* point_on_box,
                                      KtVector* point_on_triangle, int32_t skip_overlap);
// The box's point nearest the centre; 1 when it lies strictly inside.
int32_t ObbSphereClosestPoints(const KtObb& box, const KtSphere& sphere, KtVector* point_on_box,
                               KtVector* point_on_sphere);
// The segment against the capsule's axis; 1 when it comes strictly within
// the radius.
int32_t SegmentCapsuleClosestPoints(const KtSegment& segment, const KtCapsule& capsule, KtVector* point_on_segment,
                                    KtVector* point_on_capsule);
// The closest points of segments S and T; 1 when the two points are equal in
// all four lanes. End points are copied whole, other points take the w of
// their segment's point0. A segment shorter than 2^-8 is its point0; pairs
// whose denominator is below 2^-16 count as parallel.
int32_t ClosestSegmentPoints(const KtSegment& s, const KtSegment& t, KtVector* point_on_s, KtVector* point_on_t);
// 1 with the crossing in both outputs when the segment meets the plane;
// otherwise the nearer end and its foot on the plane (0). A segment parallel
// to the plane gives its middle, 1 only when it lies in the plane.
int32_t SegmentPlaneClosestPoints(const KtSegment& segment, const KtPlane& plane, KtVector* point_on_segment,
                                  KtVector* point_on_plane);
