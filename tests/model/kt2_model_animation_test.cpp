// The two-layer model animation: a started layer runs from time 0 by its
// time step, loops over its motion's duration in play mode 3 and stops at
// the end in the others; a stopped layer stands still; layers outside 0-1
// are ignored.
#include "model/kt2_model_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource/model_data.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_writer.h"

namespace {

class Kt2ModelAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SrdModelAnimation desc;
    desc.duration = 10.0f;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(SrdModelWriter::WriteAnimationFile(SrdInfo("motion"), desc, &file, &error)) << error;
    ASSERT_TRUE(motion_.Setup(file.data(), file.size()));
    ASSERT_EQ(motion_.GetDuration(), 10.0f);
  }
  Kt2ModelAnimationData motion_;
};

TEST_F(Kt2ModelAnimationTest, LayersLoopOrStopAtTheEnd) {
  struct Case {
    int32_t play_mode;
    float step;
    int steps;
    float time;
    bool playing;
  };
  const Case kCases[] = {
      {Kt2ModelAnimation::kPlayLoop, 4.0f, 2, 8.0f, true},
      {Kt2ModelAnimation::kPlayLoop, 4.0f, 3, 2.0f, true},  // 12 wraps to 2
      {0, 4.0f, 2, 8.0f, true},
      {0, 4.0f, 3, 10.0f, false},  // held at the end
      {Kt2ModelAnimation::kPlayLoop, 0.0f, 5, 0.0f, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.play_mode) + " x" + std::to_string(c.steps));
    Kt2ModelAnimation animation;
    animation.Start(1, &motion_, c.play_mode);
    animation.GetLayer(1)->time_step = c.step;
    for (int i = 0; i < c.steps; ++i) animation.Step();
    EXPECT_FLOAT_EQ(animation.GetLayer(1)->time, c.time);
    EXPECT_EQ(animation.GetLayer(1)->playing, c.playing);
    EXPECT_FALSE(animation.GetLayer(0)->playing);
  }
}

TEST_F(Kt2ModelAnimationTest, StopAndLayersOutside) {
  Kt2ModelAnimation animation;
  animation.Start(0, &motion_, Kt2ModelAnimation::kPlayLoop);
  animation.GetLayer(0)->time_step = 3.0f;
  animation.Step();
  animation.Stop(0);
  animation.Step();
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->time, 3.0f);
  animation.Start(2, &motion_, 0);
  animation.Stop(-1);
  EXPECT_EQ(animation.GetLayer(2), nullptr);
  animation.Start(0, &motion_, 0);
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->time, 0.0f) << "a start begins at time 0";
}

}  // namespace
