#pragma once
// Triangles and thick triangles against cylinders and discs: the tests of
// the cylinder and disc walks for triangle entries and strip triangles. A
// triangle's stored normal is trusted (a degenerate one with a zero normal
// goes through the same steps).
#include <cstdint>

#include "collision/tests/shape_records.h"

// The axis piercing the triangle, an edge reaching the cylinder, or an end
// disc's rim crossing the triangle's inside.
int32_t TriangleCylinderOverlap(const KtTriangle& triangle, const KtCylinder& cylinder);
// Where the triangle's edges cross the disc's plane (each edge counting its
// start, not its end): the chord between two crossings within the radius, or
// one crossing strictly within it. A triangle in the disc's plane answers 0.
int32_t TriangleDiscOverlap(const KtTriangle& triangle, const KtDisc& disc);
// The thick triangle as its two faces (the triangle moved by the radius
// along its normal, both ways) and its three edge capsules, and for a shape
// crossing none of them, one point of it inside the thick triangle (a shape
// wholly within it).
int32_t ThickTriangleCylinderOverlap(const KtThickTriangle& triangle, const KtCylinder& cylinder);
int32_t ThickTriangleDiscOverlap(const KtThickTriangle& triangle, const KtDisc& disc);
