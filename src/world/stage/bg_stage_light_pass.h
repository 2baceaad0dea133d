#pragma once
// BgStageLightPass: the stage's light in the view's opaque pass, after the
// stage and its characters drew their colour and depth (window thread).
//   - Shadows: the shadow server (the render manager's) is fitted to the
//     view, its light turned to the stage's sun (the current scene-light
//     manager's first directional light), and the stage's models drawn into
//     its cascades' depth maps (2048 x 2048, made on first use) as casters.
//   - The light pass (Op::LightPassFrame) of the current scene-light
//     manager's ambient, directional and point lights over the view's colour
//     and depth targets, the cascades shadowing the surfaces that receive.
// One object serves every view of a frame: the views draw one after another
// into the same render targets, and each view's shadows and light pass run
// before the next view's begin, so one set of light targets and one pair of
// shadow maps do. A view without a stage model or without a scene-light
// manager is left as drawn. The pass can be switched off for the whole run (the unlit picture,
// "--no-light-pass").
#include <cstdint>
#include <vector>

#include "model_components/light_pass_frame.h"
#include "model_components/shadow_map_targets.h"

class BgStageModel;
class Kt2Light;
namespace Op {
class ShadowCaster;
}
struct KtEnv;

class BgStageLightPass {
 public:
  static constexpr int32_t kShadowMapSize = 2048;

  // On by default; read on the window thread at each view.
  static void SetEnabled(bool on);
  static bool IsEnabled();

  BgStageLightPass() = default;
  BgStageLightPass(const BgStageLightPass&) = delete;
  BgStageLightPass& operator=(const BgStageLightPass&) = delete;

  // Records the view's shadows and light pass into `env` after the stage drew
  // into the env's current targets and pass node. False when nothing was
  // recorded (switched off, no stage model, no manager, no lights, or the
  // pass could not be made).
  bool Record(KtEnv& env, BgStageModel& stage);
  // The same for any casters (a tool's one model): the sun's cascades are
  // drawn when a shadow server exists, each through `casters`.
  bool Record(KtEnv& env, Op::ShadowCaster& casters);
  const Op::LightPassFrame& GetFrame() const { return frame_; }

 private:
  Op::LightPassFrame frame_;
  Op::ShadowMapTargets maps_;
  bool maps_tried_ = false;
  std::vector<const Kt2Light*> lights_;
};
