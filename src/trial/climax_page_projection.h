#pragma once
// Where a point of a comic page lands on the 1920 x 1080 virtual screen: the
// page's player placed in 3D (its angles, translation and scale, 100 flash
// units a world unit, y down) and seen through view 0's camera as last drawn.
#include "flash/flash_slots.h"

struct KtMatrix;

// The page point (x, y) through the placement and `view_projection`.
void ProjectClimaxPagePoint(const FlashPlacement& placement, float x, float y, const KtMatrix& view_projection,
                            float out[2]);
// The same with view 0's stored matrix.
void ProjectClimaxPagePoint(const FlashPlacement& placement, float x, float y, float out[2]);
