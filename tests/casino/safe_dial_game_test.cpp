// The safe dial without its screen: a started or resumed game runs for a
// second and then the player leaves, unless its outcome was set; a stopped
// game leaves at its next step.
#include "casino/safe_dial_game.h"

#include <gtest/gtest.h>

namespace {

int32_t StepsUntilEnd(SafeDialGame& game) {
  for (int32_t i = 1; i <= 10 * SafeDialGame::kScreenlessSteps; ++i) {
    if (game.Step() != SafeDialGame::kRunning) return i;
  }
  return -1;
}

TEST(SafeDialGameTest, WithoutItsScreenThePlayerLeavesAfterASecond) {
  SafeDialGame game;
  game.Start();
  EXPECT_EQ(StepsUntilEnd(game), SafeDialGame::kScreenlessSteps + 1);
  EXPECT_EQ(game.Step(), SafeDialGame::kQuit);
  game.Resume();
  EXPECT_EQ(StepsUntilEnd(game), SafeDialGame::kScreenlessSteps + 1) << "a resumed game runs its second again";

  SafeDialGame stopped;
  stopped.Start();
  stopped.Stop();
  EXPECT_EQ(stopped.Step(), SafeDialGame::kQuit);
}

TEST(SafeDialGameTest, AnOutcomeSetByTheScreenStands) {
  SafeDialGame game;
  game.Start();
  game.SetOutcome(SafeDialGame::kRunning);
  EXPECT_EQ(StepsUntilEnd(game), -1) << "the screen keeps it running";
  game.SetOutcome(SafeDialGame::kOpened);
  EXPECT_EQ(game.Step(), SafeDialGame::kOpened);
}

}  // namespace
