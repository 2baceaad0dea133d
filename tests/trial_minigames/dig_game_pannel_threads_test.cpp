// The dig grid driven as the game drives it: the logic thread steps the grid
// through its set-up, start and finish while a window thread of the test runs
// the posted commands that make and end the drawing tasks. (Run under the
// thread sanitizer, this is the race check on the task pointers the logic
// thread polls.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/recording_flash_slots.h"
#include "support/threaded_poster.h"
#include "trial_minigames/dig_game_pannel.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace dig_game_pannel_threads_test {

namespace {

constexpr char kFlashData[16] = {};

TEST(DigGamePannelThreadsTest, TheGridSetsUpAndFinishesWhileTheWindowThreadMakesAndEndsItsTasks) {
  q7test::ThreadedPoster poster;
  q7test::PosterWindowThread window(poster);
  DigKitHost host;
  RecordingFlashSlots flash;
  const auto step_until_idle = [](DigGamePannel& pannel) {
    for (int32_t frame = 0; frame < 5000 && !pannel.IsIdle(); ++frame) {
      pannel.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return pannel.IsIdle();
  };
  for (int32_t round = 0; round < 3; ++round) {
    DigGamePannel pannel(host, flash);
    ASSERT_TRUE(pannel.Setup(6, 4, 3, {kFlashData, sizeof(kFlashData), nullptr}));
    ASSERT_TRUE(step_until_idle(pannel)) << "round " << round << ": the tasks never came";
    pannel.Start(nullptr, nullptr, 0, 0);
    for (int32_t frame = 0; frame < 5; ++frame) {
      pannel.Step();
      pannel.Update(1.0f / 60.0f);
    }
    pannel.Finish();
    ASSERT_TRUE(step_until_idle(pannel)) << "round " << round << ": the tasks never ended";
    EXPECT_EQ(pannel.GetDrawTask(), nullptr);
  }
  window.Stop();
}

}  // namespace

}  // namespace dig_game_pannel_threads_test
