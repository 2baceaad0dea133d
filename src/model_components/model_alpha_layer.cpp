#include "model_components/model_alpha_layer.h"

#include <cstdio>
#include <cstring>

#include "graphics/env.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_scene.h"
#include "model_components/model_abstract.h"

namespace Op {

void ModelAlphaLayerBase::SetUp() {
  Kt2ModelScene* scene = model_ != nullptr ? model_->GetModelScene() : nullptr;
  if (scene == nullptr) return;
  ModelLayerData data;
  while (layers_.GetCount() > 0 && layers_.Get(0, &data)) layers_.RemoveItem(layers_.GetHead());
  const char* base = hdr_ ? "alphaHdr" : "alpha";
  for (int32_t i = -1; i < kLayerCount; ++i) {
    char name[32];
    if (i < 0) {
      std::snprintf(name, sizeof(name), "%s", base);
    } else {
      std::snprintf(name, sizeof(name), "%s%d", base, i);
    }
    int32_t found = 0;
    const int32_t group = scene->FindNode(name, &found);
    if (found == 0 || group < 0) continue;
    scene->SetNodeMask(uint32_t(group), 0, 0);
    scene->SetNodeMask(uint32_t(group), 1, 0);
    ModelLayerData layer;
    layer.name_hash = KtStringHash(name);
    layer.node = group;
    std::memcpy(layer.name, name, sizeof(name));
    layers_.PushBack(layer);  // a full list leaves the name out
  }
}

void ModelAlphaLayerBase::HideLayers() {
  Kt2ModelScene* scene = model_ != nullptr ? model_->GetModelScene() : nullptr;
  if (scene == nullptr) return;
  for (auto* item = layers_.GetHead(); item != nullptr; item = item->next) {
    scene->SetNodeMask(uint32_t(item->value.node), 0, 0);
  }
}

int32_t ModelAlphaLayerBase::BeginLayer(KtEnv* env, ModelDrawParams* params, int32_t node, int32_t view) {
  Kt2ModelScene* scene = model_ != nullptr ? model_->GetModelScene() : nullptr;
  if (scene == nullptr) return 0;
  if (partner_ != nullptr) partner_->HideLayers();
  const bool normal = model_->GetNormalPass() == 1;
  if (hdr_ || normal) {
    for (auto* item = layers_.GetHead(); item != nullptr; item = item->next) {
      const bool requested = item->value.node == node;
      scene->SetNodeMask(uint32_t(item->value.node), 0, requested ? 1 : 0);
      if (!requested || !normal || env == nullptr) continue;
      static const char* const kPrefixes[3] = {"cam0_", "cam1_", "cam2_"};
      char name[48];
      std::snprintf(name, sizeof(name), "%s%s", kPrefixes[view >= 0 && view < 3 ? view : 0], item->value.name);
      if (KtPassNode* pass = env->FindPassNode(name)) {
        env->SetPassNode(pass);
        entered_ = pass;
      }
    }
  }
  if (params != nullptr) params->hdr = hdr_ ? 1 : 0;
  return 1;
}

void ModelAlphaLayerBase::EndLayer(KtEnv* env) {
  if (model_ == nullptr || model_->GetNormalPass() != 1 || env == nullptr || entered_ == nullptr) return;
  env->SetPassNode(entered_->parent);
  entered_ = nullptr;
}

void ModelAlphaLayerBase::DrawLayers(KtEnv* env, const KtMatrix* world, ModelDrawParams* params, int32_t size,
                                     int32_t view) {
  if (model_ == nullptr) return;
  ModelDrawParams own;
  if (params == nullptr) {
    model_->FillDrawParams(&own, true, nullptr);
    params = &own;
    size = int32_t(sizeof(own));
  }
  const int32_t hdr = params->hdr;
  for (auto* item = layers_.GetHead(); item != nullptr; item = item->next) {
    if (BeginLayer(env, params, item->value.node, view) == 0) continue;
    model_->Kt2Model::DrawMaskSet0(world, reinterpret_cast<const uint8_t*>(params), size);
    EndLayer(env);
  }
  params->hdr = hdr;
}

}  // namespace Op
