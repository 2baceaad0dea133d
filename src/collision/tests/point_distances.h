#pragma once
// The smallest measures of the collision library: squared distances of a
// point to a segment, a box, a plane and a disc, the plane distances of a
// segment and a triangle, two side tests and two vector helpers. Only x, y
// and z take part.
#include <cstdint>

#include "collision/tests/shape_records.h"

float PointSegmentDistanceSq(const KtSegment& segment, const KtVector& point);
float PointSegmentEndsDistanceSq(const KtVector& point0, const KtVector& point1, const KtVector& point);
// 0 inside or on the box.
float AabbPointDistanceSq(const KtAabb& box, const KtVector& point);
float BoundsPointDistanceSq(const KtVector& minimum, const KtVector& maximum, const KtVector& point);
float PlanePointDistanceSq(const KtPlane& plane, const KtVector& point);
// 0 when the ends lie strictly on opposite sides, else the nearer end's.
float PlaneSegmentDistanceSq(const KtPlane& plane, const KtSegment& segment);
// Signed, not squared: 0 when two corners lie on opposite sides, else the
// signed distance of the nearest corner (of equal ones the later).
float PlaneTriangleNearestDistance(const KtPlane& plane, const KtTriangle& triangle);
// To the solid disc.
float DiscPointDistanceSq(const KtDisc& disc, const KtVector& point);
// To the disc of radius 1 at the origin with normal +x.
float UnitDiscPointDistanceSq(const KtVector& point);
// The point lies strictly within the radius of the disc's axis line.
int32_t DiscAxisContainsPoint(const KtDisc& disc, const KtVector& point);
// Strictly inside, with a 2^-16 margin on products that grow with the fourth
// power of the triangle's size; the point is taken to lie in the plane (one
// off it is not projected) and the normal is not read.
int32_t PointInTriangle(const KtTriangle& triangle, const KtVector& point);
int32_t PointInTriangleCorners(const KtVector& corner0, const KtVector& corner1, const KtVector& corner2,
                               const KtVector& point);
// out = (row0.v, row1.v, row2.v, v.w): a direction carried into the frame of
// those axis rows.
void RotateByRows(KtVector* out, const KtVector& v, const KtVector& row0, const KtVector& row1, const KtVector& row2);
// 1 / sqrt(x) for x > 0, else 0.
float ReciprocalSqrtOrZero(float x);
// SegmentSegmentClosestPoints of the two records' end points.
float SegmentPairClosestPoints(const KtSegment& first, const KtSegment& second, KtVector* out_first,
                               KtVector* out_second, float* out_s, float* out_t);
