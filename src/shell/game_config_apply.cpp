#include "shell/game_config_apply.h"

#include "shell/game_config.h"
#include "shell/game_server.h"

void GameServerConfigOwners::ApplyDisplaySize(int32_t width, int32_t height) {
  server_.SetStartDisplaySize(width, height);
}

void GameServerConfigOwners::ApplyPadHelpType(int32_t type) { server_.settings().SetPadHelpType(type); }

void GameServerConfigOwners::ApplyFxaaSetting(int32_t setting) { server_.settings().SetFxaaSetting(setting); }

void ApplyConfig(const GameConfig& config, GameConfigOwners& owners) {
  if (config.isValid == 0) return;
  GameConfigWindow window;
  window.x = config.window_top_x;
  window.y = config.window_top_y;
  window.width = config.window_size_x;
  window.height = config.window_size_y;
  window.full_screen = config.IsFullScreen();
  window.borderless = config.IsBorderless();
  owners.ApplyWindow(window);
  if (config.IsFullScreen())
    owners.ApplyDisplaySize(config.fullscreen_render_size_x, config.fullscreen_render_size_y);
  else
    owners.ApplyDisplaySize(config.render_size_x, config.render_size_y);
  owners.ApplyPadHelpType(config.pad_help_type);
  owners.ApplyFxaaSetting(config.fxaa);
  // pad_any's keys are never read from the file: the input layer keeps its own.
  for (int32_t action = 0; action < GameConfig::kActionCount; ++action) {
    if (action == GameConfig::kPadAnyAction) continue;
    for (int32_t slot = 0; slot < GameConfig::kSlotCount; ++slot)
      owners.ApplyKeyBinding(action, slot, config.bindings[action][slot]);
  }
  if (config.mouse_speed > 0.0f) owners.ApplyMouseSpeed(config.mouse_speed);
}
