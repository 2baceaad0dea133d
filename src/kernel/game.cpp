#include "kernel/game.h"

#include "kernel/game_server.h"

int32_t KtGame::IsFinished() {
  // No game server yet: nothing has asked to quit.
  KtGameServer* server = KtGameServer::GetInstance();
  return server != nullptr && server->IsQuitRequested() != 0 ? 1 : 0;
}

// The game server's two application hooks are empty, so forwarding to them is
// the same as doing nothing here.
void KtGame::CallServerHook1() {}
void KtGame::CallServerHook2() {}
