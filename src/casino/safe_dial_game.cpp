#include "casino/safe_dial_game.h"

#include "shell/logic_frame_pacer.h"

void SafeDialGame::Start() {
  ++starts_;
  stopped_ = 0;
  outcome_ = kRunning;
  running_steps_ = 0;
}

void SafeDialGame::Resume() {
  ++resumes_;
  stopped_ = 0;
  running_steps_ = 0;
}

int32_t SafeDialGame::Step() {
  ++steps_;
  if (stopped_ != 0) return kQuit;
  // Nobody turns the dial without its screen: the player leaves.
  if (outcome_set_ == 0 && ++running_steps_ > kScreenlessSteps) return kQuit;
  return outcome_;
}

void RunSafeDialGame() {
  SafeDialGame game;
  game.Start();
  // Without its screen nobody turns the dial: the player leaves at once.
  game.Stop();
  while (game.Step() == SafeDialGame::kRunning) WaitNextFrame();
}
