#pragma once
// One picture of a game model through a pass of its own: the colour pass,
// then (by name) the outline, silhouette, concentration, bloom, AO-colour,
// sea or offscreen pass, each switched on with colours that show it. What
// `q7tool model render --game --pass NAME` and the pass pictures of the
// tests draw (with Kt2ModelRenderOffscreen).
#include <cstdint>

#include "model/kt2_model_offscreen_render.h"

namespace Op {

class Model;

enum class ModelPass : int32_t {
  kColour,
  kEdge,
  kSilhouette,
  kConcentration,
  kBloom,
  kAoColour,
  kSea,
  kOffscreen,
  kShadowDepth,
  kProjectionMap,
};

// "edge", "silhouette", "concentration", "bloom", "aocolor", "sea",
// "offscreen", "shadowdepth", "projectionmap"; false for another name.
bool ParseModelPass(const char* name, ModelPass* pass);

class ModelPassRender : public Kt2IModelRenderDraw {
 public:
  ModelPassRender(Model& model, ModelPass pass) : model_(model), pass_(pass) {}
  // Switches the pass's component on (call once before the frames).
  void Prepare();
  void Draw(KtEnv& env, Kt2Model& model, int32_t mask_set) override;

 private:
  Model& model_;
  ModelPass pass_;
};

}  // namespace Op
