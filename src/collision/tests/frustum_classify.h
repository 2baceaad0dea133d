#pragma once
// Bounding volumes against view volumes, sorted into three answers: 0 outside,
// 1 intersecting (or not proved outside), 2 entirely inside. KtFrustum is a
// general convex volume (eight corners ordered like a box's, six inward planes
// in opposite pairs); KtViewFrustum the camera-space one.
#include <cstdint>

#include "collision/tests/shape_records.h"

enum : int32_t {
  kKtFrustumClassOutside = 0,
  kKtFrustumClassIntersecting = 1,
  kKtFrustumClassInside = 2,
};

// Corners on the planes count as inside; a box outside near an edge of the
// volume is told apart by the edges' axes.
int32_t FrustumAabbClassify(const KtFrustum& frustum, const KtAabb& box);
// The frustum moved into the box's (rigid) frame, then FrustumAabbClassify.
int32_t FrustumObbClassify(const KtFrustum& frustum, const KtObb& box);
int32_t FrustumSphereClassify(const KtFrustum& frustum, const KtSphere& sphere);
int32_t ViewFrustumObbClassify(const KtViewFrustum& view, const KtObb& box);
int32_t ViewFrustumAabbClassify(const KtViewFrustum& view, const KtAabb& box);
int32_t ViewFrustumSphereClassify(const KtViewFrustum& view, const KtSphere& sphere);
