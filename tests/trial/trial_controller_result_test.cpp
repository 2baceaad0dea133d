// The trial controller's result screen: request 21 holds the phase's work
// until the screen it opens (on a host that draws nothing) has been left by
// the player, then ends it where the story is held.
#include <gtest/gtest.h>

#include <memory>

#include "trial/trial_controller.h"
#include "trial/trial_result_host.h"
#include "trial/trial_result_screen.h"

TEST(TrialControllerResult, RequestHoldsTheWorkUntilTheScreenIsLeft) {
  TrialController trial;
  trial.request = TrialController::kRequestResult;
  trial.Frame();
  ASSERT_TRUE(trial.IsResultWanted());
  EXPECT_TRUE(trial.IsWorking());
  trial.StartResult(std::make_unique<TrialResultHost>());
  ASSERT_TRUE(trial.IsResultRunning());
  EXPECT_FALSE(trial.IsResultWanted());

  // Nothing pressed: the screen waits on its list for ever.
  for (int32_t frame = 0; frame < 2000; ++frame) {
    trial.StepResult(TrialResultInput{});
    trial.Frame();
  }
  ASSERT_TRUE(trial.IsResultRunning());
  TrialController::WorkEnd end;
  EXPECT_FALSE(trial.TakeWorkEnd(&end));

  TrialResultInput decide;
  decide.decide = true;
  trial.StepResult(decide);
  for (int32_t frame = 0; frame < 100 && trial.IsResultRunning(); ++frame) {
    trial.StepResult(TrialResultInput{});
    trial.Frame();
  }
  EXPECT_FALSE(trial.IsResultRunning());
  ASSERT_TRUE(trial.TakeWorkEnd(&end));
  EXPECT_EQ(end.phase, TrialController::kRequestResult);
  EXPECT_STREQ(end.pick, "");
  EXPECT_FALSE(trial.IsWorking());
}
