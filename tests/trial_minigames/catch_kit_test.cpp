// The catch kit's holders and tasks: the holder state machine with its posted
// creation and release, the spot's growth and shrink, the wave's interval
// with carry, the background's key walk (including a table that could never
// leave it), and the cursor's animation table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/task.h"
#include "media/pad_input_manager.h"
#include "support/holding_poster.h"
#include "support/log_capture.h"
#include "support/recording_flash_slots.h"
#include "trial_minigames/catch_cursor_holder.h"
#include "trial_minigames/catch_kit_holders.h"
#include "writers/dat_writer.h"

namespace {

class CatchCueRecorder final : public CatchKitHost {
 public:
  void PostSe(const char* cue) override { cues.push_back(cue); }
  std::vector<std::string> cues;
};

class CatchKitTest : public testing::Test {
 protected:
  void SetUp() override { KtSetWindowCommandPoster(&poster_); }
  void TearDown() override { KtSetWindowCommandPoster(nullptr); }

  // One logic frame of the holder, then the window frame that runs its commands.
  template <class Holder>
  void Frame(Holder& holder) {
    holder.Step(host_);
    poster_.RunAll();
    poster_.Clear();
  }

  q7test::HoldingPoster poster_;
  CatchCueRecorder host_;
};

TEST_F(CatchKitTest, HolderCreatesRunsAndReleasesItsTaskThroughPostedCommands) {
  CatchSpotHolder spot;
  spot.Request(0.0f, 500.0f, 600.0f, 600.0f);
  std::vector<int32_t> states;
  for (int i = 0; i < 3; ++i) {
    Frame(spot);
    states.push_back(spot.GetState());
  }
  EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 0})) << "requested, creating, waiting, idle once the task exists";
  ASSERT_NE(spot.GetTask(), nullptr);

  spot.SetTexture(nullptr);
  poster_.RunAll();
  poster_.Clear();
  spot.Open();
  Frame(spot);  // start: the first record
  EXPECT_EQ(spot.GetState(), CatchSpotHolder::kRunning);
  spot.Update(1.0f / 60.0f);
  Frame(spot);
  EXPECT_EQ(spot.GetTask()->GetVisible(), 1u);
  EXPECT_FLOAT_EQ(spot.GetTask()->GetRadius(), spot.GetRadius());

  spot.Release();
  EXPECT_EQ(spot.GetState(), CatchSpotHolder::kReleasing);
  poster_.RunAll();
  poster_.Clear();
  EXPECT_EQ(spot.GetTask(), nullptr);
  Frame(spot);
  EXPECT_TRUE(spot.IsIdle());
}

// The game context can end while a holder's creation is still queued for the
// window thread: the creation runs after the holder is gone (with and without
// Destroy first), writes into the holder's own slot, not into freed memory,
// and the task it makes is killed by the command posted behind it.
TEST_F(CatchKitTest, AHolderThatGoesWithItsCreationStillQueuedLeavesNoTaskBehind) {
  class ParentHost final : public CatchKitHost {
   public:
    KtTask* GetTaskParent() override { return &parent; }
    KtTask parent{static_cast<KtTask*>(nullptr), "CatchTestParent"};
  } host;
  for (const bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "Destroy, then the holder goes" : "the holder goes");
    auto* camera = new CatchCameraHolder;  // on the heap, so that a write into it once freed is caught
    camera->Request();
    camera->Step(host);
    camera->Step(host);
    ASSERT_EQ(camera->GetState(), CatchCameraHolder::kWaiting);
    ASSERT_EQ(poster_.size(), 1u) << "the creation is queued";
    if (destroy) {
      camera->Destroy();
      EXPECT_EQ(camera->GetTask(), nullptr);
      EXPECT_TRUE(camera->IsIdle());
    }
    delete camera;
    poster_.RunAll();
    KtTask* made = host.parent.GetFirstChild();
    ASSERT_NE(made, nullptr) << "the queued creation ran";
    EXPECT_TRUE(made->IsDead()) << "the task made after its holder went is killed";
    EXPECT_EQ(made->GetNext(), nullptr);
    host.parent.DestroyChildrenNow();
  }
}

TEST_F(CatchKitTest, SpotGrowsTowardsItsMaximumAndShrinksTenPixelsAStep) {
  CatchSpotHolder spot;
  spot.Request(0.0f, 500.0f, 600.0f, 600.0f);
  spot.Open();
  EXPECT_FLOAT_EQ(spot.GetRadius(), 0.0f);
  spot.Update(1.0f / 60.0f);
  EXPECT_NEAR(spot.GetRadius(), 500.0f - 250000.0f / 510.0f, 1e-3f) << "about 9.8";
  for (int i = 0; i < 600; ++i) spot.Update(1.0f / 60.0f);
  EXPECT_LT(spot.GetRadius(), 500.0f);
  EXPECT_GT(spot.GetRadius(), 450.0f);

  spot.Open();
  for (int i = 0; i < 3; ++i) spot.Update(0.5f);  // the step is fixed, whatever the game passes
  const float opened = spot.GetRadius();
  EXPECT_NEAR(opened, 500.0f - 250000.0f / (1800.0f / 60.0f + 500.0f), 1e-3f);
  spot.Close();
  spot.Update(0.0f);
  EXPECT_NEAR(spot.GetRadius(), opened - 10.0f, 1e-4f);
  spot.Update(0.0f);
  EXPECT_NEAR(spot.GetRadius(), opened - 20.0f, 1e-4f);
  EXPECT_TRUE(spot.IsShown());
  spot.Update(0.0f);
  EXPECT_EQ(spot.GetRadius(), 0.0f) << "below 0 is 0";
  EXPECT_EQ(spot.GetSpotState(), CatchSpotHolder::kClosed);
  EXPECT_FALSE(spot.IsShown());

  struct Case {
    float min, max, speed, expected;
  };
  const Case cases[] = {{200.0f, 200.0f, 600.0f, 200.0f}, {200.0f, 200.0f, 0.0f, 200.0f}};
  for (const Case& c : cases) {
    CatchSpotHolder equal;
    equal.Request(c.min, c.max, c.speed, 1.0f);
    equal.Open();
    for (int i = 0; i < 3; ++i) equal.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(equal.GetRadius(), c.expected) << "speed " << c.speed;
  }
}

TEST_F(CatchKitTest, WaveSweepsAtItsIntervalAndCarriesTheExcess) {
  CatchWaveHolder wave;
  wave.Request();
  wave.Start(host_, 5.0f);
  EXPECT_EQ(host_.cues, (std::vector<std::string>{"Q7_SE_382"})) << "the first wave sounds at the start";
  EXPECT_FLOAT_EQ(wave.GetPosition(), -1472.0f);
  int32_t second_start = -1;
  for (int32_t i = 1; i <= 300 && second_start < 0; ++i) {
    wave.Update(host_, 1.0f / 60.0f);
    if (host_.cues.size() == 2) second_start = i;
  }
  EXPECT_NEAR(second_start, 300, 1) << "about 300 updates of 1/60 s";
  EXPECT_EQ(wave.GetWaveState(), CatchWaveHolder::kSweeping);
  EXPECT_GE(wave.GetIntervalTimer(), 0.0f);
  EXPECT_LT(wave.GetIntervalTimer(), 1.0f / 60.0f) << "only the excess carries";

  for (int i = 0; i < 10; ++i) wave.Update(host_, 1.0f / 60.0f);
  EXPECT_GT(wave.GetPosition(), -1472.0f);
  wave.Stop();
  EXPECT_EQ(wave.GetWaveState(), CatchWaveHolder::kStopped);
  wave.Start(host_, 5.0f);
  EXPECT_FLOAT_EQ(wave.GetPosition(), -1472.0f);
  EXPECT_FLOAT_EQ(wave.GetIntervalTimer(), 0.0f);
}

std::vector<uint8_t> KeyTable(const std::string& rows) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText("時間[frame]:u16\t基本のＢＧ:LABEL\tかぶせるＢＧ:LABEL\tかぶせるα値（０～１）:f32\n" + rows,
                               &image, &error))
      << error;
  return image;
}

TEST_F(CatchKitTest, BackgroundFadesAlongItsKeysAndLoops) {
  struct Case {
    const char* what;
    std::string rows;
    std::vector<float> steps;  // seconds per update
    float blend;
    uint32_t key;
  };
  const Case cases[] = {
      {"one row, half way", "60\ta\tb\t0.8\n", {0.5f}, 0.4f, 0},
      {"one row, after it stays", "60\ta\tb\t0.8\n", {1.0f, 0.5f, 0.25f}, 0.8f, 0},
      {"1-frame keys advance a row a frame", "1\ta\tb\t0.1\n1\ta\tb\t0.2\n1\ta\tb\t0.3\n1\ta\tb\t0.4\n",
       std::vector<float>(2, 1.0f / 60.0f), 0.2f, 2},
      {"a long step skips rows", "10\ta\tb\t0.25\n10\ta\tb\t0.5\n60\ta\tb\t1\n", {25.0f / 60.0f}, 0.5f + 0.5f * 5.0f / 60.0f, 2},
      {"half speed fades twice as long", "60\ta\tb\t1\n", std::vector<float>(30, 1.0f / 120.0f), 0.25f, 0},
      {"rows of time 0 only: held at 0", "0\ta\tb\t1\n0\ta\tb\t0.5\n", {1.0f}, 0.0f, 0},
      {"no rows: held at 0", "", {1.0f}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = KeyTable(c.rows);
    CatchGameBgTask task(nullptr);
    q7test::CaptureLog(KtLogLevel::kError, [&] { task.SetTable(image.data(), image.size()); });
    for (float step : c.steps) task.Advance(step);
    EXPECT_NEAR(task.GetBlendValue(), c.blend, 1e-4f) << c.what;
    EXPECT_EQ(task.GetKeyIndex(), c.key) << c.what;
  }
}

TEST_F(CatchKitTest, BackgroundWithoutPicturesDiscardsItsTime) {
  const std::vector<uint8_t> image = KeyTable("60\ta\tb\t1\n");
  CatchGameBgTask task(nullptr);
  ASSERT_TRUE(task.SetTable(image.data(), image.size()));
  task.AddPendingTime(0.5f);
  task.PrePhase1();
  EXPECT_EQ(task.GetPendingTime(), 0.0f);
  EXPECT_EQ(task.GetBlendValue(), 0.0f);
}

class CatchCursorTest : public testing::Test {
 protected:
  void SetUp() override {
    cursor_.Request();
    cursor_.Step(flash_);
    cursor_.Step(flash_);
    cursor_.Load(flash_, "x", 1, nullptr);
    cursor_.Step(flash_);
    ASSERT_EQ(cursor_.GetLoadState(), CatchCursorHolder::kLoaded);
    slot_ = cursor_.GetSlot();
  }
  void Ended(bool ended) {
    if (ended) {
      flash_.playing.erase(slot_);
    } else {
      flash_.playing.insert(slot_);
    }
  }

  RecordingFlashSlots flash_;
  PadInputManager input_;
  CatchCursorHolder cursor_;
  int32_t slot_ = -1;
};

TEST_F(CatchCursorTest, AnimationFollowsWhatLiesUnderTheCursor) {
  EXPECT_TRUE(flash_.HasCall("SetLayer " + std::to_string(slot_) + " -1"));
  cursor_.Appear(flash_);
  Ended(true);
  cursor_.Update(flash_, input_, CatchCursorHolder::kNoControl);
  EXPECT_EQ(cursor_.GetAnimState(), CatchCursorHolder::kAppearing) << "kind 2 keeps the appear waiting";
  struct Step {
    int32_t kind;
    int32_t state;
    int32_t active;
  };
  const Step steps[] = {
      {CatchCursorHolder::kOverNothing, CatchCursorHolder::kMoving, 1},
      {CatchCursorHolder::kOverCatchable, CatchCursorHolder::kHighlighted, 1},
      {CatchCursorHolder::kNoControl, CatchCursorHolder::kHidden, 0},
      {CatchCursorHolder::kOverCatchable, CatchCursorHolder::kHighlighted, 1},
      {CatchCursorHolder::kOverNothing, CatchCursorHolder::kMoving, 1},
      {CatchCursorHolder::kNoControl, CatchCursorHolder::kHidden, 0},
      {CatchCursorHolder::kOverNothing, CatchCursorHolder::kMoving, 1},
  };
  for (const Step& s : steps) {
    cursor_.Update(flash_, input_, s.kind);
    EXPECT_EQ(cursor_.GetAnimState(), s.state) << "kind " << s.kind;
    EXPECT_EQ(cursor_.GetCursor().active, s.active) << "kind " << s.kind;
  }
}

TEST_F(CatchCursorTest, HitPlaysOutAndFinishDependsOnTheState) {
  cursor_.Appear(flash_);
  cursor_.Update(flash_, input_, CatchCursorHolder::kOverCatchable);  // appear ended: moving
  cursor_.Update(flash_, input_, CatchCursorHolder::kOverCatchable);  // highlighted
  cursor_.Hit(flash_);
  EXPECT_EQ(cursor_.GetCursor().active, 0);
  Ended(false);
  cursor_.Update(flash_, input_, CatchCursorHolder::kOverNothing);
  EXPECT_EQ(cursor_.GetAnimState(), CatchCursorHolder::kHit);
  Ended(true);
  cursor_.Update(flash_, input_, CatchCursorHolder::kOverNothing);
  EXPECT_EQ(cursor_.GetAnimState(), CatchCursorHolder::kMoving);
  EXPECT_EQ(cursor_.GetCursor().active, 1);

  cursor_.Update(flash_, input_, CatchCursorHolder::kNoControl);  // hidden
  const int32_t jumps = flash_.CountCalls("GotoLabel ");
  cursor_.Finish(flash_);
  EXPECT_EQ(cursor_.GetAnimState(), CatchCursorHolder::kStopped) << "hidden stops at once";
  EXPECT_EQ(flash_.CountCalls("GotoLabel "), jumps) << "without a label jump";
  cursor_.Release();
  cursor_.Step(flash_);
  EXPECT_TRUE(cursor_.IsIdle());
  EXPECT_EQ(cursor_.GetSlot(), -1);
}

}  // namespace
