#include "model_components/game_render_manager.h"

#include "graphics/offscreen_manager.h"

namespace {
GameRenderManager* g_instance = nullptr;
}

GameRenderManager* GameRenderManager::Create() {
  if (g_instance == nullptr) {
    g_instance = new GameRenderManager();
    g_instance->offscreen_ = new OffscreenManager(nullptr);
  }
  return g_instance;
}

GameRenderManager* GameRenderManager::GetInstance() { return g_instance; }

void GameRenderManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

GameRenderManager::~GameRenderManager() {
  if (offscreen_ != nullptr) offscreen_->DestroyNow();
  offscreen_ = nullptr;
}

void GameRenderManager::OffscreenAfterExecute() {
  if (offscreen_ != nullptr) offscreen_->CopyTarget();
}

void GameRenderManager::OffscreenEndFrame() {
  if (offscreen_ != nullptr) offscreen_->ReadResult();
}
