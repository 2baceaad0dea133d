#include "model_components/model_sea_renderer.h"

#include <algorithm>

#include "graphics/env.h"
#include "model_components/model.h"

namespace Op {

bool ModelSeaRenderer::Add(Model* model) {
  if (model == nullptr || std::find(models_.begin(), models_.end(), model) != models_.end()) return false;
  models_.push_back(model);
  return true;
}

void ModelSeaRenderer::Draw(KtEnv* env, const void* first_reflection, const void* second_reflection) {
  if (env == nullptr) return;
  env->PushState();
  for (Model* model : models_) {
    model->GetSea().SetReflectionTextures(first_reflection, second_reflection);
    model->GetSea().DrawPass(env, nullptr, nullptr);
  }
  env->PopState();
}

}  // namespace Op
