#pragma once
// Boxes and frustums carried by the model's matrices, which may scale: the
// collision library's frames are rigid, so a scaled placement becomes unit
// axes with the scale moved into the half extents, and a frustum carried by a
// general matrix has its planes rebuilt from its moved corners.
#include "collision/tests/shape_records.h"
#include "kernel/engine_math.h"

// The box (minimum, maximum) placed by the matrix (row vectors) as an oriented
// box with unit axes (taken as orthogonal), half extents scaled by the rows'
// lengths, centre w 1.
void PlaceBoxByMatrix(KtObb* out, const KtVector& minimum, const KtVector& maximum, const KtMatrix& matrix);
// The frustum `source` moved by the matrix: corners transformed, planes rebuilt
// from them (inward for a matrix that does not mirror).
void CarryFrustumByMatrix(KtFrustum* out, const KtMatrix& matrix, const KtFrustum& source);
