// Request 22, the panic's cut-in windows: the story's statements command has
// started them on the HUD; the controller holds the story (no work end) in
// state 105 until the HUD reports them played out, then ends the work in 106.
#include <gtest/gtest.h>

#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

class WindowsHud final : public TrialHudLink {
 public:
  int32_t finished = 0;
  int32_t IsPanicCutInFinished() override { return finished; }
};

TEST(TrialPanicWindows, TheStoryWaitsUntilTheWindowsHavePlayedOut) {
  TrialController trial;
  WindowsHud hud;
  trial.SetHudLink(hud);
  trial.request = TrialController::kRequestPanicWindows;
  TrialController::WorkEnd end;
  for (int32_t frame = 0; frame < 120; ++frame) {
    trial.Frame();
    ASSERT_FALSE(trial.TakeWorkEnd(&end)) << "frame " << frame;
  }
  EXPECT_EQ(trial.phase, TrialController::kPhasePanicWindowsWait);
  EXPECT_TRUE(trial.IsPanicWindowsWanted());
  hud.finished = 1;
  bool ended = false;
  for (int32_t frame = 0; frame < 10 && !ended; ++frame) {
    trial.Frame();
    ended = trial.TakeWorkEnd(&end);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(end.phase, TrialController::kRequestPanicWindows);
  EXPECT_STREQ(end.pick, "");
  EXPECT_EQ(trial.phase, TrialController::kPhasePanicWindowsWait + 1);
  EXPECT_FALSE(trial.IsPanicWindowsWanted());
}

}  // namespace
