#include "kernel/game.h"

#include "kernel/engine_bridge.h"

int32_t KtGame::IsFinished() {
  // No game server yet: nothing has asked to quit.
  auto is_quit_requested = KtGetEngineBridge().is_quit_requested;
  return is_quit_requested != nullptr && is_quit_requested() ? 1 : 0;
}

// The game server's two application hooks are empty, so forwarding to them is
// the same as doing nothing here.
void KtGame::CallServerHook1() {}
void KtGame::CallServerHook2() {}
