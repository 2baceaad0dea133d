#include "world/stage/bg_stage_light_pass.h"

#include <atomic>
#include <cmath>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/camera.h"
#include "kernel/log.h"
#include "model/kt2_light.h"
#include "model_components/light_manager.h"
#include "model_components/light_manager_list.h"
#include "model_components/light_record.h"
#include "world/stage/bg_stage_model.h"

namespace {

std::atomic<bool> g_enabled{true};

// A surface in the sun's shadow keeps this share of its light: a cool dim
// shade rather than black, as the ambient light still reaches it.
constexpr float kShadowColor[3] = {0.45f, 0.5f, 0.58f};

// The shadow server's side of the view: a camera at the view's eye, looking
// along the view's forward axis (the inverse view's third row).
struct ViewOfEnv {
  KtCameraLookAt camera;
  Op::ShadowView view;
};

void FillView(const KtCameraBlock& block, ViewOfEnv* out) {
  const KtMatrix& inverse = block.matrices[kKtCameraInverseView];
  const KtVector eye{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f};
  const KtVector forward{inverse.m[2][0], inverse.m[2][1], inverse.m[2][2], 0.0f};
  const KtVector up{inverse.m[1][0], inverse.m[1][1], inverse.m[1][2], 0.0f};
  out->camera.SetEye(eye.x, eye.y, eye.z);
  out->camera.SetTarget(eye.x + forward.x, eye.y + forward.y, eye.z + forward.z);
  out->camera.SetUp(up.x, up.y, up.z);
  out->view.camera = &out->camera;
  out->view.eye = eye;
  out->view.target = KtVector{eye.x + forward.x, eye.y + forward.y, eye.z + forward.z, 1.0f};
  out->view.field_of_view = block.field_of_view > 0.0f ? block.field_of_view : 60.0f;
}

// The stage and its characters as the server's one caster.
class StageCaster final : public Op::ShadowCaster {
 public:
  explicit StageCaster(BgStageModel& stage) : stage_(stage) {}
  int32_t HasCasters(int32_t, int32_t) override { return 1; }
  void DrawShadowDepth(const KtFrustum&, int32_t, int32_t) override { stage_.DrawShadowDepth(); }

 private:
  BgStageModel& stage_;
};

}  // namespace

void BgStageLightPass::SetEnabled(bool on) { g_enabled.store(on, std::memory_order_relaxed); }
bool BgStageLightPass::IsEnabled() { return g_enabled.load(std::memory_order_relaxed); }

bool BgStageLightPass::Record(KtEnv& env, BgStageModel& stage) {
  if (!IsEnabled() || !stage.HasModel()) return false;
  StageCaster caster(stage);
  return Record(env, caster);
}

bool BgStageLightPass::Record(KtEnv& env, Op::ShadowCaster& casters) {
  if (!IsEnabled()) return false;
  // The stage's light manager is made and freed only by window commands,
  // which cannot run while this pass records, so the lights gathered here
  // stay valid until it is recorded. The list is held for the gathering
  // alone: the shadow draws below take the stage's lock, and a stage draw
  // holding that lock takes the list for its point lights.
  lights_.clear();
  const Kt2LightDirectional* sun = nullptr;
  {
    Op::Light::ManagerListHold hold;
    Op::Light::Manager* manager = hold.GetCurrent();
    if (manager == nullptr) return false;
    for (int32_t kind : {Op::Light::kLightAmbient, Op::Light::kLightDirectional, Op::Light::kLightPoint}) {
      manager->ForEachLiveNode(manager->GetGroup(kind), [&](Op::Light::Node* node) {
        const Kt2Light* light = node->GetLight();
        if (light == nullptr || light->GetEnable() == 0) return;
        lights_.push_back(light);
        if (sun == nullptr && light->GetKind() == kKt2LightDirectional)
          sun = static_cast<const Kt2LightDirectional*>(light);
      });
    }
  }
  if (lights_.empty()) return false;
  KtRenderState* state = env.current_state();
  const KtTargetBlock* targets = state != nullptr ? state->targets() : nullptr;
  if (targets == nullptr) return false;
  Op::LightPassFrame::Scene scene;
  scene.color = static_cast<KtRenderTarget*>(targets->targets[kKtRenderTargetColor0]);
  scene.depth = static_cast<KtRenderTarget*>(targets->targets[kKtRenderTargetDepth]);
  KtPassNode* node = state->pass_node;

  env.UpdateProjection();
  env.UpdateViewProjection();
  const KtCameraBlock* block = env.camera();
  if (block == nullptr) return false;
  const KtMatrix& inverse = block->matrices[kKtCameraInverseView];
  const Kt2LightCamera camera = MakeLightCamera(block->matrices[kKtCameraView], block->matrices[kKtCameraProjection],
                                                KtVector{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f});

  // The sun's shadows: the server fitted to this view, the stage drawn into each cascade.
  Op::LightPassFrame::Shadow shadow;
  Op::ShadowServer* server = Op::ShadowServer::GetInstance();
  if (server != nullptr && sun != nullptr) {
    if (!maps_tried_) {
      maps_tried_ = true;
      if (!maps_.Create(*server, kShadowMapSize, kShadowMapSize))
        KtLog(KtLogLevel::kWarning, "stage light: the shadow maps could not be made; no shadows");
    }
    const KtVector& d = sun->GetDirection();
    if (maps_.GetCount() > 0 && d.x * d.x + d.y * d.y + d.z * d.z > 0.0f) {
      server->SetLightDirection(KtVector{d.x, d.y, d.z, 0.0f});
      ViewOfEnv view;
      FillView(*block, &view);
      const bool fitted = server->Update(0, &view.view);
      if (fitted) {
        env.PushState();
        maps_.ClearMaps(env, node);
        Op::ShadowDepthPassGpu pass(env, maps_, node);
        server->AddCaster(&casters, 0);
        server->DrawDepth(0, pass);
        server->ClearCasters();
        env.PopState();
        shadow.server = server;
        shadow.maps = &maps_;
        for (int32_t i = 0; i < 3; ++i) shadow.color[i] = kShadowColor[i];
      }
    }
  }
  return frame_.Record(env, node, camera, lights_.data(), int32_t(lights_.size()), scene, shadow);
}
