#pragma once
// The runners of the debug menus (modes 15-18) over the game's real managers.
#include <cstdint>

class KtTask;

// Turns on the runners of the debug title (mode 15), the debug main menu
// (mode 16) and the sound-effect and voice checkers (modes 17, 18), which the
// game's mode service (mode_runners.h) then runs.
// `task_root` is the parent of the panels (window thread); null turns them off.
void InstallDebugTitleRunner(KtTask* (*task_root)());
// Runs one of modes 15-18 once InstallDebugTitleRunner has run; false for any
// other mode, or before.
bool RunDebugMenuMode(int32_t mode);

// The debug menus' music ("Q7_BGM_001"): started unless the debug menus
// started it and it still plays; stopped, fading over `fade` frames.
void StartDebugMenuBgm();
void StopDebugMenuBgm(int32_t fade);
