// --screenshot-on's watch: the wrapped device still gets every report, and the
// picture is due only once the presented frame holds the event's logic frame.
#include "app/screenshot_trigger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/render_command_queue.h"

namespace {

class SteppedFrames final : public ScreenshotTrigger::FrameSource {
 public:
  uint64_t CurrentLogicFrame() const override { return frame; }
  uint64_t frame = 0;
};

class RecordingDevice final : public platform::NullInputDevice {
 public:
  explicit RecordingDevice(std::vector<std::string>* reports) : reports_(reports) {}
  void Report(std::string_view event) override { reports_->emplace_back(event); }

 private:
  std::vector<std::string>* reports_;
};

TEST(ScreenshotTriggerTest, DueOnceTheEventsLogicFrameHasBeenDrawn) {
  std::vector<std::string> reports;
  SteppedFrames frames;
  ScreenshotTrigger trigger("caption line 1", std::make_unique<RecordingDevice>(&reports), frames);
  EXPECT_TRUE(trigger.TakesReports());

  frames.frame = 40;
  trigger.Report("movie 3: caption line 0 on screen");
  EXPECT_FALSE(trigger.seen());
  EXPECT_FALSE(trigger.IsDue(100));

  frames.frame = 57;
  trigger.Report("movie 3: caption line 1 on screen");
  frames.frame = 90;
  trigger.Report("movie 3: caption line 1 on screen again");  // the first one counts
  ASSERT_TRUE(trigger.seen());
  struct Case {
    uint64_t presented_marker;
    bool due;
  };
  const Case cases[] = {{UINT64_MAX, false}, {0, false}, {56, false}, {57, true}, {58, true}};
  for (const Case& c : cases) EXPECT_EQ(trigger.IsDue(c.presented_marker), c.due) << c.presented_marker;

  const std::vector<std::string> passed = {"movie 3: caption line 0 on screen", "movie 3: caption line 1 on screen",
                                           "movie 3: caption line 1 on screen again"};
  EXPECT_EQ(reports, passed);
}

// With a delay the picture waits that many logic frames past the event's.
TEST(ScreenshotTriggerTest, ADelayCountsLogicFramesFromTheEvent) {
  std::vector<std::string> reports;
  SteppedFrames frames;
  ScreenshotTrigger trigger("0092 BTN", std::make_unique<RecordingDevice>(&reports), frames, 120);
  EXPECT_FALSE(trigger.IsDue(500));
  frames.frame = 300;
  trigger.Report("chap0/prologue_top 0092 BTN");
  struct Case {
    uint64_t presented_marker;
    bool due;
  };
  // A slow window frame runs many logic frames at once: a marker that jumps
  // from before the target far past it still takes the picture.
  const Case cases[] = {{UINT64_MAX, false}, {0, false},  {300, false},  {419, false},
                        {420, true},         {421, true}, {2000, true}};
  for (const Case& c : cases) EXPECT_EQ(trigger.IsDue(c.presented_marker), c.due) << c.presented_marker;
}

// As the pacer's frame gate the trigger holds the logic thread after the
// picture's frame (event + delay) until the picture is taken, so a lagging
// window still shows that frame; frames before it, and every frame once
// released, pass at once. A shutdown lets a held thread go too.
TEST(ScreenshotTriggerTest, HoldsTheLogicThreadAfterThePicturesFrameUntilReleased) {
  std::vector<std::string> reports;
  SteppedFrames frames;
  RenderCommandQueue queue;
  ScreenshotTrigger trigger("0092 BTN", std::make_unique<RecordingDevice>(&reports), frames, 2);
  for (uint64_t ended = 0; ended < 400; ++ended) trigger.AfterFrame(ended, queue);  // no event yet
  frames.frame = 500;
  trigger.Report("chap0/prologue_top 0092 BTN");
  trigger.AfterFrame(500, queue);
  trigger.AfterFrame(501, queue);

  std::atomic<bool> passed{false};
  std::thread logic([&] {
    trigger.AfterFrame(502, queue);
    passed.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(passed.load()) << "the picture's frame did not hold the logic thread";
  trigger.Release();
  logic.join();
  EXPECT_TRUE(passed.load());
  trigger.AfterFrame(503, queue);  // released for good

  ScreenshotTrigger shut("0092 BTN", std::make_unique<RecordingDevice>(&reports), frames);
  shut.Report("chap0/prologue_top 0092 BTN");
  std::thread held([&] { shut.AfterFrame(500, queue); });
  queue.RequestShutdown();
  held.join();
}

}  // namespace
