// Game::Start and Game::Frame: the resident data is asked for, the boot moves
// from state 1 to 3, and the engine's frame runs with the storefront's callbacks
// at its end.
#include <mutex>
#include <string>

#include "app/game.h"
#include "app/game_unpaced.h"
#include "kernel/log.h"
#include "platform/gpu/gpu_context.h"
#include "platform/storefront.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/logic_frame_services.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "tables/game_resident_manager.h"

namespace {

// The resident manager is stepped by the logic thread and asked and finished
// by the window thread during the boot; this lock keeps the two apart.
std::mutex g_resident_lock;

// Boot state 1 -> 2: the logic thread's resident-loading step. Until the logic
// thread runs, the window thread steps it before its frame.
class ResidentLoadingService : public LogicFrameService {
 public:
  void StepLogicFrame() override {
    std::lock_guard<std::mutex> hold(g_resident_lock);
    GameResidentManager* residents = GameResidentManager::GetInstance();
    if (residents == nullptr) return;
    residents->Update();
    if (GetBootState() == 1 && residents->IsResidentLoaded()) SetBootState(2);
  }
};

ResidentLoadingService g_resident_loading;

}  // namespace

void InstallResidentLoadingService() {
  LogicFrameServices::Instance().Install(LogicFrameStep::kResidentLoading, &g_resident_loading);
}

int32_t GetBootState() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->GetBootState() : kBootStateCreated;
}

void SetBootState(int32_t state) {
  if (GameServer* server = GameServer::GetInstance()) server->SetBootState(state);
}

void Game::Start() {
  if (finished_ || !options_.boot || server_ == nullptr) return;
  std::lock_guard<std::mutex> hold(g_resident_lock);
  GameResidentManager* residents = GameResidentManager::GetInstance();
  residents->RequestResidentPackages();
  residents->RequestModeResident(GameResidentManager::kModeAdventure);
  SetBootState(1);
}

void Game::StepResidentLoading() {
  GameResidentManager* residents = GameResidentManager::GetInstance();
  auto fail = [&](const char* name) {
    FailStartUp("The resident package \"" + std::string(name != nullptr ? name : "?") + "\" in \"" +
                server_->data_path() + "\" is missing or damaged.");
  };
  if (residents->IsResidentFailed()) {
    fail(residents->GetFailedPackageName());
    return;
  }
  if (residents->GetModeState() != GameResidentManager::kSwitchSettled && residents->IsModeResidentFailed())
    fail(GameResidentManager::GetModePackageName(residents->GetRequestedMode(), 0));
}

void Game::FinishBoot() {
  GameResidentManager* residents = GameResidentManager::GetInstance();
  if (!residents->IsModeResidentReady()) return;
  SaveData::InitNewGame();
  InitAfterResidentLoad();
  residents->UpdateModeResident();
  initialised_ = true;
  // Cleared before the boot state says 3: the logic thread's logo may set a
  // start name ("--script") as soon as it sees state 3.
  ClearStoryStartName();
  SetBootState(3);
}

void Game::Frame() {
  if (finished_ || server_ == nullptr) return;
  // Unpaced: a window frame only for a logic frame it has not run.
  if (unpaced_ != nullptr) unpaced_->lock_step.WaitForWindowWork();
  if (!main_thread_runs_ && GetBootState() >= 1) g_resident_loading.StepLogicFrame();
  const int32_t boot = GetBootState();
  if (boot == 1 || boot == 2) {
    std::lock_guard<std::mutex> hold(g_resident_lock);
    StepResidentLoading();
    if (finished_) return;
    if (GetBootState() == 2 && !initialised_) FinishBoot();
  }
  RunWindowFrame(*server_);
  if (++frames_ == 1)
    KtLog(KtLogLevel::kInfo, "first frame presented (GPU driver instances made: %u)", platform::GpuDriverInstancesCreated());
  if (!storefront_off_) platform::RunStorefrontCallbacks();
  if (unpaced_ != nullptr) unpaced_->lock_step.WindowFrameDone(RenderCommandQueue::Instance().executed_frame_marker());
}
