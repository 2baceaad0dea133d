#include "model_components/shadow_map_targets.h"

#include <cstdio>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/matrix_functions.h"
#include "resource/shader_parameter_manager.h"

namespace Op {

namespace {

// Codes of the render state.
constexpr int32_t kCompareLess = 1;
constexpr int32_t kCullFront = 1;
constexpr int32_t kAddressBorder = 1;
constexpr int32_t kBorderWhite = 1;
constexpr int32_t kFilterLinear = 1;
constexpr uint32_t kDepthMaximum = 0xFFFFFF;

}  // namespace

bool ShadowMapTargets::Create(ShadowServer& server, int32_t width, int32_t height) {
  Release();
  const int32_t count = server.GetCascadeCount() < kMaxCascades ? server.GetCascadeCount() : kMaxCascades;
  for (int32_t i = 0; i < count; ++i) {
    char name[24];
    std::snprintf(name, sizeof(name), "SHADOW_MAP%02d", i);
    KtRenderTargetRecord record;
    record.name = name;
    record.kind = kKtRenderTargetKindDepth;
    record.width = record.pitch = width;
    record.height = height;
    targets_[i] = new KtRenderTarget(record);
    count_ = i + 1;
    if (targets_[i]->GetDepthView() == nullptr || targets_[i]->GetShaderResourceView() == nullptr) {
      Release();
      return false;
    }
    if (ShadowMap* cascade = server.GetCascade(i)) cascade->SetTargetSize(width, height);
  }
  return count_ > 0;
}

void ShadowMapTargets::Release() {
  textures_.Clear();
  for (KtRenderTarget*& target : targets_) {
    KtReleaseRenderTarget(target);
    target = nullptr;
  }
  count_ = 0;
}

KtRenderTarget* ShadowMapTargets::GetTarget(int32_t index) const {
  return index >= 0 && index < count_ ? targets_[index] : nullptr;
}

Kt2Texture* ShadowMapTargets::GetTexture(int32_t index) {
  return index >= 0 && index < count_ ? textures_.Get(targets_[index]) : nullptr;
}

void ShadowMapTargets::ClearMaps(KtEnv& env, KtPassNode* parent) {
  // A node of its own, so the clears run before the depth passes' nodes made after it.
  KtPassNode* node = env.CreateNode(parent, "SHADOW_MAP CLEAR");
  if (node == nullptr) return;
  for (int32_t i = 0; i < count_; ++i) {
    env.PushState();
    env.SetPassNode(node);
    for (int32_t slot = 0; slot < 4; ++slot) env.SetRenderTarget(kKtRenderTargetColor0 + slot, nullptr);
    env.SetRenderTarget(kKtRenderTargetDepth, targets_[i]);
    if (KtTargetBlock* block = env.GetWritableTargets()) block->clear_depth = kDepthMaximum;
    env.SetDepthTest(0, 7);
    env.SetDrawCallback(&KtEngineClearDepthCallback);
    env.AddDrawCommand(node, 1e30f, 0);
    env.SetDefaultDrawCallback();
    env.PopState();
  }
}

void ShadowMapTargets::BindMaps(KtEnv& env, const ShadowServer& server, int32_t compare) {
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  static const char* const kParameters[2] = {"shadowParam0", "shadowParam1"};
  static const char* const kMatrices[2] = {"shadow_matrix0", "shadow_matrix1"};
  // With one cascade it serves as both.
  const int32_t bound = count_ == 0 ? 0 : 2;
  for (int32_t i = 0; i < bound; ++i) {
    const int32_t source = count_ == 1 ? 0 : i;
    const int32_t slot = kFirstTextureSlot + i;
    env.SetTexture(slot, textures_.Get(targets_[source]));
    env.SetTextureAddress(slot, kAddressBorder);
    env.SetTextureBorderColor(slot, kBorderWhite);
    env.SetTextureFilter(slot, kFilterLinear);
    env.SetTextureCompareFunc(slot, compare);
    const ShadowMap* cascade = server.GetCascade(source);
    if (cascade == nullptr) continue;
    const KtVector& p = cascade->GetParameters();
    env.SetShaderFloat4(parameters->GetIndex(kParameters[i]), p.x, p.y, p.z, p.w);
    if (KtRenderState* state = env.current_state())
      state->SetConstantMatrix(parameters->GetIndex(kMatrices[i]), cascade->GetLightViewProjection());
  }
}

void ShadowDepthPassGpu::BeginCascade(const ShadowMap& cascade) {
  KtRenderTarget* target = targets_.GetTarget(cascade.GetIndex());
  KtPassNode* node = env_.CreateNode(node_, "SHADOW_MAP DRAW");
  env_.PushState();
  env_.SetPassNode(node != nullptr ? node : node_);
  for (int32_t slot = 0; slot < 4; ++slot) env_.SetRenderTarget(kKtRenderTargetColor0 + slot, nullptr);
  env_.SetRenderTarget(kKtRenderTargetDepth, target);
  if (target != nullptr) env_.SetViewport(0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()));
  env_.SetDepthTest(1, kCompareLess);
  env_.SetDepthWrite(1);
  env_.SetCullMode(kCullFront);
  // The light's camera: its projection written as it is (kept from rebuilds).
  if (KtCameraBlock* camera = env_.GetWritableCamera()) {
    camera->matrices[kKtCameraProjection] = cascade.GetLightProjection();
    MatrixInverse(&camera->matrices[kKtCameraInverseProjection], &cascade.GetLightProjection(), true);
  }
  env_.ChangeStateFlags(kKtStateKeepProjection, 0);
  env_.SetViewMatrix(cascade.GetLightView(), nullptr);
  env_.UpdateViewProjection();
}

void ShadowDepthPassGpu::EndCascade(const ShadowMap&) { env_.PopState(); }

}  // namespace Op
