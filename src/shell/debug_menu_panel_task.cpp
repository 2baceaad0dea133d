#include "shell/debug_menu_panel_task.h"

#include "graphics/env.h"
#include "kernel/engine_servers.h"
#include "media/game_sound_manager.h"
#include "shell/game_server.h"
#include "text/text_print.h"

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr float kLabelSize = 40.0f;
constexpr float kMessageY = 80.0f;
constexpr float kMessageSize = 32.0f;
constexpr int32_t kDepthTestAlways = 7;

}  // namespace

void DebugMenuPanelTask::Apply(const DebugPanelUpdate& update) {
  state_ = update;
  if (update.se == nullptr) return;
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(update.se, 1.0f);
  state_.se = nullptr;
}

uint32_t DebugMenuPanelTask::RowColor(const DebugPanelUpdate& state, int32_t row) {
  if (row != state.cursor) return kWhite;
  return state.decided != 0 ? kDebugPanelBarYellow : kDebugPanelBarRed;
}

void DebugMenuPanelTask::PrePhase3() {
  if (state_.visible == 0) return;
  // The front 2D layer: the frame's colour and depth targets, no depth test.
  GameServer* server = GameServer::GetInstance();
  KtEnv* env = server != nullptr ? server->main_env() : nullptr;
  KtPassNode* node = server != nullptr ? server->views().GetFront2DCamera() : nullptr;
  if (env == nullptr || node == nullptr) return;
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr);
  env->SetRenderTarget(kKtRenderTargetDepth, graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr);
  KtTextPushState();
  KtTextSetUserQueue(1);
  KtTextSetCharHeight(kLabelSize);
  KtTextSetAlign(1);
  KtTextSetSingleLine(1);
  if (state_.panel == DebugTitlePanel::kTitle) {
    if (state_.message[0] != '\0') {
      KtTextSetColor(kDebugPanelBarYellow);
      KtTextSetCharHeight(kMessageSize);
      KtTextPrintNarrow(960.0f, kMessageY, state_.message);  // the messages are ASCII
    }
  } else {
    const DebugPanelGeometry geometry = DebugPanelGeometryOf(state_.panel, state_.row_count);
    for (int32_t row = 0; row < state_.row_count && row < DebugPanelUpdate::kMaxRows; ++row) {
      if (state_.rows[row] == nullptr) continue;
      KtTextSetColor(RowColor(state_, row));
      KtTextPrint(960.0f, geometry.first_row_y + kDebugPanelRowPitch * float(row), state_.rows[row]);
    }
  }
  KtTextFlushTo(node, 0.0f, kDepthTestAlways);
  KtTextPopState();
  env->PopState();
}
