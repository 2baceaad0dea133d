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
  draw3d_count_ = 0;
  ++built_frames_;
}

void GameScreenManager::DrawLayer(int32_t layer, KtPassNode* node) {
  if (node == nullptr) return;
  if (layer_draw_count_ < kMaxLayerDrawsPerFrame) layer_draws_[layer_draw_count_++] = LayerDraw{layer, node};
  // No 2D entries exist yet, so nothing is recorded into the node.
}

void GameScreenManager::SetCurrentView(int32_t view, KtPassNode* opaq, KtPassNode* ui) {
  current_view_ = view;
  current_opaq_ = opaq;
  current_ui_ = ui;
}

void GameScreenManager::PrePhase3(int32_t pass) {
  KtPassNode* node = pass == 2 ? current_opaq_ : pass == 17 ? current_ui_ : nullptr;
  if (node == nullptr) return;
  const int32_t layer = pass == 2 ? 20 + current_view_ : current_view_;
  if (draw3d_count_ < kMaxLayerDrawsPerFrame) draw3d_[draw3d_count_++] = LayerDraw{layer, node};
  // The sprites', flash players', font sprites' and particle systems' 3D draws
  // (entries with the 3D flag on this layer, sort key 0) go here once they exist.
}
