#pragma once
// Planes and rays against cylinders and discs: two overlap tests with a
// KtPlane and two casts that give the parameter of the first hit (in units
// of the ray's direction; an origin inside hits at 0). A cast writes t only
// on a hit.
#include <cstdint>

#include "collision/tests/shape_records.h"

// Strict: a disc parallel to the plane never crosses it, even lying in it.
int32_t PlaneDiscOverlap(const KtPlane& plane, const KtDisc& disc);
// The axis crossing the plane (touching counts), or the plane cutting an
// end disc; a plane parallel to the end discs is decided by the axis alone.
int32_t PlaneCylinderOverlap(const KtPlane& plane, const KtCylinder& cylinder);
// The ray's crossing of the disc's plane, ahead of the origin, strictly
// within the radius; a ray parallel to the plane misses.
int32_t RayDiscCast(const KtRay& ray, const KtDisc& disc, float* t);
// The side surface or an end disc, whichever the ray enters first. A ray
// starting within the side surface's reach beyond an end can only enter
// through that end disc. A cylinder without an axis is cast as its section
// disc (whose zero normal no ray crosses).
int32_t RayCylinderCast(const KtRay& ray, const KtCylinder& cylinder, float* t);

// The kernel's rotation builder (AxisAngleRotation) under the library's own
// name, into a collision transform: the rotation by the angle of that sine and
// cosine about the unit axis, translation (0, 0, 0, 1).
void AxisRotationEntry(KtTransform* out, const KtVector& axis, float sine, float cosine);
