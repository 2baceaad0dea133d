#pragma once
// The runner of the debug main menu (mode 16) over the game's real managers.

class KtTask;

// Game mode 16's body: waits for the end of the start-up ("--mode 16" comes
// before it), then steps the menu once per logic frame until it has chosen
// the next mode. `task_root` gives the parent of the panels (window thread).
void RunDebugMainMenuMode(KtTask* (*task_root)());
