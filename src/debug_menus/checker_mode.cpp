#include "debug_menus/checker_mode.h"

#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"

void RunCheckerMode(CheckerMode& checker, KtTask* task_root) {
  checker.Open(task_root, nullptr);
  GameServer* server = GameServer::GetInstance();
  do {
    WaitNextFrame();
  } while (!checker.Step(server != nullptr ? &server->pad() : nullptr));
}
