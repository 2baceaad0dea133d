// The dig background driven as the game drives it: the logic thread steps the
// holder through its package, creation, show and finish while a window thread
// of the test runs the posted commands that make, feed and end its task.
// (Run under the thread sanitizer, this is the race check on the task pointer
// the logic thread polls.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/threaded_poster.h"
#include "trial_minigames/dig_game_bg.h"

namespace {

class LoadedPackageHost final : public DigKitHost {
 public:
  bool IsPackageLoaded(const char*) override { return true; }
};

template <class Done>
bool StepUntil(DigGameBg& bg, Done done) {
  for (int32_t frame = 0; frame < 5000; ++frame) {
    bg.Step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

TEST(DigGameBgThreadsTest, TheBackgroundIsMadeShownAndEndedWhileTheWindowThreadRunsTheCommands) {
  q7test::ThreadedPoster poster;
  q7test::PosterWindowThread window(poster);
  LoadedPackageHost host;
  for (int32_t round = 0; round < 3; ++round) {
    DigGameBg bg(host);
    bg.Setup("imagination", "bg_dig");
    ASSERT_TRUE(StepUntil(bg, [&] { return bg.IsIdle(); })) << "round " << round << ": the task never came";
    ASSERT_NE(bg.GetTask(), nullptr);
    bg.Show();
    for (int32_t frame = 0; frame < 5; ++frame) bg.Step();
    EXPECT_EQ(bg.GetState(), DigGameBg::kShown);
    bg.Finish();
    ASSERT_TRUE(StepUntil(bg, [&] { return bg.IsIdle(); })) << "round " << round << ": the task never ended";
    EXPECT_EQ(bg.GetTask(), nullptr);
  }
  window.Stop();
}

}  // namespace
