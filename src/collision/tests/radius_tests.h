#pragma once
// Overlap tests of shapes with a radius by the squared distance of their cores
// against the squared radius (no square root). Touching counts where the rule
// says <=: two spheres that touch overlap, a point on a sphere does not, nor a
// sphere touching a box face.
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t SphereSphereOverlap(const KtSphere& a, const KtSphere& b);
int32_t PointSphereOverlap(const KtVector& point, const KtSphere& sphere);
int32_t SphereAabbOverlap(const KtSphere& sphere, const KtAabb& box);
int32_t SphereObbOverlap(const KtSphere& sphere, const KtObb& box);
// The ray as a half-line with a unit direction: an origin outside pointing
// away misses, whatever lies behind it.
int32_t SphereRayOverlap(const KtSphere& sphere, const KtRay& ray);
