#pragma once
// The runners of the debug menus (modes 15-18) over the game's real managers.
#include <cstdint>

class KtTask;

// Installs the runners of the debug title (mode 15), the debug main menu
// (mode 16) and the sound-effect and voice checkers (modes 17, 18) into the
// mode dispatcher (the other runners stay).
// `task_root` is the parent of the panels (window thread).
void InstallDebugTitleRunner(KtTask* (*task_root)());

// The debug menus' music ("Q7_BGM_001"): started unless the debug menus
// started it and it still plays; stopped, fading over `fade` frames.
void StartDebugMenuBgm();
void StopDebugMenuBgm(int32_t fade);
