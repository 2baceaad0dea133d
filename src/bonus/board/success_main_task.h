#pragma once
// The board game's main task and the root that makes it. The board, the dice
// and the events come with this folder; until then the main task is the
// least screen, left with decide or cancel, and it says whether the board
// game's tables (rsc_success_table_manager.h) are there.
#include "bonus/framework/rsc_text_screen_task.h"

class RscRootTask;

class SuccessMainTask : public RscTextScreenTask {
 public:
  static constexpr const char* kTitle = "Board game";
  SuccessMainTask();

  // Steps the table manager and shows its state.
  void Step() override;
};

// A new root whose factory makes a SuccessMainTask.
RscRootTask* CreateSuccessRootTask();
