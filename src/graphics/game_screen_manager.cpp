#include "graphics/game_screen_manager.h"

namespace {

GameScreenManager* g_instance = nullptr;

}  // namespace

GameScreenManager* GameScreenManager::Create(KtTask* parent) {
  if (g_instance == nullptr && parent != nullptr) new GameScreenManager(parent);
  return g_instance;
}

GameScreenManager* GameScreenManager::GetInstance() { return g_instance; }

GameScreenManager::GameScreenManager(KtTask* parent) : KtTask(parent, "GameScreenManager") {
  if (g_instance == nullptr) g_instance = this;
}

GameScreenManager::~GameScreenManager() {
  if (g_instance == this) g_instance = nullptr;
}

void GameScreenManager::BuildFrameDrawList() {
  layer_draw_count_ = 0;
  ++built_frames_;
}

void GameScreenManager::DrawLayer(int32_t layer, KtPassNode* node) {
  if (node == nullptr) return;
  if (layer_draw_count_ < kMaxLayerDrawsPerFrame) layer_draws_[layer_draw_count_++] = LayerDraw{layer, node};
  // No 2D entries exist yet, so nothing is recorded into the node.
}
