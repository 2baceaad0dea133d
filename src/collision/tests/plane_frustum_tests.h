#pragma once
// Shapes against a plane (touching counts unless a test says strict) and the
// quick and exact yes/no tests against a KtFrustum (inward planes: inside has
// dot(n, p) >= w on all six).
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t PlaneSphereOverlap(const KtSphere& sphere, const KtPlane& plane);
int32_t PlaneAabbOverlap(const KtAabb& box, const KtPlane& plane);
int32_t PlaneObbOverlap(const KtPlane& plane, const KtObb& box);
// The nearer end's (or 0 for a crossing) squared distance below r^2 + 2^-16.
int32_t PlaneCapsuleOverlap(const KtCapsule& capsule, const KtPlane& plane);
// The crossing parameter in 0..1; a segment parallel to the plane counts only
// when its first end point lies on it.
int32_t PlaneSegmentOverlap(const KtPlane& plane, const KtSegment& segment);
int32_t PlaneRayOverlap(const KtPlane& plane, const KtRay& ray);
int32_t PlaneTriangleOverlap(const KtPlane& plane, const KtTriangle& triangle);
int32_t PlaneThickTriangleOverlap(const KtPlane& plane, const KtThickTriangle& triangle);
// 1 when the planes are not parallel (1 - dot(n1, n2)^2 >= 2^-16).
int32_t PlanePlaneIntersect(const KtPlane& first, const KtPlane& second);
// Quick forms: no plane has the whole shape strictly outside.
int32_t FrustumSphereOverlap(const KtFrustum& frustum, const KtSphere& sphere);
int32_t FrustumAabbOverlap(const KtFrustum& frustum, const KtAabb& box);
int32_t FrustumObbOverlap(const KtFrustum& frustum, const KtObb& box);
// The classifications (frustum_classify.h) answering anything but outside.
int32_t FrustumAabbTest(const KtFrustum& frustum, const KtAabb& box);
int32_t FrustumObbTest(const KtFrustum& frustum, const KtObb& box);
int32_t FrustumSphereTest(const KtFrustum& frustum, const KtSphere& sphere);
