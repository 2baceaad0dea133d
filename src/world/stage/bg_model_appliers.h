#pragma once
// The stage settings' appliers: BgModelShadow hands the stage's shadow (the
// "影" record of id 0) to the shadow server and the shadows' draw switch (0);
// BgModelWater the water record to the stage's sea and the sea's draw switch
// (3); BgModelBloom the bloom flag to the bloom manager; BgModelTouchFilter
// keeps whether the stage has a touch filter; BgModelSandDust loads or
// releases the sand dust's effect set. Owned by the stage model and applied
// on the window thread after each stage apply and release.
#include <cstdint>

#include "model_components/map_sea_shading.h"

class BgStageModel;
class BloomNdrManager;
class StageSettings;
struct StageWaterRecord;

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

// The sea's parameters of a water record: its 36 words in the sea's order,
// the height, width and depth from stage centimetres to world units and the
// glint's direction mirrored in x as every stage position is. False (out
// untouched) when a word is not a finite number.
bool StageWaterToSeaParams(const StageWaterRecord& record, MapSeaParams* out);

class BgModelWater {
 public:
  // With a water record: enabled and the water plate from it, and, when
  // enabled, its parameters to the sea (`sea`, null: none), its ripples
  // counted from `logic_frame`; a record whose words are not all numbers
  // gives no sea (logged). Without one: off. Draw switch 3 follows.
  void Apply(const StageSettings* settings, BgStageModel* sea, uint64_t logic_frame);
  // Off, the sea taken away.
  void Off(BgStageModel* sea);
  void SetWaterPlate(int32_t flag) { water_plate = flag; }

  int32_t enabled = 0;
  int32_t water_plate = 0;
};

class BgModelBloom {
 public:
  // The settings' bloom flag (0 without settings) as the bloom manager's
  // mode (null: no manager), at once: the window thread's frame draws with it.
  void Apply(const StageSettings* settings, BloomNdrManager* bloom);
  void Off(BloomNdrManager* bloom);
  int32_t value = 0;
};

// The flash effects in 3D: set 1 is the chapter-6 sand dust (do nothing by
// default: no effects of that kind are made).
class BgModelFlashEffectSets {
 public:
  virtual ~BgModelFlashEffectSets() = default;
  virtual void LoadSet(int32_t /*set*/) {}
  virtual void ReleaseSet(int32_t /*set*/) {}
};

class BgModelSandDust {
 public:
  static constexpr int32_t kSandDustSet = 1;
  // The sand record's present flag (0 without one) loads the sand dust's set,
  // or releases it (`effects` null: nothing but the value).
  void Apply(const StageSettings* settings, BgModelFlashEffectSets* effects);
  void Off(BgModelFlashEffectSets* effects);
  int32_t value = 0;
};

// Four bytes r, g, b, a of a colour, each channel clamped to [0, 1] (no
// number: 0), in the order r, g, b, a from the lowest byte.
uint32_t PackStageColour(const float (&colour)[4]);
