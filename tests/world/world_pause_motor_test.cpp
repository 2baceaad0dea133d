// The world's frame and the pads' motors: the frame the world pauses on
// stills the motors and frees every pattern, so neither a pattern cut by the
// pause nor one that had already finished comes back when play resumes; a
// pattern asked for afterwards plays as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/pad_motor_manager.h"
#include "platform/pad_motor.h"
#include "world/managers/world_managers.h"
#include "writers/dat_writer.h"

namespace {

class WorldPauseMotorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Long: the large motor 2 s at 0.8; Short: the small one 0.1 s at 0.5.
    const char* text =
        "Wait:f32\tL Power:f32\tL Sec:f32\tL Interval Sec:f32\tS Power:f32\tS Sec:f32\tS Interval Sec:f32\t"
        "L Loop:u16\tS Loop:u16\tID:LABEL\n"
        "0\t0.8\t2\t0\t0\t0\t0\t1\t0\tLong\n"
        "0\t0\t0\t0\t0.5\t0.1\t0\t0\t1\tShort\n";
    std::string error;
    ASSERT_TRUE(DatBuildFromText(text, &image_, &error)) << error;
    CreateWorldManagers();
    motors_ = PadMotorManager::GetInstance();
    ASSERT_NE(motors_, nullptr);
    ASSERT_TRUE(motors_->LoadTable(image_.data(), image_.size()));
    motors_->SetOutput(&output_);
    SetWorldPaused(false);
    Frames(1);
    output_.Clear();
  }
  void TearDown() override {
    SetWorldPaused(false);
    Frames(1);
    motors_->StopAll();
    motors_->SetOutput(nullptr);
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) UpdateWorldManagers(kWorldBootStateInitialised);
  }
  platform::PadMotorSpeeds Last() const { return output_.GetLast(); }

  std::vector<uint8_t> image_;
  platform::RecordingPadMotorOutput output_;
  PadMotorManager* motors_ = nullptr;
};

TEST_F(WorldPauseMotorTest, PausingStillsTheMotorsAndResumingRestartsNothing) {
  ASSERT_EQ(motors_->Play("Short"), 1);
  Frames(20);  // Short is over after 6 frames
  EXPECT_EQ(Last().right, 0.0f) << "Short has finished";
  ASSERT_EQ(motors_->Play("Long"), 1);
  Frames(10);
  EXPECT_FLOAT_EQ(Last().left, 0.8f);

  SetWorldPaused(true);
  Frames(1);
  EXPECT_EQ(Last().left, 0.0f) << "the pause's first frame stills the motors";
  EXPECT_EQ(Last().right, 0.0f);
  output_.Clear();
  Frames(30);
  EXPECT_TRUE(output_.GetCalls().empty()) << "nothing moves while paused";

  SetWorldPaused(false);
  Frames(200);  // longer than Long's whole pattern
  for (const platform::PadMotorSpeeds& s : output_.GetCalls()) {
    EXPECT_EQ(s.left, 0.0f) << "Long, cut by the pause, does not come back";
    EXPECT_EQ(s.right, 0.0f) << "Short, finished before it, does not come back";
  }

  // A pattern asked for after the pause plays.
  ASSERT_EQ(motors_->Play("Long"), 1);
  Frames(1);
  EXPECT_FLOAT_EQ(Last().left, 0.8f);
}

TEST_F(WorldPauseMotorTest, OnlyThePausesFirstFrameStopsAndAPatternStartedDuringThePausePlays) {
  SetWorldPaused(true);
  Frames(1);
  // Asked for while paused (the pause menu's own): after the pause's first
  // frame it is not stopped again.
  ASSERT_EQ(motors_->Play("Long"), 1);
  Frames(5);
  EXPECT_FLOAT_EQ(Last().left, 0.8f);
  SetWorldPaused(false);
  Frames(1);
  EXPECT_FLOAT_EQ(Last().left, 0.8f) << "resuming stops nothing";
}

}  // namespace
