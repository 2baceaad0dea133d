// The trial's result screen as a phase of the trial: request 21 wants it, the
// story's runner hands in what it draws on, and the controller runs it for
// the save's chapter (rating the phase records, keeping the chapter's best)
// until the player has left it; then the story goes on where it is held.
#include "kernel/log.h"
#include "save/save_data.h"
#include "trial/trial_controller.h"
#include "trial/trial_result.h"
#include "trial/trial_result_host.h"

void TrialController::StartResult(std::unique_ptr<TrialResultHost> host) {
  if (!IsResultWanted() || host == nullptr) return;
  result_host_ = std::move(host);
  result_ = std::make_unique<TrialResult>(*result_host_, *flash_);
  result_->Open(0, SaveData::GetChapterLabel());
}

void TrialController::SkipResult() {
  if (!IsResultWanted()) return;
  KtLog(KtLogLevel::kWarning, "trial result: no screen to show it on; the story goes on");
  result_wanted_ = false;
  _StartWork(kRequestResult, "");
}

void TrialController::StepResult(const TrialResultInput& input) {
  if (result_ == nullptr) return;
  result_->Update(input);
  if (!result_->IsIdle()) return;
  result_.reset();
  result_host_.reset();
  result_wanted_ = false;
  _StartWork(kRequestResult, "");
}
