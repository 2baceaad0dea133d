#pragma once
// Spheres, boxes and oriented boxes against a camera-space KtViewFrustum (four
// side planes through the eye, a near plane, no far plane). The …Overlap forms
// are quick (the planes one by one: a shape outside near an edge of the volume
// can pass); the …Test forms decide by the geometry. The exact forms rely on
// the volume being symmetric in x and in y.
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t ViewFrustumSphereOverlap(const KtViewFrustum& view, const KtSphere& sphere);
// The centre's distance to the volume below the radius; a sphere touching a
// side face or the near face counts.
int32_t ViewFrustumSphereTest(const KtViewFrustum& view, const KtSphere& sphere);
int32_t ViewFrustumAabbOverlap(const KtViewFrustum& view, const KtAabb& box);
int32_t ViewFrustumBoxOverlap(const KtViewFrustum& view, const KtAabb& box);
int32_t ViewFrustumObbOverlap(const KtViewFrustum& view, const KtObb& box);
// The box and the volume share a point (up to a widening of 2^-16 per axis
// term), or the box straddles the side planes in pairs beyond the near plane.
int32_t ViewFrustumObbTest(const KtViewFrustum& view, const KtObb& box);
