#pragma once
// MOD, the mode-switch command: its decoded arguments and the split of its
// modes between the adventure side (wrd_mode_commands.cpp, which also holds
// the handler) and the class trial's side (wrd_mode_trial_commands.cpp).
#include <cstdint>

class TrialController;
class WrdInterpreter;
class WrdScriptManager;

struct WrdModeArgs {
  int32_t mode = 0;          // the number of the mode word in the mode table
  int16_t p[3] = {};         // the numbers of the three parameter words
  const char* w[3] = {};     // the parameter words (null when absent)
};

// Runs mode `args.mode` when it is one of the class trial's modes and sets
// *result to the handler's answer (1 go on, 0 end the run; a wait has already
// moved the program counter back); false when the mode is not the trial's.
bool WrdRunTrialMode(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args, int32_t* result);

// ===== Shared by both sides of MOD (defined in wrd_mode_trial_commands.cpp)
// A time or value under the "PONDER" skill: while it is equipped, value x the
// skill's delta / 100 (the fraction dropped); else the value itself.
int32_t WrdPonder(int32_t value);
// ---- Shared by both sides of MOD (defined in wrd_mode_commands.cpp). A
// mode's fault is the command's (wrd_command::FaultFormat) with text that
// begins "mode <number> ".
// The choice block of the running command: it starts at the command's
// opcode word and ends right after the command, where the block's scans
// begin. Returns the block end.
uint16_t WrdModeRange(WrdInterpreter* in);
// The choice-label scan from right after the running command (the block
// positions stay); the labels before the closing "ChkEnd", or -1 (a fault
// naming the mode and `what`, e.g. "a choice block") when the block does not
// close within the scan's limits.
int32_t WrdModeScanBlock(WrdInterpreter* in, int32_t mode, const char* what);
// Holds the story until the work handed over ends (the interpreter-hold
// word); returns 0, the handler's "the run ends".
int32_t WrdModeHold(WrdScriptManager* manager);
// The class trial's controller; null (a fault naming the mode) without one.
TrialController* WrdModeNeedTrial(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode);
// Hands `request` to the scene controller of scene kind 1 or 3, with
// `name` as its parameter name unless null. False (a fault naming the mode)
// in another kind or while that controller does not exist.
bool WrdRequestScene(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode, int32_t kind, int32_t request,
                     const char* name);
// ---- The adventure side (wrd_mode_commands.cpp, wrd_choice_commands.cpp).
// The modes that open a choice block (wrd_choice_commands.cpp): the choice
// window (1), free exploration (2) and the time-limit display (67). Each
// answers as the handler does (1 go on, 0 end the run; a wait has moved
// the program counter back).
int32_t WrdRunChoiceWindow(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args);
int32_t WrdRunExplore(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args);
int32_t WrdRunTimeLimit(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args);
// The rewards of the cleared story: every gallery entry unlocked (the event
// gallery's "EventGallery254" to "EventGallery259" excepted), the artwork
// gallery, success and second-story-line modes opened, the story cleared.
void WrdUnlockClearRewards();
// The chapter end (mode 0) and the save image's unlocks (63, 65, 66), in
// wrd_mode_unlocks.cpp.
int32_t WrdRunChapterEnd(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args);
void WrdRunUnlockMode(WrdScriptManager* manager, const WrdModeArgs& args);
