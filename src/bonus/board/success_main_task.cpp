#include "bonus/board/success_main_task.h"

#include <cstdio>

#include "bonus/board/rsc_success_table_manager.h"
#include "bonus/framework/rsc_root_task.h"

SuccessMainTask::SuccessMainTask() : RscTextScreenTask(kTitle) { SetLine(1, "Decide or cancel: back to the title"); }

void SuccessMainTask::Step() {
  RscSuccessTableManager* tables = RscSuccessTableManager::GetInstance();
  if (tables != nullptr) tables->Update();
  if (tables == nullptr || tables->IsFailed()) {
    SetLine(0, "The board is not set up (no board tables).");
  } else if (!tables->IsReady()) {
    SetLine(0, "Setting up the board...");
  } else {
    char line[kLineBytes];
    const int32_t count = tables->GetTableCount();
    std::snprintf(line, sizeof line, "The board is set up (%d table%s).", count, count == 1 ? "" : "s");
    SetLine(0, line);
  }
}

RscRootTask* CreateSuccessRootTask() {
  return new RscRootTask(RscTaskFactory([]() -> RscTaskBase* { return new SuccessMainTask(); }));
}
