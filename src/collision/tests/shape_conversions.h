#pragma once
// Conversions between shapes: oriented boxes and spheres around shapes,
// capsules around two poses, planes of triangles and discs, rays of segments
// and the long segment of a ray. Output first; nothing fails.
#include "collision/tests/shape_records.h"

// Oriented boxes around shapes; a line shape takes the perpendicular frame of
// its direction (axis0 along it, right-handed).
void CapsuleToObb(KtObb* out, const KtCapsule& capsule);
void CylinderToObb(KtObb* out, const KtCylinder& cylinder);
void SegmentToObb(KtObb* out, const KtSegment& segment);
void DiscToObb(KtObb* out, const KtDisc& disc);
void AabbToObb(KtObb* out, const KtAabb& box);
void SphereToObb(KtObb* out, const KtSphere& sphere);
void TriangleToObb(KtObb* out, const KtTriangle& triangle);
void ThickTriangleToObb(KtObb* out, const KtThickTriangle& triangle);

// Spheres around shapes.
void ObbBoundingSphere(KtSphere* out, const KtObb& box);
void AabbBoundingSphere(KtSphere* out, const KtAabb& box);
void CapsuleBoundingSphere(KtSphere* out, const KtCapsule& capsule);
void CylinderBoundingSphere(KtSphere* out, const KtCylinder& cylinder);
// Collinear corners (no circumcircle) give the centroid and radius 0.
void TriangleCircumsphere(KtSphere* out, const KtTriangle& triangle);
void ThickTriangleCircumsphere(KtSphere* out, const KtThickTriangle& triangle);

// A capsule from the first pose's centre to the second's, of the larger
// bounding radius (the second's when equal).
void ObbSweptCapsule(KtCapsule* out, const KtObb& a, const KtObb& b);
void AabbSweptCapsule(KtCapsule* out, const KtAabb& a, const KtAabb& b);
void SphereSweptCapsule(KtCapsule* out, const KtSphere& a, const KtSphere& b);

void TriangleCircumdisc(KtDisc* out, const KtTriangle& triangle);
void TrianglePlane(KtPlane* out, const KtTriangle& triangle);
void DiscPlane(KtPlane* out, const KtDisc& disc);
// The output may be the segment's own record.
void SegmentToRay(KtRay* out, const KtSegment& segment);
// From the origin to origin + 2^17 * direction (w of the origin).
void RayToLongSegment(KtSegment* out, const KtRay& ray);
void TranslateTriangle(KtTriangle* out, const KtTriangle& triangle, const KtVector& offset);
