#pragma once
// Exact squared distances between segments and solid triangles. The
// triangles' stored normals must be unit: heights over a plane are measured
// with them. No square roots.
#include "collision/tests/shape_records.h"

float SegmentSegmentDistanceSq(const KtSegment& first, const KtSegment& second);
float TrianglePointDistanceSq(const KtTriangle& triangle, const KtVector& point);
// 0 when the segment passes through the triangle.
float TriangleSegmentDistanceSq(const KtTriangle& triangle, const KtSegment& segment);
// 0 when the triangles cross.
float TriangleTriangleDistanceSq(const KtTriangle& first, const KtTriangle& second);
