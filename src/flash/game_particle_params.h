#pragma once
// The parameter record of one kind of particle effect: the owner (the 3D
// world keeps one per kind of object effect) hands it to
// GameParticleRoot::ApplyParams, which copies each field into the root's field
// of the same name. There is no particle file; only the texture is loaded.
#include <cstdint>

#include "kernel/engine_math.h"

struct GameParticleParams {
  // Per-particle motion. A variance v scales by a factor drawn from [1 - v, 1 + v].
  KtVector velocity{0.0f, 0.001f, 0.0f, 1.0f};
  float velocity_variance = 0.0f;
  KtVector velocity_limit{0.0f, 0.0f, 0.0f, 1.0f};
  float limit_variance = 0.0f;
  KtVector acceleration{0.0f, 0.0f, 0.0f, 1.0f};
  float acceleration_variance = 0.0f;
  float size = 1.0f;  // half the quad's edge
  float size_variance = 0.2f;
  // Each particle's colour lies between A and B (r, g, b together; alpha apart).
  float color_a[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float color_b[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float life = 120.0f;  // frames
  float life_variance = 0.3f;
  // Emission: one particle per interval of accumulated time; a spread pushes
  // it outwards; one in burst_odds + 1 takes the burst spread and lift instead.
  float emission_interval = 0.0f;
  float spread = 0.0f;
  int32_t burst_odds = 0;
  float burst_spread = 0.0f;
  float burst_lift = 0.0f;
  int32_t final_flash = 0;  // a dying particle shows once more at full alpha
  int32_t emission_on = 1;
  int32_t radial = 0;  // motion along the direction from the centre, by the y components
  float draw_alpha = 1.0f;
};
