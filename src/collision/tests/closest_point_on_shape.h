#pragma once
// The point of one shape nearest to a query point: the solid boxes, segment
// and triangle, and the surface of the rounded shapes (capsule, sphere, thick
// triangle) whether the query point lies outside or inside them. Each takes
// (shape, query point, output point) and always writes the output. Lengths
// and dot products use x, y, z only.
#include <cstdint>

#include "collision/tests/shape_records.h"

// The query point clamped into the box on all four lanes (w too).
void ClosestPointOnAabb(const KtAabb& box, const KtVector& point, KtVector* out);
// Clamped in the box's frame and placed back as x * axis0 + y * axis1 +
// z * axis2 + w * centre, the clamped w being the half extents' w.
void ClosestPointOnObb(const KtObb& box, const KtVector& point, KtVector* out);
// An end point is copied whole, a point between them takes point0's w; a
// segment shorter than 2^-8 (squared length below 2^-16) gives point0.
void ClosestPointOnSegment(const KtSegment& segment, const KtVector& point, KtVector* out);
// The surface point towards the query point from its nearest axis point (that
// axis point itself when the two coincide); w of the query point.
void ClosestPointOnCapsule(const KtCapsule& capsule, const KtVector& point, KtVector* out);
// The surface point towards the query point (the centre when they coincide);
// w of the query point.
void ClosestPointOnSphere(const KtSphere& sphere, const KtVector& point, KtVector* out);
// The foot of the query point on the plane; w of the query point.
void ClosestPointOnPlane(const KtPlane& plane, const KtVector& point, KtVector* out);
// The solid triangle's point by its region: a corner (copied whole), an edge
// (w of the edge's first corner) or the face (the projection, w of the query
// point); the stored unit normal serves only the face.
void ClosestPointOnTriangle(const KtTriangle& triangle, const KtVector& point, KtVector* out);
// The surface point over the triangle's nearest point; w of the query point.
void ClosestPointOnThickTriangle(const KtThickTriangle& triangle, const KtVector& point, KtVector* out);

// How a pair test gives a rounded shape of radius r its point from the pair
// found for its core: q on the core, b on the other shape. With
// report_overlap nonzero and b strictly within r of q, out = b (copied
// whole) and the answer is 1; otherwise out = q + (b - q) * r / |b - q|
// (q when they coincide) with q's w, and the answer is 0.
int32_t RadiusRule(const KtVector& q, const KtVector& b, float radius, int32_t report_overlap, KtVector* out);
