// The window messages the game watches itself, the quit request and the end.
#include <atomic>

#include "app/game.h"
#include "app/world_trace_output.h"
#include "kernel/debug/debug_remote_menu.h"
#include "kernel/log.h"
#include "kernel/thread.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "platform/message_box.h"
#include "platform/storefront.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "save/save_data_job.h"
#include "shell/game_config.h"
#include "shell/game_server.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "sound/sound_system_glue.h"

namespace {

std::atomic<int32_t> g_quit_request{0};
std::atomic<int> g_exit_status{0};

// Set when a game's shut-down had to leave it up (its logic thread went on).
std::atomic<bool> g_earlier_game_up{false};

}  // namespace

bool IsEarlierGameStillUp() { return g_earlier_game_up.load(std::memory_order_acquire); }

void RequestQuit() { g_quit_request.store(1, std::memory_order_release); }
bool IsQuitRequested() { return g_quit_request.load(std::memory_order_acquire) != 0; }
void RequestQuitWithStatus(int status) {
  g_exit_status.store(status, std::memory_order_release);
  RequestQuit();
}
int GetRequestedExitStatus() { return g_exit_status.load(std::memory_order_acquire); }
void ClearQuitRequest() {
  g_quit_request.store(0, std::memory_order_release);
  g_exit_status.store(0, std::memory_order_release);
  RenderCommandQueue::Instance().CancelShutdown();
}
bool IsGameWindowActive() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr && server->IsWindowActive() != 0;
}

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
  // The game server has applied the activation rule already.
  if (message.type == platform::WindowMessageType::kDestroy) {
    SaveConfig();
    RequestQuit();
  }
}

void Game::SaveConfig() {
  GameConfig* config = options_.use_config && options_.write_config ? GameConfig::GetInstance() : nullptr;
  if (config == nullptr || server_ == nullptr || start_up_failed_) return;
  // A headless window is one nobody sees (SDL's offscreen driver puts it off
  // any screen): its place is not the player's, whose saved one stays. Without
  // a saved one (a first run, or a file with no size) its size is written all
  // the same, windowed at the screen's corner, as zero-sized window keys would
  // be no window at all and the off-screen place a warning at the next
  // windowed start.
  const platform::Rect outer = server_->GetWindowRect();
  const platform::Rect client = server_->GetClientRect();
  if (!platform::IsHeadless()) {
    const bool full_screen = server_->IsFullScreen();
    config->CaptureWindowState(outer.left, outer.top, client.Width(), client.Height(), full_screen,
                               full_screen && server_->GetFullScreenKind() == 1);
  } else if (config->isValid == 0 || config->window_size_x <= 0 || config->window_size_y <= 0) {
    config->CaptureWindowState(0, 0, client.Width(), client.Height(), false, false);
  }
  // The bindings go back as the input layer holds them (the defaults on a first
  // run): a file written with empty rows would leave the next run no keyboard.
  if (const PadInputManager* input = PadInputManager::GetInstance())
    for (int32_t action = 0; action < GameConfig::kActionCount; ++action)
      for (int32_t slot = 0; slot < GameConfig::kSlotCount; ++slot)
        config->bindings[action][slot] = input->GetKeyBinding(action, slot);
  config->Save();
  config_saved_ = true;
}

int32_t Game::IsFinished() {
  if (finished_) return 1;
  if (server_ != nullptr) return IsQuitRequested() || KtGame::IsFinished() ? 1 : 0;
  return 0;
}

// A run that ends without the window's destruction (a frame limit) still
// keeps its settings. The logic thread is asked to stop and given a moment to
// finish its frame, so that it is not cut off half-way through one. Like the
// game, the servers are not torn down unless the options ask for it (another
// game follows in the same process); a logic thread that did not stop may
// still hold them, and they are left as they are. A game that is to be taken
// apart waits far longer for it (its last frames may take seconds under a
// sanitizer on a busy machine); one that still could not be is reported, and
// no further game starts in the process on top of it.
void Game::ShutDown() {
  if (!config_saved_) SaveConfig();
  SetDebugRemoteMenuShutdown();
  // The logic thread may be waiting to post: it gives up, sees its stop and ends.
  RenderCommandQueue::Instance().RequestShutdown();
  // Nor does it wait for a window frame that will not come.
  ReleaseLockStep();
  bool logic_stopped = true;
  if (KtThread* logic = server_ != nullptr ? server_->GetMainThread() : nullptr) {
    logic->RequestStop();
    const int32_t limit = options_.tear_down ? kTearDownLogicWaitMilliseconds : kLogicWaitMilliseconds;
    if (logic->WaitFinishedFor(limit)) {
      server_->SetMainThread(nullptr);  // joined
      KtLog(KtLogLevel::kInfo, "MainThread stopped");
    } else {
      KtLog(options_.tear_down ? KtLogLevel::kError : KtLogLevel::kWarning, "MainThread did not stop within %d ms%s",
            limit, options_.tear_down ? "; the game is left up and no other game can start in this process" : "");
      logic_stopped = false;
      if (options_.tear_down) g_earlier_game_up.store(true, std::memory_order_release);
    }
  }
  // The sound manager's players go while the sound server and library still
  // run; then the output ends with the game rather than being cut off by the
  // process exit.
  if (GameSoundManager::Exists()) GameSoundManager::GetInstance()->ReleasePlayers();
  if (options_.boot) StopSoundOutput();
  // A save file being written is finished (or given up by its job) before the
  // storefront goes: this thread no longer pumps its call results in frames.
  WaitForPendingSave(SaveDataJob::kDefaultTimeoutMs);
  platform::StopStorefront();
  // The window draws no more frames: its video thread ends here, before the
  // process exit's clean-up frees the resources it reads.
  if (server_ != nullptr) server_->StopVideoThread();
  // Its lines came from the logic thread, which has stopped (or is left up for good).
  if (logic_stopped) RemoveWorldTrace();
  if (options_.tear_down && logic_stopped) TearDown();
  finished_ = true;
}
