#pragma once
// The dungeon RPG's main task and the root that makes it. The dungeon itself
// (its maps, party, battles) comes with this folder; until then the main task
// is the least screen, left with decide or cancel.
#include "bonus/framework/rsc_text_screen_task.h"

class RscRootTask;

class RpgMainTask : public RscTextScreenTask {
 public:
  static constexpr const char* kTitle = "Dungeon RPG";
  RpgMainTask();
};

// A new root whose factory makes an RpgMainTask.
RscRootTask* CreateRpgRootTask();
