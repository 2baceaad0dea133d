// Modes 3 and 4: the bonus modes.
#include "app/bonus_mode_run.h"

#include <mutex>

#include "bonus/board/rsc_success_table_manager.h"
#include "bonus/board/success_main_task.h"
#include "bonus/framework/rsc_root_task.h"
#include "bonus/rpg/rpg_main_task.h"
#include "kernel/log.h"
#include "kernel/task.h"
#include "shell/mode_dispatcher.h"

namespace {

// The running root, shared with the mode task's draw hook: the logic thread
// takes it out under the lock before deleting it, so a draw never meets a
// root being deleted.
std::mutex g_root_lock;
RscRootTask* g_root = nullptr;

void PublishRoot(RscRootTask* root) {
  const std::lock_guard<std::mutex> hold(g_root_lock);
  g_root = root;
}

// The mode tasks of the bonus modes draw the root.
class BonusModeTask : public KtTask {
 public:
  using KtTask::KtTask;
  using KtTask::PrePhase3;
  void PrePhase3() override { DrawBonusModeRoot(); }
};

class SuccessTask final : public BonusModeTask {
 public:
  using BonusModeTask::BonusModeTask;
};

class RpgTask final : public BonusModeTask {
 public:
  using BonusModeTask::BonusModeTask;
};

const ModeTaskOf<SuccessTask> kSuccessTask;
const ModeTaskOf<RpgTask> kRpgTask;

void RunBonusMode(int32_t mode, const ModeTaskKind& kind) {
  ModeTaskTreeHost host;
  BonusModeRun run(mode, host);
  run.Start();
  RunMode(
      mode, [&run] { return run.Step(); }, kind);
}

}  // namespace

const ModeTaskKind& BonusModeTaskKind(int32_t mode) {
  if (mode == kGameModeSuccess) return kSuccessTask;
  return kRpgTask;
}

void DrawBonusModeRoot() {
  const std::lock_guard<std::mutex> hold(g_root_lock);
  if (g_root != nullptr) g_root->Draw();
}

BonusModeRun::BonusModeRun(int32_t mode, BonusModeHost& host, RscRootTask* (*create_root)())
    : mode_(mode), host_(host), create_root_(create_root) {
  if (create_root_ == nullptr) create_root_ = mode == kGameModeSuccess ? &CreateSuccessRootTask : &CreateRpgRootTask;
}

BonusModeRun::~BonusModeRun() { _EndRoot(); }

void BonusModeRun::Start() {
  if (mode_ == kGameModeSuccess) RscSuccessTableManager::Create()->LoadTables();
  root_ = create_root_();
  PublishRoot(root_);
  phase_ = Phase::kRunning;
}

void BonusModeRun::_EndRoot() {
  if (root_ != nullptr) {
    PublishRoot(nullptr);
    delete root_;
    root_ = nullptr;
  }
  if (mode_ == kGameModeSuccess) RscSuccessTableManager::Destroy();
}

bool BonusModeRun::Step() {
  switch (phase_) {
    case Phase::kRunning:
      if (root_ != nullptr) {
        root_->Step();
        root_->Update();
        root_->PostUpdate();
        if (root_->IsFinished() == 0) return false;
      }
      _EndRoot();
      phase_ = Phase::kKilling;
      [[fallthrough]];
    case Phase::kKilling:
      // A task not made yet could not be killed: wait for it, but not for ever.
      serial_ = host_.ModeTaskSerial();
      if (serial_ == 0) {
        if (++task_wait_ < kTaskWaitFrames) return false;
        KtLog(KtLogLevel::kWarning, "bonus mode %d: its mode task was never made", mode_);
      } else {
        host_.PostModeTaskKill();
        phase_ = Phase::kWaitingForFree;
        return false;
      }
      [[fallthrough]];
    case Phase::kWaitingForFree:
      if (serial_ != 0 && host_.ModeTaskExists(serial_)) return false;
      SetTitleMenuCursor(1, mode_);
      SetGameMode(kGameModeTitle);
      phase_ = Phase::kDone;
      return true;
    case Phase::kDone:
      return true;
  }
  return true;
}

void RunSuccessMode() { RunBonusMode(kGameModeSuccess, BonusModeTaskKind(kGameModeSuccess)); }
void RunRpgMode() { RunBonusMode(kGameModeRpg, BonusModeTaskKind(kGameModeRpg)); }
