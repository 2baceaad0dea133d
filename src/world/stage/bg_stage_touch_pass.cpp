// The stage's TOUCH pass: the stage drawn once more, into the touch filter's
// target, through the touch shaders of the game shader set; what it writes
// (the touch image's ink where the stage shows) is what the postprocess
// step of kind 41 darkens the picture by.
#include <cstdio>

#include "graphics/env.h"
#include "model/kt2_model.h"
#include "model/kt2_model_material.h"
#include "model_components/model_items.h"
#include "model_components/model_vertex_animation_nodes.h"
#include "model_components/model_vertex_animation_plants.h"
#include "resource/game_shader_set.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"
#include "tables/game_resident_manager.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"

namespace {

constexpr int32_t kLinear = 1;
constexpr int32_t kWrap = 0;

}  // namespace

const Kt2ResourceItem* BgStageMeshDraw::_TouchVertexShader(const Kt2ResourceItem* vs) const {
  // A swaying plant leans in the colour pass; drawn upright here it would
  // lose the depth test to itself and take no ink.
  if (sway_ != nullptr && vs != nullptr && vs == sway_->GetVertexShader() && sway_->GetTouchVertexShader() != nullptr)
    return sway_->GetTouchVertexShader();
  return GetGameVertexShader(kGameVsTouchFilter);
}

void BgStageMeshDraw::PickShaders(const Kt2ResourceItem** vs, const Kt2ResourceItem** ps) {
  if (touch_fields_ == nullptr) return;
  // The vertex layout then feeds the touch shader's position, wherever the
  // material's shader reads it from.
  const Kt2ResourceItem* touch_vs = _TouchVertexShader(*vs);
  const Kt2ResourceItem* touch_ps = GetGamePixelShader(kGamePsTouchFilter);
  if (touch_vs == nullptr || touch_ps == nullptr) return;
  *vs = touch_vs;
  *ps = touch_ps;
}

bool BgStageMeshDraw::_PrepareTouchFilter(KtEnv* env, Kt2ModelMaterial* material, const Kt2ModelSceneTreeNode& node,
                                          const Kt2ModelDrawMatrices& matrices,
                                          const Kt2ModelSceneTreeDrawRecord& record) {
  const Kt2ResourceItem* own_vs = nullptr;
  const Kt2ResourceItem* own_ps = nullptr;
  if (material != nullptr) material->GetShaderBlocks(record.mask_set == 0 ? 0 : 1, &own_vs, &own_ps);
  const Kt2ResourceItem* vs = _TouchVertexShader(own_vs);
  Kt2PixelShader* ps = GetGamePixelShader(kGamePsTouchFilter);
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  if (vs == nullptr || ps == nullptr || parameters == nullptr) return false;
  // The material's declaration feeds the position from the same location.
  env->SetVertexShader(vs);
  env->SetPixelShader(ps);
  if (sway_ != nullptr && vs == sway_->GetTouchVertexShader() && sway_->GetNodes() != nullptr) {
    // The plant's lean of this frame, as its colour pass drew it.
    const auto* game_material = dynamic_cast<const Op::ModelMaterial*>(material);
    sway_->GetNodes()->SetWindConstant(env, game_material != nullptr ? game_material->GetVertexAnimationType() : 0,
                                       node, matrices.world);
  }
  env->SetTexture(0, touch_texture_);
  env->SetTextureFilter(0, kLinear);
  env->SetTextureAddress(0, kWrap);
  // The transform's columns x and y over (s.x, s.y, 1): rows 0, 1 and 3.
  const float (&m)[4][4] = touch_fields_->transform;
  KtRenderState* state = env->current_state();
  state->SetConstantFloat4(parameters->GetIndex("touchFilterU"), m[0][0], m[1][0], m[3][0], 0.0f);
  state->SetConstantFloat4(parameters->GetIndex("touchFilterV"), m[0][1], m[1][1], m[3][1], 0.0f);
  state->SetConstantFloat(parameters->GetIndex("touchFilterStrength"), touch_fields_->strength);
  return true;
}

void BgStageModel::DrawTouchFilter(const TouchFilterModelFields& fields, const Kt2Texture* texture) {
  if (!shown_.load(std::memory_order_relaxed) || texture == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (model_ == nullptr || drawer_ != nullptr || stage_.drawer == nullptr) return;
  stage_.drawer->SetTouchFilter(&fields, texture);
  model_->DrawMaskSet1(nullptr, nullptr, 0);
  model_->WaitJobs();
  stage_.drawer->SetTouchFilter(nullptr, nullptr);
}

void BgStageModelTask::DrawTouchPass() {
  // The holder's switch and the stage model's flag both say on: the flag
  // goes off on the window thread with the switch, never half way.
  BgModel* stage = BgModel::Peek();
  if (stage == nullptr || stage->GetTouchFilterFlag() == 0) return;
  const TouchFilterModelFields fields = stage->GetTouchFilter();
  char name[32];
  std::snprintf(name, sizeof(name), "touch_%02d.srd", int(fields.texture));
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  const Kt2Texture* texture = resident != nullptr ? resident->GetTexture(name, 0) : nullptr;
  stage_.DrawTouchFilter(fields, texture);
}
