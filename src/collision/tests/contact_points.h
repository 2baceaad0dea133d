#pragma once
// Overlap tests that also give a contact point: a flat-ended cylinder against
// a sphere, two boxes, a triangle against a capsule. 1 for contact, else 0;
// the point is written where each says.
#include <cstdint>

#include "collision/tests/shape_records.h"

// Contact when the sphere reaches the cylinder; out = the cylinder's point
// nearest the centre (its side facing the centre, or the nearest point of
// the end disc's radius towards the centre; a centre on the axis beside the
// side gives the nearer end point). Written only on contact. A cylinder of
// no length is measured from point0 like a ball of its radius.
int32_t CylinderSphereContactPoint(const KtCylinder& cylinder, const KtSphere& sphere, KtVector* out);
// 0 (out untouched) when the boxes miss on some axis (touching counts as
// contact); else 1 and out = the point of a's surface nearest b's centre
// among a.min and the six face points of the centre clamped into a.
int32_t AabbAabbContactPoint(const KtAabb& a, const KtAabb& b, KtVector* out);
// out = the triangle's point nearest the capsule's segment (always written;
// the crossing point when the segment crosses the triangle); 1 when the
// segment crosses or comes within the radius (strictly), else 0.
int32_t TriangleCapsuleContactPoint(const KtTriangle& triangle, const KtCapsule& capsule, KtVector* out);
