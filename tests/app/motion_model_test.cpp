// The motion viewer's arithmetic: the motion index wraps between 32 and 0;
// a play goes to the lighter layer (layer 0 on a tie) and, without a blend,
// stops the other; a blend moves the weights over its length in frames of
// time advance, drops a nearly weightless layer at once, and ends with the
// new layer alone at weight 1.
#include <gtest/gtest.h>

#include <string>

#include "app/motion_model_task.h"
#include "model/kt2_model_animation.h"

namespace {

TEST(MotionViewer, TheMotionIndexWraps) {
  struct Case {
    int32_t index, delta, next;
  };
  const Case kCases[] = {{0, 1, 1}, {31, 1, 32}, {32, 1, 0}, {0, -1, 32}, {5, -1, 4}};
  for (const Case& c : kCases) EXPECT_EQ(MotionListWrap(c.index, c.delta), c.next) << c.index << " " << c.delta;
  EXPECT_STREQ(kMotionList[0], "en00_dance_A.san");
  EXPECT_STREQ(kMotionList[kMotionListCount - 1], "saketsuka_grimbaul_002_atk.san");
}

TEST(MotionViewer, PlaysGoToTheLighterLayer) {
  Kt2ModelAnimation animation;
  animation.GetLayer(0)->weight = 0.0f;  // two weightless layers, as a game model's animation starts
  MotionBlendState blend;
  MotionPlay(&animation, &blend, nullptr, 0.0f);
  EXPECT_EQ(blend.active_layer, 0) << "a tie goes to layer 0";
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->weight, 1.0f);
  EXPECT_EQ(animation.GetLayer(0)->play_mode, Kt2ModelAnimation::kPlayLoop);

  blend.time_advance = 3.0f;
  MotionPlay(&animation, &blend, nullptr, 20.0f);
  EXPECT_EQ(blend.active_layer, 1);
  EXPECT_FLOAT_EQ(blend.time_advance, 0.0f);
  EXPECT_FLOAT_EQ(animation.GetLayer(1)->weight, 0.0f) << "a blend starts the new layer at 0";
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->weight, 1.0f);
  EXPECT_TRUE(animation.GetLayer(0)->playing);

  // A play before the blend has moved restarts layer 1, now without a blend.
  MotionPlay(&animation, &blend, nullptr, 0.0f);
  EXPECT_EQ(blend.active_layer, 1);
  EXPECT_FLOAT_EQ(animation.GetLayer(1)->weight, 1.0f);
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->weight, 0.0f);
  EXPECT_FALSE(animation.GetLayer(0)->playing);
  MotionPlay(&animation, &blend, nullptr, 0.0f);
  EXPECT_EQ(blend.active_layer, 0) << "layer 0 does not weigh more than layer 1";
}

TEST(MotionViewer, ABlendOfTwentyFramesMovesTheWeightsOneTwentiethAFrame) {
  Kt2ModelAnimation animation;
  animation.GetLayer(0)->weight = 0.0f;  // two weightless layers, as a game model's animation starts
  MotionBlendState blend;
  MotionPlay(&animation, &blend, nullptr, 0.0f);
  MotionPlay(&animation, &blend, nullptr, 20.0f);
  for (int frame = 1; frame < 20; ++frame) {
    SCOPED_TRACE(frame);
    blend.time_advance += 1.0f;
    MotionBlendStep(&animation, &blend);
    EXPECT_NEAR(animation.GetLayer(1)->weight, frame / 20.0f, 1e-5);
    EXPECT_NEAR(animation.GetLayer(0)->weight, 1.0f - frame / 20.0f, 1e-5);
    EXPECT_FLOAT_EQ(animation.GetLayer(1)->time_step, 1.0f);
    EXPECT_FLOAT_EQ(blend.time_advance, 0.0f);
  }
  blend.time_advance += 1.0f;
  MotionBlendStep(&animation, &blend);
  EXPECT_FLOAT_EQ(animation.GetLayer(1)->weight, 1.0f);
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->weight, 0.0f);
  EXPECT_FALSE(animation.GetLayer(0)->playing);
  EXPECT_FLOAT_EQ(blend.blend_length, 0.0f) << "the blend has ended";

  // Two frames of advance at once (a slow window thread) move twice as far.
  MotionPlay(&animation, &blend, nullptr, 20.0f);
  EXPECT_EQ(blend.active_layer, 0);
  blend.time_advance = 2.0f;
  MotionBlendStep(&animation, &blend);
  EXPECT_NEAR(animation.GetLayer(0)->weight, 0.1f, 1e-5);
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->time_step, 2.0f);
}

TEST(MotionViewer, ANearlyWeightlessLayerDropsAtOnce) {
  Kt2ModelAnimation animation;
  animation.GetLayer(0)->weight = 0.0f;  // two weightless layers, as a game model's animation starts
  MotionBlendState blend;
  MotionPlay(&animation, &blend, nullptr, 20.0f);  // layer 0, the other at weight 0
  blend.time_advance = 1.0f;
  MotionBlendStep(&animation, &blend);
  EXPECT_FLOAT_EQ(animation.GetLayer(0)->weight, 1.0f);
  EXPECT_FLOAT_EQ(animation.GetLayer(1)->weight, 0.0f);
}

}  // namespace
