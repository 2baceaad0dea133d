// The window messages the game watches itself, the quit request and the end.
#include <atomic>

#include "app/game.h"
#include "kernel/game_server.h"
#include "kernel/log.h"
#include "platform/storefront.h"
#include "platform/window.h"
#include "shell/game_config.h"

namespace {

std::atomic<int32_t> g_quit_request{0};
std::atomic<int32_t> g_window_active{0};

void PendingSetShuttingDownFlag() {}

}  // namespace

void RequestQuit() { g_quit_request.store(1, std::memory_order_release); }
bool IsQuitRequested() { return g_quit_request.load(std::memory_order_acquire) != 0; }
bool IsGameWindowActive() { return g_window_active.load(std::memory_order_acquire) != 0; }

void Game::HookWindowMessages() {
  platform::Window* window = server_->GetWindow();
  if (window == nullptr) return;
  KtGameServer* server = server_;
  window->SetMessageHandler([this, server](const platform::WindowMessage& message) {
    const bool handled = server->ExecuteWindowMessage(message);
    OnWindowMessage(message);
    return handled;
  });
}

void Game::OnWindowMessage(const platform::WindowMessage& message) {
  if (server_ == nullptr) return;
  if (message.type == platform::WindowMessageType::kDestroy) {
    SaveConfig();
    RequestQuit();
  } else if (message.type == platform::WindowMessageType::kActivate) {
    g_window_active.store(message.a != 0 && message.b == 0 ? 1 : 0, std::memory_order_release);
  }
}

void Game::SaveConfig() {
  GameConfig* config = options_.use_config ? GameConfig::GetInstance() : nullptr;
  if (config == nullptr || server_ == nullptr || start_up_failed_) return;
  const platform::Rect outer = server_->GetWindowRect();
  const platform::Rect client = server_->GetClientRect();
  const bool full_screen = server_->IsFullScreen();
  config->CaptureWindowState(outer.left, outer.top, client.Width(), client.Height(), full_screen,
                             full_screen && server_->GetFullScreenKind() == 1);
  config->Save();
  config_saved_ = true;
}

int32_t Game::IsFinished() {
  if (finished_) return 1;
  if (server_ != nullptr) return IsQuitRequested() || KtGame::IsFinished() ? 1 : 0;
  return 0;
}

// Like the game, nothing is torn down: the process ends with its threads and
// servers alive. A run that ends without the window's destruction (a frame
// limit) still keeps its settings.
void Game::ShutDown() {
  if (!config_saved_) SaveConfig();
  PendingSetShuttingDownFlag();
  platform::StopStorefront();
  finished_ = true;
}
