#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fakes.h"
#include "media/pad_motor_manager.h"
#include "platform/pad_motor.h"
#include "writers/dat_writer.h"

namespace {

// Patterns run over the recording motors, frame by frame (60 a second).
TEST(PadMotorPatternsTest, PatternsDriveTheMotorsFrameByFrame) {
  const char* text =
      "Wait:f32\tL Power:f32\tL Sec:f32\tL Interval Sec:f32\tS Power:f32\tS Sec:f32\tS Interval Sec:f32\t"
      "L Loop:u16\tS Loop:u16\tID:LABEL\n"
      "0\t1\t0.05\t0\t0.5\t0.1\t0\t1\t1\tDamage\n"        // left 3 frames, right 6
      "0.05\t0.75\t0.05\t0.05\t0\t0\t0\t2\t0\tHak_Image\n"  // wait 3, then on 3, off 3, on 3
      "0\t0.25\t0.1\t0\t0.25\t0.1\t0\t0\t0\tHak_Answer\n";  // loop 0 runs once
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  PadMotorManager* motor = PadMotorManager::Create();
  ASSERT_TRUE(motor->LoadTable(image.data(), image.size()));
  FakeOptions options;
  options.vibration = 1;
  motor->SetOptions(&options);
  platform::RecordingPadMotorOutput output;
  motor->SetOutput(&output);

  struct Case {
    const char* pattern;
    std::vector<std::pair<float, float>> frames;  // speeds each frame until both stop
  };
  const Case cases[] = {
      {"Damage", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}}},
      {"Hak_Image", {{0, 0}, {0, 0}, {0, 0}, {0.75f, 0}, {0.75f, 0}, {0.75f, 0}, {0, 0}, {0, 0}, {0, 0},
                     {0.75f, 0}, {0.75f, 0}, {0.75f, 0}, {0, 0}}},
      {"Hak_Answer", {{0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f},
                      {0.25f, 0.25f}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(motor->Play(c.pattern), 1);
    for (size_t f = 0; f < c.frames.size(); ++f) {
      SCOPED_TRACE(f);
      motor->Update();
      EXPECT_FLOAT_EQ(output.GetLast().left, c.frames[f].first);
      EXPECT_FLOAT_EQ(output.GetLast().right, c.frames[f].second);
    }
    // Done: the slot is free again, and a quiet frame asks the motors nothing new.
    const size_t calls = output.GetCalls().size();
    motor->Update();
    EXPECT_EQ(output.GetCalls().size(), calls);
  }

  // Two at once: each motor takes the stronger; a pause stills both at once.
  ASSERT_EQ(motor->Play("Damage"), 1);
  ASSERT_EQ(motor->Play("Hak_Answer"), 1);
  motor->Update();
  EXPECT_FLOAT_EQ(output.GetLast().left, 1.0f);
  EXPECT_FLOAT_EQ(output.GetLast().right, 0.5f);
  motor->StopAll();
  EXPECT_FLOAT_EQ(output.GetLast().left, 0.0f);
  EXPECT_FLOAT_EQ(output.GetLast().right, 0.0f);
  motor->Update();
  EXPECT_FLOAT_EQ(output.GetLast().left, 0.0f);

  // The end stills the motors too.
  ASSERT_EQ(motor->Play("Damage"), 1);
  motor->Update();
  EXPECT_FLOAT_EQ(output.GetLast().left, 1.0f);
  PadMotorManager::Destroy();
  EXPECT_FLOAT_EQ(output.GetLast().left, 0.0f);
  EXPECT_FLOAT_EQ(output.GetLast().right, 0.0f);
}

}  // namespace
