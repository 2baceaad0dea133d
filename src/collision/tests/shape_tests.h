#pragma once
// Box tests of the collision layer. A frustum or plane set is the frustum of
// graphics/frustum.h (eight corners, six inward planes); a point q is inside
// when dot(normal, q) >= w for every plane.
#include <cstdint>

#include "graphics/frustum.h"
#include "kernel/engine_math.h"

enum : int32_t {
  kKtShapeOutside = 0,
  kKtShapeIntersecting = 1,
  kKtShapeInside = 2,
};

// An oriented box: centre + sum of axis[i] * t_i, |t_i| <= half_extents[i].
// The axes need not be unit length (a box moved by a scaling matrix keeps its
// half extents and takes the scaled rows as axes).
struct KtObb {
  KtVector half_extents;
  KtVector axes[3];
  KtVector center;  // w = 1
};

// The plane sets that culling builds from a matrix: a frustum description.
using KtPlaneSet = KtFrustum;

// 0 outside, 1 intersecting, 2 fully inside.
int32_t FrustumTestObb(const KtFrustum& frustum, const KtObb& box);
int32_t PlaneSetTestAabb(const KtPlaneSet& planes, const KtVector& minimum, const KtVector& maximum);
// The plane set of `source` (14 vectors: eight corners, then six planes, as
// KtFrustum lays them out) moved by `matrix`: corners transformed, planes
// rebuilt from them.
void PlaneSetFromMatrix(KtPlaneSet* out, const KtMatrix& matrix, const KtVector source[14]);

// Axis-aligned bounds of an oriented box: centre -/+ sum |axis[i]| * half[i]; w = 1.
void ComputeObbAabb(const KtObb& box, KtVector* minimum, KtVector* maximum);
// The box (minimum, maximum) moved by a matrix (row vectors: p x M).
void ObbFromAabbTransformed(KtObb* out, const KtVector& minimum, const KtVector& maximum, const KtMatrix& matrix);
