#pragma once
// Frame changes of every shape record. The to-local family (…ToLocal) brings a
// shape from the parent space into the frame of a rigid KtTransform (the
// rotation's inverse is its transpose); the placing family (Transform…) places
// a local shape into the parent space. Points move with the translation,
// directions without it, radii are copied; a plane {n, d} moves as n' = the
// rotated normal, d' = d - dot(n, T) (and back). Output first; may not alias.
#include "collision/tests/shape_records.h"

void ObbToLocal(KtObb* out, const KtTransform& t, const KtObb& in);
// The parent's box seen from the frame: its axes are the parent's coordinate
// axes, half extents (max - min) / 2 on all four lanes.
void AabbToLocalObb(KtObb* out, const KtTransform& t, const KtAabb& in);
void CapsuleToLocal(KtCapsule* out, const KtTransform& t, const KtCapsule& in);
void CylinderToLocal(KtCylinder* out, const KtTransform& t, const KtCylinder& in);
void SegmentToLocal(KtSegment* out, const KtTransform& t, const KtSegment& in);
// The centre's w becomes 1.
void SphereToLocal(KtSphere* out, const KtTransform& t, const KtSphere& in);
void TriangleToLocal(KtTriangle* out, const KtTransform& t, const KtTriangle& in);
void ThickTriangleToLocal(KtThickTriangle* out, const KtTransform& t, const KtThickTriangle& in);
void DiscToLocal(KtDisc* out, const KtTransform& t, const KtDisc& in);
void RayToLocal(KtRay* out, const KtTransform& t, const KtRay& in);
void PlaneToLocal(KtPlane* out, const KtTransform& t, const KtPlane& in);
void FrustumToLocal(KtFrustum* out, const KtTransform& t, const KtFrustum& in);

void TransformObb(KtObb* out, const KtTransform& t, const KtObb& in);
// A local box as an oriented box of the parent space: axes the rows, centre
// placed (w of the translation), half extents (max - min) / 2 with max's w.
void TransformAabbToObb(KtObb* out, const KtTransform& t, const KtAabb& in);
void TransformCapsule(KtCapsule* out, const KtTransform& t, const KtCapsule& in);
void TransformCylinder(KtCylinder* out, const KtTransform& t, const KtCylinder& in);
void TransformSegment(KtSegment* out, const KtTransform& t, const KtSegment& in);
void TransformSphere(KtSphere* out, const KtTransform& t, const KtSphere& in);
void TransformTriangle(KtTriangle* out, const KtTransform& t, const KtTriangle& in);
void TransformThickTriangle(KtThickTriangle* out, const KtTransform& t, const KtThickTriangle& in);
void TransformDisc(KtDisc* out, const KtTransform& t, const KtDisc& in);
void TransformRay(KtRay* out, const KtTransform& t, const KtRay& in);
void TransformPlane(KtPlane* out, const KtTransform& t, const KtPlane& in);
void TransformFrustum(KtFrustum* out, const KtTransform& t, const KtFrustum& in);

// (-h, +h) with w 1.
void HalfExtentsToAabb(KtAabb* out, const KtVector& half_extents);
// The view volume of a camera (world point p to camera p * M) and a
// description: side planes through the eye, near plane at its distance, far
// plane at 2^17; corners on the edges at the near and the far distance.
void MakeViewFrustum(KtFrustum* out, const KtTransform& camera, const KtViewFrustum& view);
