#pragma once
// The runner of the debug title (mode 15) over the game's real managers.
#include <cstdint>

class KtTask;
struct DebugMenuInput;
class KtPad;
class PadInputManager;

// Installs the runners of the debug title (mode 15) and the sound-effect and
// voice checkers (modes 17, 18) into the mode dispatcher (the other runners stay).
// `task_root` is the parent of the panels (window thread).
void InstallDebugTitleRunner(KtTask* (*task_root)());

// The debug menus' input of one logic frame: the kept pad's trigger and repeat
// words and the keyboard actions (up, down, decide, cancel), with a keyboard
// repeat of 30 then every 4 frames as the pad's. `held_frames` keeps the
// keyboard's up and down hold counts between frames.
DebugMenuInput ReadDebugMenuInput(const PadInputManager* input, int32_t held_frames[2]);
