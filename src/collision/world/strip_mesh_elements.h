#pragma once
// One element of a strip mesh as a shape: the element at index position s is
// the triangle of the indices at s, s + 1 and s + 2, which collapses onto an
// edge or a point where those points coincide or the strip ends. The
// physics object's dispatchers test it as the simplest shape it still is. A
// position past the index list, or one at a restart, names no element.
//
// Every index of the list is trusted to name a point (the mesh builders
// refuse others); what lies past the list is never read.
#include <cstdint>

#include "collision/tests/shape_records.h"

// Below this squared length (2^-32) two points count as one.
constexpr float kKtStripPointEpsilonSquared = 1.0f / 4294967296.0f;

// 1 when the indices at s, s + 1 and s + 2 exist and are points whose triangle
// has an area (|cross|^2 at least 2^-32).
int32_t StripTriangleValid(const KtStripMesh& mesh, int32_t s);
int32_t StripTriangleValid(const KtThickStripMesh& mesh, int32_t s);
// 1 when the element is a segment: the points at s and s + 1 exist and are
// apart and the strip ends after them, or exactly one of the three edges has
// collapsed (distinct points on one line are no edge).
int32_t StripEdgeValid(const KtStripMesh& mesh, int32_t s);
int32_t StripEdgeValid(const KtThickStripMesh& mesh, int32_t s);
// The element's segment: its first two points, or where those coincide the
// next distinct pair of the three; where the strip ends after the first
// point, that point twice. 0 (nothing written) when s names no point.
int32_t StripEdgeSegment(KtSegment* out, const KtStripMesh& mesh, int32_t s);
int32_t StripEdgeSegment(KtSegment* out, const KtThickStripMesh& mesh, int32_t s);
// The segment with the mesh's radius.
int32_t StripEdgeCapsule(KtCapsule* out, const KtThickStripMesh& mesh, int32_t s);
// The element's first point with the mesh's radius; 0 (nothing written) when
// s names no point.
int32_t StripPointSphere(KtSphere* out, const KtThickStripMesh& mesh, int32_t s);
// The element's triangle with its unit normal (MakeTriangle's answer: 0 for
// no area). 0 and nothing written when the three indices are not all points.
int32_t StripTriangle(KtTriangle* out, const KtStripMesh& mesh, int32_t s);
int32_t StripThickTriangle(KtThickTriangle* out, const KtThickStripMesh& mesh, int32_t s);
