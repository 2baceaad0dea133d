#pragma once
// Boxes and oriented boxes against cylinders and discs: the cell-bounds
// tests of the cylinder and disc walks and their box entries. Touching
// counts, except that an end disc's rim must cross a box face strictly
// inside it. The oriented forms carry the shape into the box's frame.
#include <cstdint>

#include "collision/tests/shape_records.h"

// The axis through the box, a box edge reaching the cylinder, or an end
// disc's rim crossing the inside of a face.
int32_t AabbCylinderOverlap(const KtAabb& box, const KtCylinder& cylinder);
// Separating axes: the disc's plane, the box's three, and the box axes
// crossed with the normal; on the crossed axes the disc reaches its full
// radius, so a near miss may still answer 1, an overlap never 0.
int32_t AabbDiscOverlap(const KtAabb& box, const KtDisc& disc);
int32_t ObbCylinderOverlap(const KtObb& box, const KtCylinder& cylinder);
int32_t ObbDiscOverlap(const KtObb& box, const KtDisc& disc);
