#include "model_components/game_render_manager.h"

#include "graphics/offscreen_manager.h"
#include "kernel/engine_servers.h"
#include "model_components/bloom_ndr_manager.h"
#include "model_components/game_screen_pass.h"
#include "model_components/shadow_server.h"

namespace {
GameRenderManager* g_instance = nullptr;
}

GameRenderManager* GameRenderManager::Create() {
  if (g_instance == nullptr) {
    g_instance = new GameRenderManager();
    g_instance->screen_pass_ = new GameScreenPass();
    g_instance->offscreen_ = new OffscreenManager(nullptr);
    // Outside the task tree as the OffscreenManager: this object alone owns it.
    KtIGraphicServer* graphic = KtGetEngineServers().graphic;
    g_instance->bloom_ = new BloomNdrManager(nullptr, graphic != nullptr ? graphic->GetDisplayWidth() : 0,
                                             graphic != nullptr ? graphic->GetDisplayHeight() : 0);
    ConfigureShadows();
  }
  return g_instance;
}

GameRenderManager* GameRenderManager::GetInstance() { return g_instance; }

void GameRenderManager::Destroy() {
  Op::ShadowServer::Destroy();
  delete g_instance;
  g_instance = nullptr;
}

GameRenderManager::~GameRenderManager() {
  if (offscreen_ != nullptr) offscreen_->DestroyNow();
  offscreen_ = nullptr;
  if (bloom_ != nullptr) bloom_->DestroyNow();
  bloom_ = nullptr;
  delete screen_pass_;
  screen_pass_ = nullptr;
}

void GameRenderManager::ClearTarget(KtEnv& env, KtPassNode* node, float sort_key) {
  screen_pass_->ClearTarget(env, node, sort_key);
}

int32_t GameRenderManager::CombineTextures(KtEnv& env, KtRenderTarget* target, const Kt2Texture* second,
                                          KtPassNode* node) {
  return screen_pass_->CombineTextures(env, target, second, node);
}

bool GameRenderManager::IsBloomActive() const {
  return bloom_ != nullptr && bloom_->GetMode() != 0 && bloom_->GetColorTarget() != nullptr &&
         bloom_->GetDepthTarget() != nullptr;
}

KtRenderTarget* GameRenderManager::GetBloomColorTarget() const {
  return bloom_ != nullptr ? bloom_->GetColorTarget() : nullptr;
}

KtRenderTarget* GameRenderManager::GetBloomDepthTarget() const {
  return bloom_ != nullptr ? bloom_->GetDepthTarget() : nullptr;
}

bool GameRenderManager::ClearBloomColor(KtEnv& env, KtPassNode* node, float sort_key) {
  KtRenderTarget* color = GetBloomColorTarget();
  if (color == nullptr || screen_pass_ == nullptr) return false;
  screen_pass_->SetColorTarget(color);
  screen_pass_->ClearTarget(env, node, sort_key);
  return true;
}

void GameRenderManager::OffscreenAfterExecute() {
  if (offscreen_ != nullptr) offscreen_->CopyTarget();
}

void GameRenderManager::OffscreenEndFrame() {
  if (offscreen_ != nullptr) offscreen_->ReadResult();
}

void GameRenderManager::ConfigureShadows() {
  Op::ShadowServer* server = Op::ShadowServer::Create(0.01f, 160.0f, 60.0f, 2);
  Op::ShadowServerSettings settings;
  settings.near_z = 1.0f;
  settings.far_z = 110.0f;
  settings.color = settings.shadow_color = 0x000D1414;
  server->SetSettings(settings);
  server->SetLightDirection(KtVector{-0.0f, -0.2159620f, -0.7925940f, 0.0f});
  // Two cascades of 2048 x 2048 whose bounds box follows the camera.
  const float reach[2] = {10.0f, 20.0f};
  const float split[2][2] = {{0.0f, 0.15f}, {0.1f, 0.3f}};
  for (int32_t i = 0; i < server->GetCascadeCount() && i < 2; ++i) {
    Op::ShadowMap* cascade = server->GetCascade(i);
    cascade->SetTargetSize(2048, 2048);
    cascade->SetFlag(Op::ShadowMap::kFlagBoundsFollowCamera);
    Op::ShadowCascadeSettings c;
    c.fit_mode = 0;
    c.split_start = split[i][0];
    c.split_end = split[i][1];
    c.fade_fraction = 0.95f;
    c.bounds_min = KtVector{-reach[i], -reach[i], -reach[i], 1.0f};
    c.bounds_max = KtVector{reach[i], reach[i], reach[i], 1.0f};
    cascade->SetSettings(c);
  }
  // What the stage settings restore.
  server->SaveSettings();
}
