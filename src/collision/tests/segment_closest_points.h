#pragma once
// Closest points of two segments, a segment clipped to a box, and the lane
// helpers that go with them. Only x, y and z take part in lengths and dot
// products; segment parameters run from 0 at point0 to 1 at point1.
#include <cstdint>

#include "collision/tests/shape_records.h"

// The closest points of p0-p1 and q0-q1 and their parameters s and t; every
// output may be null. A segment whose squared length is not above 2^-16 is
// taken as its point0; a pair whose denominator is not above 2^-16 counts as
// parallel and is measured from the first segment's middle. Returns the
// squared distance of the two points.
float SegmentSegmentClosestPoints(const KtVector* p0, const KtVector* p1, const KtVector* q0, const KtVector* q1,
                                  KtVector* out_first, KtVector* out_second, float* out_s, float* out_t);
// The piece of the segment inside the box (faces included; out keeps the
// segment's direction and the w of its point0): 1, or 0 and out untouched.
int32_t SegmentAabbClip(const KtAabb& box, const KtSegment& segment, KtSegment* out);

// out = (a.b, c.d, e.f, 0).
void VectorDotTriple(KtVector* out, const KtVector& a, const KtVector& b, const KtVector& c, const KtVector& d,
                     const KtVector& e, const KtVector& f);
// x, y, z plus or minus s, w kept.
void VectorPlusScalar(KtVector* out, const KtVector& v, float s);
KtVector VectorMinusScalar(KtVector* out, const KtVector& v, float s);
// The part of v perpendicular to u at unit length (zero when v is parallel
// to u or u is zero), with v's w.
void VectorPerpendicularUnit(KtVector* out, const KtVector& u, const KtVector& v);
// Bit by bit: a where the mask is clear, b where it is set.
KtVector VectorSelect(const KtVector& a, const KtVector& b, const KtVector& mask);

// The "Collision" module's hooks; the library has nothing to set up.
void CollisionModuleHardInit();
void CollisionModuleHardFinal();
