#include "trial/trial_result_viewer.h"

#include "flash/game_flash_manager.h"
#include "media/pad_input_manager.h"
#include "trial/trial_result.h"

TrialResultViewer::TrialResultViewer() = default;
TrialResultViewer::~TrialResultViewer() = default;

void TrialResultViewer::Open(const char* chapter) {
  runner_ = std::make_unique<TrialResult>(host_, GameFlashManager::GetSlots());
  runner_->Open(1, chapter);
}

bool TrialResultViewer::Step() {
  if (runner_ == nullptr) return true;
  runner_->Update(ReadTrialResultInput(PadInputManager::GetInstance()));
  if (!runner_->IsIdle()) return false;
  runner_.reset();
  return true;
}

TrialResultViewer* TrialResultViewer::GetInstance() {
  static TrialResultViewer viewer;
  return &viewer;
}
