#include "trial_minigames/game_catch_draw_stage.h"

#include <cstring>
#include <new>

#include "graphics/graphic_server.h"
#include "kernel/engine_servers.h"
#include "shell/game_server.h"
#include "text/font.h"

bool GameCatchDrawStage::GetTargets(CatchDrawTargets* out) {
  GameServer* server = GameServer::GetInstance();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (server == nullptr || graphic == nullptr || !server->IsViewDrawn(0)) return false;
  GameViews& views = server->views();
  // The stage reads the light while it draws: it needs a target of its own.
  if (views.IsViewTargetsOn() == 0 || views.GetViewTarget(0) == nullptr) return false;
  CatchDrawTargets t;
  t.env = server->main_env();
  t.light_node = views.GetViewProjNode(0);
  t.light_color = graphic->GetRenderColorTarget();
  t.light_depth = graphic->GetRenderDepthTarget();
  t.light_texture = textures_.Get(t.light_color);
  t.stage_node = views.GetViewOpaqchaNode(0);
  t.letter_node = views.GetView3duiNode(0);
  t.stage_color = views.GetViewTarget(0);
  t.stage_depth = graphic->GetDisplayDepthTarget();
  t.show_node = views.Get2DCamera();
  t.show_color = graphic->GetRenderColorTarget();
  t.stage_texture = textures_.Get(t.stage_color);
  t.front_node = views.GetFront2DCamera();
  t.front_color = graphic->GetRenderColorTarget();
  t.front_depth = graphic->GetRenderDepthTarget();
  t.letter_width = letter_width_;
  if (t.env == nullptr || t.light_node == nullptr || t.stage_node == nullptr || t.letter_node == nullptr ||
      t.light_texture == nullptr)
    return false;
  *out = t;
  return true;
}

const KtFont* GameCatchDrawStage::GetFont(int32_t slot) {
  const KtFont* font = KtTextGetFont(slot);
  return font != nullptr && !font->empty() ? font : nullptr;
}

void GameCatchDrawStage::SetLanguageWord(const char* word) {
  const bool narrow = word != nullptr && (std::strcmp(word, "US") == 0 || std::strcmp(word, "FR") == 0);
  letter_width_ = narrow ? 50.0f : 100.0f;
}

GameCatchDrawStage& GetGameCatchDrawStage() {
  static GameCatchDrawStage* const stage = new (std::nothrow) GameCatchDrawStage;
  static GameCatchDrawStage fallback;
  return stage != nullptr ? *stage : fallback;
}
