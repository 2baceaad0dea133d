#pragma once
// Where a point of a comic page lands on the 1920 x 1080 virtual screen: the
// page's player placed in 3D (its angles, translation and scale, 100 flash
// units a world unit, y down) and seen through view 0's camera, which the
// comic resets (at the origin, looking along +z, a field of view of 60
// degrees across the 16:9 screen) and never moves.
#include "flash/flash_slots.h"

struct KtMatrix;

// The page point (x, y) through the placement and `view_projection`.
void ProjectClimaxPagePoint(const FlashPlacement& placement, float x, float y, const KtMatrix& view_projection,
                            float out[2]);
// The view-projection of that camera.
KtMatrix ClimaxCameraViewProjection();
// The same through it.
void ProjectClimaxPagePoint(const FlashPlacement& placement, float x, float y, float out[2]);
