#include "world/managers/game_model_manager.h"

#include <new>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/log.h"
#include "model/kt_light_probe.h"
#include "model_components/light_manager.h"
#include "model_components/light_manager_list.h"
#include "model_components/map_sea.h"
#include "model_components/model_sea_renderer.h"
#include "model_components/model_updater.h"
#include "model_components/shadow_server.h"
#include "tables/game_resident_manager.h"

namespace {

GameModelManager* g_game_model_manager = nullptr;

// One of the three lights every scene starts with: white, at the origin,
// the record's default attenuation and cone.
Op::Light::LightRecord DefaultLight(int32_t kind, const KtVector& direction, int32_t use_direction) {
  Op::Light::LightRecord r{};
  r.color = {1.0f, 1.0f, 1.0f, 1.0f};
  r.euler = {0.0f, 0.0f, 0.0f, 0.0f};
  r.position = {0.0f, 0.0f, 0.0f, 1.0f};
  r.position2 = {0.0f, 0.0f, 0.0f, 1.0f};
  r.attenuation = {1.0f, 0.0f, 0.001f, 0.1f};
  r.direction = direction;
  r.kind = kind;
  r.intensity = 1.0f;
  r.cone_angle = 0.3926991f;
  r.dispersion = 0.0f;
  r.penumbra = 0.0f;
  r.range = 0.0f;
  r.cut_off = 1.0f;
  r.range_freeze = 0;
  r.euler_order = 0;
  r.use_direction = use_direction;
  r.priority = 0;
  r.animation = -1;
  return r;
}

}  // namespace

GameModelManager* GameModelManager::Create(KtTask* task_root) {
  if (g_game_model_manager == nullptr && task_root != nullptr) {
    g_game_model_manager = new (std::nothrow) GameModelManager(task_root);
    if (g_game_model_manager == nullptr) KtLog(KtLogLevel::kError, "game models: no memory for the model manager");
  }
  return g_game_model_manager;
}

GameModelManager* GameModelManager::GetInstance() { return g_game_model_manager; }

void GameModelManager::Destroy() {
  GameModelManager* manager = g_game_model_manager;
  if (manager == nullptr) return;
  // Its children (the light manager, the objects made under it) go with it.
  manager->DestroyNow();
  g_game_model_manager = nullptr;
}

GameModelManager::GameModelManager(KtTask* parent) : KtTask(parent, "GameModelManager") {
  updater_ = new (std::nothrow) Op::ModelUpdater();
  light_probe_ = new (std::nothrow) KtLightProbe();
  sea_ = new (std::nothrow) MapSea(nullptr, nullptr, nullptr, nullptr);
  if (sea_ != nullptr) {
    const GameResidentManager* resident = GameResidentManager::GetInstance();
    Kt2ResourceFile* file = resident != nullptr ? resident->GetResourceFile(kSeaFile) : nullptr;
    sea_->SetNormalMap(0, file);
    sea_->SetNormalMap(1, file);
  }
  sea_renderer_ = new (std::nothrow) Op::ModelSeaRenderer();
  light_manager_ = new (std::nothrow) Op::Light::Manager(this);
  if (light_manager_ != nullptr) {
    Op::Light::AddManager(light_manager_);
    light_manager_->SetBounds({-kLightWorldHalfWidth, -kLightWorldHalfHeight, -kLightWorldHalfWidth, 1.0f},
                              {kLightWorldHalfWidth, kLightWorldHalfHeight, kLightWorldHalfWidth, 1.0f}, 1, 1, 1);
    _AddDefaultLights();
  }
  if (updater_ == nullptr || light_probe_ == nullptr || sea_ == nullptr || sea_renderer_ == nullptr ||
      light_manager_ == nullptr) {
    KtLog(KtLogLevel::kError, "game models: the model manager is missing parts (no memory)");
  }
}

void GameModelManager::_AddDefaultLights() {
  const Op::Light::LightRecord lights[3] = {
      DefaultLight(Op::Light::kLightAmbient, {0.0f, 0.0f, 1.0f, 0.0f}, 0),
      DefaultLight(Op::Light::kLightPoint, {0.0f, 0.0f, 1.0f, 0.0f}, 0),
      DefaultLight(Op::Light::kLightDirectional, {0.5f, -0.2f, -0.7f, 0.0f}, 1),
  };
  for (const Op::Light::LightRecord& light : lights) light_manager_->AddRecordCopy(&light, 0, nullptr, -1);
}

GameModelManager::~GameModelManager() {
  if (g_game_model_manager == this) g_game_model_manager = nullptr;
  if (Op::ShadowServer::GetInstance() != nullptr) Op::ShadowServer::Destroy();
  // The light manager is a child task: the tree frees it; it leaves the list itself.
  delete sea_renderer_;
  delete sea_;
  delete light_probe_;
  delete updater_;
}

void GameModelManager::PrePhase2() {
  if (sea_renderer_ != nullptr) sea_renderer_->Clear();
}

void GameModelManager::PostPhase2() {
  if (updater_ == nullptr) return;
  updater_->StartAnimations();
  if (sea_ != nullptr) sea_->Update();
  updater_->UpdateSkeletons();
  updater_->UpdateCloth(60.0f);
  updater_->FinishFrame();
  updater_->EndFrame();
}

void GameModelManager::PrePhase3(int32_t pass) {
  if (pass != kSeaPass || sea_ == nullptr) return;
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr) return;
  ++sea_passes_;
  KtRenderState* state = env->current_state();
  auto* colour = state != nullptr ? static_cast<KtRenderTarget*>(state->render_target(kKtRenderTargetColor0)) : nullptr;
  sea_->SetupNodes(env);
  sea_->DrawRefraction(env, colour);
  sea_->BeginReflection(env);
}

void GameModelManager::PostPhase3(int32_t pass) {
  if (pass != kSeaPass || sea_ == nullptr) return;
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr) return;
  KtRenderState* state = env->current_state();
  auto* depth = state != nullptr ? static_cast<KtRenderTarget*>(state->render_target(kKtRenderTargetDepth)) : nullptr;
  sea_->EndReflection(env);
  sea_->DrawSurface(env, depth, nullptr, nullptr);
  if (sea_renderer_ == nullptr || sea_renderer_->GetCount() == 0) return;
  KtPassNode* final_node = sea_->GetNode(MapSea::kNodeFinal);
  if (final_node == nullptr) return;
  env->PushState();
  env->SetPassNode(final_node);
  sea_renderer_->Draw(env, sea_->GetReflectionColor(), sea_->GetRefractionColor());
  env->PopState();
}
