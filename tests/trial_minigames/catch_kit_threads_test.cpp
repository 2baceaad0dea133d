// The catch kit's holders driven as the game drives them: the logic thread
// steps each holder through its creation, its running frames and its release
// while a window thread of the test runs the posted commands that make, feed
// and end the tasks. (Run under the thread sanitizer, this is the race check
// on the task pointer the logic thread polls.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/threaded_poster.h"
#include "trial_minigames/catch_kit_holders.h"

namespace {

// Steps until the holder is idle again; false when it never gets there.
template <class Holder>
bool StepUntilIdle(Holder& holder, CatchKitHost& host) {
  for (int32_t frame = 0; frame < 5000; ++frame) {
    holder.Step(host);
    if (holder.IsIdle()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

TEST(CatchKitThreadsTest, HoldersMakeRunAndEndTheirTasksWhileTheWindowThreadRunsTheCommands) {
  q7test::ThreadedPoster poster;
  q7test::PosterWindowThread window(poster);
  CatchKitHost host;
  for (int32_t round = 0; round < 3; ++round) {
    CatchCameraHolder camera;
    CatchSpotHolder spot;
    camera.Request();
    spot.Request(0.0f, 500.0f, 600.0f, 600.0f);
    ASSERT_TRUE(StepUntilIdle(camera, host)) << "round " << round << ": the camera task never came";
    ASSERT_TRUE(StepUntilIdle(spot, host)) << "round " << round << ": the spot task never came";
    ASSERT_NE(camera.GetTask(), nullptr);
    ASSERT_NE(spot.GetTask(), nullptr);
    camera.Start();
    spot.SetTexture(nullptr);
    spot.Open();
    for (int32_t frame = 0; frame < 5; ++frame) {
      camera.Step(host);
      spot.Update(1.0f / 60.0f);
      spot.Step(host);
    }
    camera.Release();
    spot.Release();
    ASSERT_TRUE(StepUntilIdle(camera, host)) << "round " << round << ": the camera task never ended";
    ASSERT_TRUE(StepUntilIdle(spot, host)) << "round " << round << ": the spot task never ended";
    EXPECT_EQ(camera.GetTask(), nullptr);
    EXPECT_EQ(spot.GetTask(), nullptr);
  }
  window.Stop();
}

}  // namespace
