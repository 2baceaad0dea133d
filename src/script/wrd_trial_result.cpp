// The trial's result screen in a trial scene: once the trial wants it, the
// game's host (flash, packages, sound, fade, guide) is made and handed to the
// trial controller, which steps the screen with the frame's input until the
// player leaves it. Without the flash manager or the pad nobody could see or
// leave it, and the story goes on.
#include <memory>

#include "flash/game_flash_manager.h"
#include "media/pad_input_manager.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"
#include "trial/trial_controller.h"
#include "trial/trial_result_host.h"
#include "trial/trial_result_screen.h"

void WrdStoryRun::_UpdateTrialResult() {
  TrialController* trial = manager_.Scene().GetTrialController();
  if (trial == nullptr) return;
  const PadInputManager* pad = PadInputManager::GetInstance();
  if (trial->IsResultWanted()) {
    if (GameFlashManager::GetInstance() != nullptr && pad != nullptr) {
      trial->StartResult(std::make_unique<GameTrialResultHost>());
    } else {
      trial->SkipResult();
    }
  }
  if (trial->IsResultRunning()) trial->StepResult(ReadTrialResultInput(pad));
}
