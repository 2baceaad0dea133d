// What the class trial hands back to the story in a trial scene. A mode that
// gives the trial work holds the script (the interpreter-hold word, or the
// external wait for the HUD's screens) until that work ends: the trial's
// report releases the hold, or jumps to the branch it picked, which
// releases it too. A hold that nothing works on (a branch that ran into its
// block's next marker, a phase the story wrote itself) is handed to the
// trial, which lets the story go on.
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"

void WrdScriptManager::_UpdateTrialWork() {
  if (working_ == nullptr || trial_controller_ == nullptr) return;
  WrdScriptState& state = *working_;
  TrialController::WorkEnd end;
  if (trial_controller_->TakeWorkEnd(&end)) {
    if (end.pick[0] != '\0') {
      JumpToChoiceLabel(end.pick);
    } else {
      state.interpreter_hold = 0;
    }
  }
  if (trial_hud_ != nullptr && trial_hud_->TakeScreenEnd()) state.external_wait = 0;
  // The player's own choice window releases its hold with the pick.
  const bool choosing = trial_hud_ != nullptr && trial_hud_->GetChoiceWindow().IsOpen();
  if (state.interpreter_hold == 0 || state.external_wait != 0 || state.message_waiting != 0 || choosing ||
      trial_controller_->IsWorking()) {
    return;
  }
  const bool at_branch_end = interpreter_ != nullptr && interpreter_->GetOp() == kWrdChk;
  trial_controller_->ResumeHeldStory(at_branch_end);
}
