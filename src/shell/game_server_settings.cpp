#include "shell/game_server_settings.h"

#include "shell/render_command_queue.h"

void GameServerSettings::_ApplyHalfRate(void* payload) {
  auto* settings = static_cast<GameServerSettings*>(payload);
  settings->saved_present_interval_ = settings->present_interval_;
  settings->present_interval_ = 2;
}

void GameServerSettings::_ApplyRestore(void* payload) {
  auto* settings = static_cast<GameServerSettings*>(payload);
  settings->present_interval_ = settings->saved_present_interval_;
}

bool GameServerSettings::SetHalfRatePresent(RenderCommandQueue& queue) {
  return queue.Post(&GameServerSettings::_ApplyHalfRate, this, 0);
}

bool GameServerSettings::RestorePresentInterval(RenderCommandQueue& queue) {
  return queue.Post(&GameServerSettings::_ApplyRestore, this, 0);
}
