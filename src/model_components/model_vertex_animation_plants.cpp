#include "model_components/model_vertex_animation_plants.h"

#include <cmath>
#include <mutex>
#include <new>

#include "files/package_manager.h"
#include "kernel/deferred_release.h"
#include "kernel/log.h"
#include "model_components/model.h"
#include "model_components/model_items.h"
#include "model_components/model_vertex_animation_nodes.h"
#include "model_components/sway_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"

namespace {

// The sea wind: across the quay (+x), its lean and swing a few centimetres a
// metre of height; gusts of about six seconds at 60 frames a second.
constexpr float kWindScale = 0.03f;
constexpr float kSwayAmplitude = 0.05f;
constexpr float kGustFrames = 360.0f;
constexpr float kGustShare = 0.35f;
constexpr float kTwoPi = 6.28318531f;
// The grid the pushes look nodes up in: across the quay, up, along it.
constexpr int32_t kGrid[3] = {8, 2, 4};

}  // namespace

namespace Op {

ModelVertexAnimationPlants::ModelVertexAnimationPlants() = default;

ModelVertexAnimationPlants::~ModelVertexAnimationPlants() {
  KtDeferredDelete(vs_);
  KtDeferredDelete(touch_vs_);
  KtDeferredDelete(shadow_vs_);
  KtDeferredDelete(ps_);
}

bool ModelVertexAnimationPlants::SetUp(Model& model) {
  auto nodes = std::make_unique<ModelVertexAnimationNodes>(model);
  if (nodes->GetNodeCount() == 0) return false;
  {
    // Setting a shader up relocates its packed block in place: the stage is made on the logic thread.
    std::lock_guard<std::mutex> lock(KtResourceBuildLock());
    if (vs_ == nullptr) {
      vs_ = KtMakeShaderFromBlock<Kt2VertexShader>(kSwayVertexShaderBlocks[kSwayVs], "the sway vertex shader");
    }
    if (ps_ == nullptr) {
      ps_ = KtMakeShaderFromBlock<Kt2PixelShader>(kSwayPixelShaderBlocks[kSwayPs], "the sway pixel shader");
    }
    if (touch_vs_ == nullptr) {
      touch_vs_ = KtMakeShaderFromBlock<Kt2VertexShader>(kSwayVertexShaderBlocks[kSwayTouchVs],
                                                         "the sway touch vertex shader");
    }
    if (shadow_vs_ == nullptr) {
      shadow_vs_ = KtMakeShaderFromBlock<Kt2VertexShader>(kSwayVertexShaderBlocks[kSwayShadowVs],
                                                          "the sway shadow vertex shader");
    }
  }
  if (vs_ == nullptr || ps_ == nullptr) {
    KtLog(KtLogLevel::kWarning, "stage model: the sway shaders could not be made; the plants stand still");
    return false;
  }
  // The materials that take the wind draw with the pair that leans a vertex by it.
  Kt2ModelVertexShader* vs = nullptr;
  Kt2ModelPixelShader* ps = nullptr;
  for (uint32_t i = 0; i < model.GetMaterialCount(); ++i) {
    auto* material = dynamic_cast<ModelMaterial*>(model.GetMaterial(i));
    if (material == nullptr || material->GetVertexAnimationType() != 0) continue;
    if (vs == nullptr) vs = model.AddVertexShader(vs_, 0);
    if (ps == nullptr) ps = model.AddPixelShader(ps_, 0);
    material->SetShaders(1, vs, ps);
    material->Finish();
  }
  model.UpdateWorldMatrices();
  nodes->BuildGrid(kGrid[0], kGrid[1], kGrid[2]);
  VertexAnimationParameters& p = nodes->GetAnimation().Parameters();
  p.wind = KtVector{1.0f, 0.0f, 0.0f, 0.0f};
  p.wind_scale = kWindScale;
  p.sway_amplitude = kSwayAmplitude;
  nodes_ = std::move(nodes);
  model.SetVertexAnimation(nodes_.get());
  KtLog(KtLogLevel::kInfo, "stage model: %d swaying nodes", nodes_->GetNodeCount());
  return true;
}

void ModelVertexAnimationPlants::Release(Model& model) {
  if (model.GetVertexAnimation() == nodes_.get()) model.SetVertexAnimation(nullptr);
  nodes_.reset();
}

void ModelVertexAnimationPlants::Step() {
  if (nodes_ == nullptr) return;
  const float gust = std::sin(float(frame_ % uint32_t(kGustFrames)) / kGustFrames * kTwoPi);
  ++frame_;
  const float strength = strength_ * (1.0f + kGustShare * gust);
  nodes_->GetAnimation().Parameters().wind_strength = std::fmin(std::fmax(strength, 0.0f), 1.0f);
  nodes_->Update();
}

int32_t ModelVertexAnimationPlants::GetNodeCount() const { return nodes_ != nullptr ? nodes_->GetNodeCount() : 0; }

}  // namespace Op
