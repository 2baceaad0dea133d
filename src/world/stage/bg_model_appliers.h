#pragma once
// The stage settings' appliers: BgModelShadow hands the stage's shadow (the
// "影" record of id 0) to the shadow server and the shadows' draw switch (0);
// BgModelTouchFilter keeps whether the stage has a touch filter. Owned by
// the stage model and applied on the window thread after each stage apply
// and release.
#include <cstdint>

class StageSettings;

class BgModelShadow {
 public:
  // On with the record of id 0 (its colour, turn, range and both maps
  // copied), else off; draw switch 0 follows; then Update.
  void Apply(const StageSettings* settings);
  void Off();
  // Hands the values to the shadow server (nothing without one): enabled, the
  // colour as four bytes (r, g, b, a, each clamped to 0-1), the light
  // direction from yaw (wrapped into 0-360) and pitch (brought into -89-89),
  // the range, and each map's split and box.
  void Update();

  int32_t enabled = 0;
  float colour[4] = {0, 0, 0, 1};
  float yaw = 0.0f, pitch = 0.0f, range_near = 0.0f, range_far = 0.0f;
  float shadow_map0[8] = {};
  float shadow_map1[8] = {};
};

class BgModelTouchFilter {
 public:
  void Apply(const StageSettings* settings);
  void Off() { enabled = 0; }
  int32_t enabled = 0;
};

// Four bytes r, g, b, a of a colour, each channel clamped to [0, 1] (no
// number: 0), in the order r, g, b, a from the lowest byte.
uint32_t PackStageColour(const float (&colour)[4]);
