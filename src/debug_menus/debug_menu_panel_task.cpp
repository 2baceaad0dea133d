#include "debug_menus/debug_menu_panel_task.h"

#include "media/game_sound_manager.h"
#include "shell/front_text_layer.h"
#include "text/text_print.h"

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr float kLabelSize = 40.0f;
constexpr float kMessageY = 80.0f;
constexpr float kMessageSize = 32.0f;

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
  FrontTextLayer layer;
  if (!layer.Begin()) return;
  KtTextSetCharHeight(kLabelSize);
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
  layer.End();
}
