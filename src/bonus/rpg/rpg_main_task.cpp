#include "bonus/rpg/rpg_main_task.h"

#include "bonus/framework/rsc_root_task.h"

RpgMainTask::RpgMainTask() : RscTextScreenTask(kTitle) {
  SetLine(0, "The dungeon gate is still sealed.");
  SetLine(1, "Decide or cancel: back to the title");
}

RscRootTask* CreateRpgRootTask() {
  return new RscRootTask(RscTaskFactory([]() -> RscTaskBase* { return new RpgMainTask(); }));
}
