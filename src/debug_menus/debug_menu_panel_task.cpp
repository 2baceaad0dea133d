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

uint32_t DebugMenuPanelTask::BarColor(const DebugPanelUpdate& state) {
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
    // The opaque backing, the cursor's bar from 8 pixels above its row's line
    // to 40 below it, then the labels in white over both.
    const DebugPanelGeometry geometry = DebugPanelGeometryOf(state_.panel, state_.row_count);
    layer.FillRect(kDebugPanelQuadLeft, geometry.quad_top, kDebugPanelQuadRight, geometry.quad_bottom,
                   kDebugPanelBlack);
    if (state_.cursor >= 0 && state_.cursor < state_.row_count) {
      const float line = geometry.first_row_y + kDebugPanelRowPitch * float(state_.cursor);
      layer.FillRect(kDebugPanelBarLeft, line - kDebugPanelBarAbove, kDebugPanelBarRight, line + kDebugPanelBarBelow,
                     BarColor(state_));
    }
    KtTextSetColor(kWhite);
    for (int32_t row = 0; row < state_.row_count && row < DebugPanelUpdate::kMaxRows; ++row) {
      if (state_.rows[row] == nullptr) continue;
      KtTextPrint(960.0f, geometry.first_row_y + kDebugPanelRowPitch * float(row), state_.rows[row]);
    }
  }
  layer.End();
}
