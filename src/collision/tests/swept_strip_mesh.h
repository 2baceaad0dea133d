#pragma once
// The surface a shape sweeps between two poses, as a KtStripMesh: the shape's
// corner points at both poses, a fixed strip list over them and a box around
// all of them. Nothing is allocated: the fixed builders point the indices at
// the constant tables below and the points at the caller's buffer (16 float4
// for a box pair, 4 for a segment pair, 6 for a triangle pair), which must
// outlive the mesh.
//
// Box corners are numbered by bits: bit 0 the positive end of axis 0 (x),
// bit 1 of axis 2 (z), bit 2 of axis 1 (y); points 0-7 are the first box's
// corners, 8-15 the second's in the same order.
#include <cstdint>

#include "collision/tests/shape_records.h"

extern const uint16_t SegmentPairStripIndices[4];
extern const uint16_t TrianglePairStripIndices[10];
// Four strips: around the +x corners of both boxes and then their -x corners,
// then three joining the two boxes' faces and edges into one surface.
extern const uint16_t BoxPairStripIndices[51];

void ObbPairStripMesh(KtStripMesh* out, const KtObb& first, const KtObb& second, KtVector* points);
void AabbPairStripMesh(KtStripMesh* out, const KtAabb& first, const KtAabb& second, KtVector* points);
void SegmentPairStripMesh(KtStripMesh* out, const KtSegment& first, const KtSegment& second, KtVector* points);
// The corners only (normals play no part in a strip mesh).
void TrianglePairStripMesh(KtStripMesh* out, const KtTriangle& first, const KtTriangle& second, KtVector* points);

// Sweeps any strip mesh whose point list already holds the moved copy of each
// point i at i + offset (16-bit index arithmetic): the output shares that
// point list and writes its indices to the caller's buffer, which needs room
// for 7n + 7 values (n the input's index count). Caps at both poses, the
// strips' inner edges zipped, then both boundary chains zipped.
void BuildSweptStripMesh(KtStripMesh* out, const KtStripMesh& in, uint16_t offset, uint16_t* indices);
// The room BuildSweptStripMesh needs for an input of n indices.
constexpr int32_t SweptStripMeshIndexCapacity(int32_t n) { return 7 * (n > 0 ? n : 0) + 7; }
