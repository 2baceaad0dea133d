#pragma once
// The sea's normal map: ripples of a few waves crossing at different angles,
// 128 x 128 RGBA8, each texel the surface normal (x, y across the picture, z
// up out of it) as 0.5 + 0.5 n per channel. Every wave fits a whole number of
// times across the picture, so the picture tiles without a seam. The sample
// game writes it as the resident "sea.srd" (content/make_sea_texture.cpp),
// the texture both of a stage's sea normal maps take.
#include "writers/rgba_picture.h"

RgbaPicture DrawSeaNormalPicture();
