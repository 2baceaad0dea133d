#include "model_components/model_pass_render.h"

#include <cstring>

#include "model/model_shaders.h"
#include "model_components/model.h"

namespace Op {

bool ParseModelPass(const char* name, ModelPass* pass) {
  static const struct {
    const char* name;
    ModelPass pass;
  } kNames[] = {{"edge", ModelPass::kEdge},       {"silhouette", ModelPass::kSilhouette},
                {"concentration", ModelPass::kConcentration}, {"bloom", ModelPass::kBloom},
                {"aocolor", ModelPass::kAoColour}, {"sea", ModelPass::kSea},
                {"offscreen", ModelPass::kOffscreen}, {"shadowdepth", ModelPass::kShadowDepth},
                {"projectionmap", ModelPass::kProjectionMap}};
  for (const auto& n : kNames) {
    if (std::strcmp(name, n.name) == 0) {
      *pass = n.pass;
      return true;
    }
  }
  return false;
}

void ModelPassRender::Prepare() {
  switch (pass_) {
    case ModelPass::kEdge:
      model_.GetEdge().active = 1;
      break;
    case ModelPass::kSilhouette: {
      // Shown in both mask modes in place of the model, in an orange that stands out.
      ModelSilhouette& s = model_.GetSilhouette();
      s.visible[0] = s.visible[1] = 1;
      const float colour[4] = {1.0f, 0.55f, 0.1f, 1.0f};
      for (int32_t i = 0; i < 4; ++i) s.colour[i] = colour[i];
      break;
    }
    case ModelPass::kBloom: {
      const float colour[4] = {1.0f, 0.95f, 0.6f, 0.5f};
      for (int32_t i = 0; i < 4; ++i) model_.GetBloom().colour[i] = colour[i];
      break;
    }
    case ModelPass::kAoColour: {
      const float colour[4] = {0.25f, 0.1f, 0.35f, 1.0f};
      for (int32_t i = 0; i < 4; ++i) model_.GetAOColor().colour[i] = colour[i];
      break;
    }
    case ModelPass::kOffscreen: {
      ModelOffscreen& o = model_.GetOffscreen();
      o.enabled = 1;
      const float colour[4] = {0.3f, 1.0f, 0.9f, 0.5f};
      for (int32_t i = 0; i < 4; ++i) o.colour[i] = colour[i];
      break;
    }
    case ModelPass::kProjectionMap: {
      // Its texture (the engine's dummy one when none is set) laid over the model at half strength.
      ModelProjectionMap& p = model_.GetProjectionMap();
      p.enabled = 1;
      if (p.texture == nullptr) p.texture = Kt2ModelShaders::GetDummyTexture();
      p.alpha = 0.5f;
      break;
    }
    default:
      break;
  }
}

void ModelPassRender::Draw(KtEnv& env, Kt2Model&, int32_t mask_set) {
  // The colour pass (the silhouette takes the model's place in it).
  if (mask_set == 0) {
    model_.DrawMaskSet0(nullptr, nullptr, 0);
  } else {
    model_.DrawMaskSet1(nullptr, nullptr, 0);
  }
  switch (pass_) {
    case ModelPass::kEdge: model_.GetEdge().DrawPass(&env, nullptr, nullptr); break;
    case ModelPass::kSilhouette: model_.GetSilhouette().DrawPass(&env, nullptr, nullptr); break;
    case ModelPass::kConcentration: model_.GetConcentration().DrawPass(&env, nullptr); break;
    case ModelPass::kBloom: model_.GetBloom().DrawPass(&env, nullptr); break;
    case ModelPass::kAoColour: model_.GetAOColor().DrawPass(&env, nullptr, nullptr); break;
    case ModelPass::kSea: model_.GetSea().DrawPass(&env, nullptr, nullptr); break;
    case ModelPass::kOffscreen: model_.GetOffscreen().DrawPass(&env, nullptr); break;
    case ModelPass::kShadowDepth: model_.GetShadowDepth().DrawPass(&env, nullptr, nullptr); break;
    case ModelPass::kProjectionMap: model_.GetProjectionMap().DrawPass(&env, nullptr); break;
    case ModelPass::kColour: break;
  }
}

}  // namespace Op
