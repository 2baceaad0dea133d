#pragma once
// Pairs of the family: two discs, a cylinder's side against a disc, a
// cylinder against a disc and two cylinders. Each answers 1 on overlap,
// else 0.
#include <cstdint>

#include "collision/tests/shape_records.h"

// The chords that the two discs cut from the line where their planes meet
// overlap (touching counts). Parallel discs overlap only in one plane, when
// their centres lie within the sum of the radii.
int32_t DiscDiscOverlap(const KtDisc& a, const KtDisc& b);
// Worked in the disc's unit frame: a point of the disc's rim on the side
// surface within the cylinder's length (the real roots of a quartic in the
// axis parameter). A cylinder along the disc's normal has its section at the
// disc's plane tested against the disc instead.
int32_t CylinderSideDiscOverlap(const KtCylinder& cylinder, const KtDisc& disc);
// The side, either end disc, the axis through the disc, or the disc's centre
// inside the cylinder (a disc within the cylinder's section).
int32_t CylinderDiscOverlap(const KtCylinder& cylinder, const KtDisc& disc);
// The side surfaces, an axis into the other cylinder, a section disc against
// the other's side, or two end discs' chords on the line of their planes.
int32_t CylinderCylinderOverlap(const KtCylinder& a, const KtCylinder& b);
