#pragma once
// Where a flare's sprites stand in one view: its parts along the line from
// the light's projected position S through the centre C of the 1920 x 1080
// virtual screen (part i at S - (S - C) * distance / 200 with the constants
// below), a rotating part turned along the direction from the centre to the
// light, and the full-screen glare whose alpha grows as the light nears the
// centre (0.5 there, 0 from 600 virtual pixels away).
#include <cstdint>
#include <vector>

#include "world/stage/lens_flare_tables.h"

struct LensFlareSpriteState {
  int32_t shown = 0;
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;  // degrees
  float alpha = 0.0f;
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};

struct LensFlareLayout {
  std::vector<LensFlareSpriteState> parts;
  int32_t glare_shown = 0;
  float glare_alpha = 0.0f;
};

struct LensFlareLayoutConstants {
  float distance_scale = 400.0f;
  float glare_radius = 1200.0f;
  float glare_strength = 0.5f;
};

// The part sprites' UV corners in a parts texture of the given size (a
// texture row outside the table leaves the corners at 0).
void LensFlarePartUv(const LensFlarePart& part, const std::vector<LensFlareTextureRect>& textures,
                     float texture_width, float texture_height, LensFlareSpriteState* out);

// The light projected to (x, y) at `depth`; `on` the flare's visible and
// enabled switches together, `alpha` its fade. Off the screen (outside
// 0..1920 x 0..1080 or depth <= 0), alpha 0 or off: everything hidden.
LensFlareLayout LayOutLensFlare(const std::vector<LensFlarePart>& parts,
                                const std::vector<LensFlareTextureRect>& textures, float texture_width,
                                float texture_height, float x, float y, float depth, float alpha, int32_t on,
                                const LensFlareLayoutConstants& constants = {});
