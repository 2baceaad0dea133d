#pragma once
// The small tests of the flat-ended cylinder and the disc: the section disc
// of a cylinder, and segments, rays, spheres and capsules against both. A
// cylinder's ends are the discs of its radius at point0 and point1,
// perpendicular to the axis point0-point1; a disc is a flat circle of no
// thickness about its unit normal. Every test answers 1 on overlap, else 0;
// where touching counts is said at each. The tree's walks pass their entry
// first and the query shape second.
//
// A cylinder whose end points coincide has no axis: the sphere and segment
// tests and the ray cast then take it as its section disc at point0 (whose
// normal is zero: no segment or ray crosses it, a sphere measures it as a
// ball of its radius), never dividing by its length.
#include <cstdint>

#include "collision/tests/shape_records.h"

// The disc in which the plane perpendicular to the axis at parameter t (not
// clamped: the infinite cylinder's section) cuts the cylinder: centre
// point0 + t * (point1 - point0) with point1's w, the cylinder's radius, the
// unit axis direction (zero, with the axis's w, for coinciding end points).
void CylinderSectionDisc(KtDisc* out, const KtCylinder& cylinder, float t);

// The segment reaches the solid cylinder: through the side surface or an end
// disc, touching included; a segment parallel to the axis by its distance
// from the axis line alone.
int32_t SegmentCylinderOverlap(const KtSegment& segment, const KtCylinder& cylinder);
// The segment crosses the disc's plane (both ends inclusive) strictly within
// the radius; a segment parallel to the plane never overlaps, even in it.
int32_t SegmentDiscOverlap(const KtSegment& segment, const KtDisc& disc);
// Rays as their long segments.
int32_t RayCylinderOverlap(const KtRay& ray, const KtCylinder& cylinder);
int32_t RayDiscOverlap(const KtRay& ray, const KtDisc& disc);
// Strict: a sphere touching the surface does not overlap. Beyond an end the
// sphere is measured against that end disc.
int32_t SphereCylinderOverlap(const KtSphere& sphere, const KtCylinder& cylinder);
int32_t SphereDiscOverlap(const KtSphere& sphere, const KtDisc& disc);
// The capsule's segment against the side (the axes' distance within the two
// radii, strictly inside the cylinder's length) or the nearer end disc
// (strictly within the capsule's radius; a core through the disc's face is
// within any radius above 0).
int32_t CapsuleCylinderOverlap(const KtCapsule& capsule, const KtCylinder& cylinder);
int32_t CapsuleDiscOverlap(const KtCapsule& capsule, const KtDisc& disc);
