// Game's set-up of the pacing: the screenshot hold on the pacer, and for an
// unpaced run the frame clock, the lock step and the frame-driven sound.
#include "app/game_unpaced.h"

#include "files/file_server.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "save/save_data_job.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/render_command_queue.h"

bool FileServerLoadActivity::LoadsInFlight() const {
  // The boot loads the resident packages (reads, then their unpacking on the
  // job threads) until state 3.
  // A save file's call waits for the storefront's callback pump on a
  // low-priority worker, which frames run flat out would leave behind: the
  // save/load screen's scan and writes then took more frames than the run had.
  return GetBootState() < kBootStateInitialised || GetFileServerQueueCount() > 0 || IsFileServerBusy() ||
         SaveDataJob::GetJobsInFlight() > 0;
}

void Game::SetUpPacing() {
  LogicFramePacer& pacer = server_->pacer();
  if (!options_.unpaced) {
    if (gate_ != nullptr) pacer.SetFrameGate(gate_);
    return;
  }
  unpaced_ = std::make_unique<Unpaced>(RenderCommandQueue::Instance(), options_.audio_out);
  unpaced_->lock_step.SetInnerGate(gate_);
  unpaced_->lock_step.SetLoadActivity(unpaced_->loads);
  pacer.SetFrameStepClock(&unpaced_->clock);
  pacer.SetFrameGate(&unpaced_->lock_step);
  server_->SetPresentUnpaced(true);
  // A package's unpacking (its copy and resource jobs) then spans the same
  // frames on any machine.
  if (PackageManager* packages = PackageManager::GetInstance()) packages->SetFinishJobsInStep(true);
  KtLog(KtLogLevel::kInfo, "unpaced: the logic frames follow the window's, one frame clock period each");
}

// After the singletons: what reads the time for game behaviour reads the
// frame clock, and the mix is pulled by the logic frames.
void Game::StartUnpacedSound() {
  if (unpaced_ == nullptr) return;
  if (PadInputManager* input = PadInputManager::GetInstance()) input->SetTimeSource(unpaced_->clock);
  SaveData::SetTimeSource(unpaced_->clock);
  LogicFrameServices::Instance().Install(LogicFrameStep::kSoundOutput, &unpaced_->sound_pull);
}

void Game::ReleaseLockStep() {
  if (unpaced_ != nullptr) unpaced_->lock_step.Release();
}

uint64_t Game::LockStepWatchdogFrames() const {
  return unpaced_ != nullptr ? unpaced_->lock_step.watchdog_frames() : 0;
}

// Once the logic thread has stopped: nothing of this game stays installed.
void Game::TearDownPacing() {
  if (server_ == nullptr) return;
  LogicFramePacer& pacer = server_->pacer();
  if (gate_ != nullptr || unpaced_ != nullptr) pacer.SetFrameGate(nullptr);
  if (unpaced_ == nullptr) return;
  pacer.SetFrameStepClock(nullptr);
  if (PackageManager* packages = PackageManager::GetInstance()) packages->SetFinishJobsInStep(false);
  LogicFrameServices& services = LogicFrameServices::Instance();
  if (services.Installed(LogicFrameStep::kSoundOutput) == &unpaced_->sound_pull)
    services.Install(LogicFrameStep::kSoundOutput, nullptr);
  if (PadInputManager* input = PadInputManager::GetInstance()) input->SetTimeSource(KtSystemTimeSource());
  SaveData::SetTimeSource(KtSystemTimeSource());
}
