#pragma once
// The nearest hit of a ray on a strip mesh's triangles: the mesh's bounds
// first, then every triangle of its strips (either face, as RayTriangleCast;
// a thick mesh's as RayThickTriangleCast with its radius). 1 with the
// smallest parameter and the hit triangle's position (the index-list position
// of its corner 0) when any triangle is hit; 0 and nothing written otherwise.
// Ties keep the triangle met first in list order. The answer is what
// RayTriangleCast of each triangle alone gives: a triangle is only left
// unasked where the signs of its edges seen along the ray differ by more
// than rounding (the walk keeps one view a corner and one sign an edge).
//
// The strips: 0xFFFF ends one, the next two indices start the next, every
// further index makes a triangle with the two before it; a triangle's normal
// follows its own corner order (a collinear one has none and is cast all the
// same). A marker where a strip would start is passed over like a second
// end. The indices must name points of the mesh (its builders refuse those
// that do not: the record carries no point count); the points are read by
// copy, so they may sit unaligned in a block's data.
#include <cstdint>

#include "collision/tests/shape_records.h"

int32_t RayStripMeshCast(const KtRay& ray, const KtStripMesh& mesh, float* distance, int32_t* element);
int32_t RayThickStripMeshCast(const KtRay& ray, const KtThickStripMesh& mesh, float* distance, int32_t* element);
