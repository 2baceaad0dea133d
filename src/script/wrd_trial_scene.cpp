// What the class trial hands back to the story in a trial scene. A mode that
// gives the trial work holds the script (the interpreter-hold word, or the
// external wait for the HUD's screens) until that work ends: the trial's
// report releases the hold, or jumps to the branch it picked, which
// releases it too. A hold that nothing works on (a branch that ran into its
// block's next marker, a phase the story wrote itself) is handed to the
// trial, which lets the story go on.
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"

void WrdStoryRun::_UpdateTrialWork() {
  if (_Working() == nullptr || manager_.Scene().GetTrialController() == nullptr) return;
  WrdScriptState& state = *_Working();
  _UpdateTrialClimax();
  _UpdateTrialResult();
  TrialController::WorkEnd end;
  if (manager_.Scene().GetTrialController()->TakeWorkEnd(&end)) {
    if (end.pick[0] != '\0') {
      manager_.JumpToChoiceLabel(end.pick);
    } else {
      state.interpreter_hold = 0;
    }
  }
  if (manager_.Scene().GetTrialHud() != nullptr && manager_.Scene().GetTrialHud()->TakeScreenEnd())
    state.external_wait = 0;
  // The player's own choice window releases its hold with the pick.
  const bool choosing = manager_.Scene().GetTrialHud() != nullptr && manager_.Scene().GetTrialHud()->IsChoosing();
  if (state.interpreter_hold == 0 || state.external_wait != 0 || state.message_waiting != 0 || choosing ||
      manager_.Scene().GetTrialController()->IsWorking()) {
    return;
  }
  const bool at_branch_end = manager_.GetInterpreter() != nullptr && manager_.GetInterpreter()->GetOp() == kWrdChk;
  manager_.Scene().GetTrialController()->ResumeHeldStory(at_branch_end);
}
