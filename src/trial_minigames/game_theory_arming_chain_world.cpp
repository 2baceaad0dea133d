#include "trial_minigames/game_theory_arming_chain_world.h"

#include <cmath>

#include "graphics/graphic_server.h"
#include "kernel/camera.h"
#include "kernel/engine_servers.h"
#include "shell/game_server.h"
#include "shell/view_matrix_sets.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"

bool GameTheoryArmingChainWorld::GetPlace(TheoryArmingChainPlace* out) {
  GameServer* server = GameServer::GetInstance();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (server == nullptr || graphic == nullptr || out == nullptr || !server->IsViewDrawn(0)) return false;
  GameViews& views = server->views();
  KtCamera* camera = views.GetViewCamera(0, server->camera());
  TheoryArmingChainPlace place;
  place.env = server->main_env();
  place.node = views.GetViewTranNode(0);
  place.color = views.GetViewOutputTarget(0, graphic->GetRenderColorTarget());
  place.depth = graphic->GetDisplayDepthTarget();
  // The matrices view 0 was last drawn with: the chains follow its camera a
  // frame behind at most, as every projection onto the views does.
  place.view_projection = GetViewMatrixSets().view_projection[0];
  if (camera != nullptr) {
    const KtVector eye = camera->GetPosition();
    place.camera[0] = eye.x;
    place.camera[1] = eye.y;
    place.camera[2] = eye.z;
  }
  if (place.env == nullptr || place.node == nullptr) return false;
  *out = place;
  return true;
}

bool GameTheoryArmingChainWorld::GetModelPosition(int32_t slot, float (&out)[3]) {
  CharaModelManager* models = CharaModelManager::GetInstance();
  const CharaModel* model = models != nullptr ? models->GetCharaModel(slot) : nullptr;
  if (model == nullptr) return false;
  BgModel* stage = BgModel::Peek();
  stage_.store(stage != nullptr ? &stage->GetStageModel() : nullptr);
  slot_chara_.store(int64_t(uint64_t(uint32_t(slot)) << 32 | uint32_t(model->GetCharaId())));
  for (int i = 0; i < 3; ++i) out[i] = model->position[i];
  // A position undefined in every coordinate binds nothing.
  return !(std::isnan(out[0]) && std::isnan(out[1]) && std::isnan(out[2]));
}

bool GameTheoryArmingChainWorld::GetJointPosition(int32_t slot, const char* joint, float (&out)[3]) {
  const int64_t slot_chara = slot_chara_.load();
  BgStageModel* stage = stage_.load();
  if (stage == nullptr || slot_chara < 0 || int32_t(slot_chara >> 32) != slot) return false;
  return stage->GetCharacterJointPosition(int32_t(uint32_t(slot_chara)), joint, out);
}

void GameTheoryArmingChainWorld::Forget() {
  stage_.store(nullptr);
  slot_chara_.store(-1);
}

GameTheoryArmingChainWorld& GameTheoryArmingChainWorld::Get() {
  static GameTheoryArmingChainWorld world;
  return world;
}
