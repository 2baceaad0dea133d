// Game::Start and Game::Frame: the resident data is asked for, the boot moves
// from state 1 to 3, and the engine's frame runs with the storefront's callbacks
// at its end.
#include <atomic>
#include <string>

#include "app/game.h"
#include "files/package_manager.h"
#include "kernel/game_server.h"
#include "kernel/log.h"
#include "kernel/task_server.h"
#include "platform/storefront.h"
#include "shell/logic_frame_services.h"
#include "tables/game_resident_manager.h"

namespace {

std::atomic<int32_t> g_boot_state{0};

void PendingInitNewGame() {}

// Boot state 1 -> 2: the logic thread's resident-loading step. Until the logic
// thread runs, the window thread steps it before its frame.
class ResidentLoadingService : public LogicFrameService {
 public:
  void StepLogicFrame() override {
    GameResidentManager* residents = GameResidentManager::GetInstance();
    if (residents == nullptr) return;
    residents->Update();
    if (GetBootState() == 1 && residents->IsResidentLoaded()) SetBootState(2);
  }
};

ResidentLoadingService g_resident_loading;

}  // namespace

int32_t GetBootState() { return g_boot_state.load(std::memory_order_acquire); }

void SetBootState(int32_t state) {
  const int32_t previous = g_boot_state.exchange(state, std::memory_order_acq_rel);
  if (previous != state) KtLog(KtLogLevel::kInfo, "boot state %d -> %d", previous, state);
}

void Game::Start() {
  if (finished_ || !options_.boot || server_ == nullptr) return;
  LogicFrameServices::Instance().Install(LogicFrameStep::kResidentLoading, &g_resident_loading);
  GameResidentManager* residents = GameResidentManager::GetInstance();
  residents->RequestResidentPackages();
  residents->RequestModeResident(GameResidentManager::kModeAdventure);
  SetBootState(1);
}

void Game::StepResidentLoading() {
  GameResidentManager* residents = GameResidentManager::GetInstance();
  if (residents->IsResidentFailed()) {
    FailStartUp("The resident package \"" + std::string(residents->GetFailedPackageName()) +
                "\" in \"" + server_->data_path() + "\" is missing or damaged.");
    return;
  }
  if (residents->GetModeState() != GameResidentManager::kSwitchSettled && residents->IsModeResidentFailed()) {
    const char* name = GameResidentManager::GetModePackageName(residents->GetRequestedMode(), 0);
    FailStartUp("The resident package \"" + std::string(name != nullptr ? name : "?") + "\" in \"" +
                server_->data_path() + "\" is missing or damaged.");
  }
}

void Game::FinishBoot() {
  GameResidentManager* residents = GameResidentManager::GetInstance();
  if (!residents->IsModeResidentReady()) return;
  residents->UpdateModeResident();
  PendingInitNewGame();
  InitAfterResidentLoad();
  initialised_ = true;
  SetBootState(3);
}

void Game::Frame() {
  if (finished_ || server_ == nullptr) return;
  if (!main_thread_runs_ && GetBootState() >= 1) g_resident_loading.StepLogicFrame();
  const int32_t boot = GetBootState();
  if (boot == 1 || boot == 2) {
    StepResidentLoading();
    if (finished_) return;
    if (GetBootState() == 2 && !initialised_) FinishBoot();
  }
  server_->BeginFrame();
  if (KtTaskServer* tasks = KtTaskServer::GetInstance()) {
    tasks->RunPhase1();
    tasks->RunPhase2();
    tasks->RunPhase3(0);
    tasks->RunPhase3();
    tasks->RunPhase4();
  }
  // Packages advance once a frame, before the engine's end of frame.
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Update();
  server_->EndFrame(options_.sync_mode);
  if (++frames_ == 1) KtLog(KtLogLevel::kInfo, "first frame presented");
  if (!storefront_off_) platform::RunStorefrontCallbacks();
}
