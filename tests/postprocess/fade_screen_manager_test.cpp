// The screen fade: how many logic frames a fade runs at a speed, and when
// the restart and fade-in calls take effect.
#include "postprocess/fade_screen_manager.h"

#include <gtest/gtest.h>

namespace {

// Updates until the fade stops (at most 1000): the frames it ran.
int32_t RunToEnd(FadeScreenManager& fade) {
  int32_t frames = 0;
  while (fade.IsFading() != 0 && frames < 1000) {
    fade.Update();
    ++frames;
  }
  return frames;
}

TEST(FadeScreenManagerTest, SpeedIsInUnitsOfSixtyFrames) {
  struct Case {
    int32_t direction;
    float speed;
    int32_t frames;
    float level;
  };
  const Case cases[] = {
      {FadeScreenManager::kOut, 2.0f, 30, 1.0f}, {FadeScreenManager::kIn, 1.0f, 60, 0.0f},
      {FadeScreenManager::kOut, 60.0f, 1, 1.0f}, {FadeScreenManager::kIn, 3.0f, 20, 0.0f},
      {FadeScreenManager::kOut, 0.0f, 1, 1.0f},  // no speed: done at the next update
  };
  FadeScreenManager& fade = *FadeScreenManager::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    fade.Reset();
    fade.Start(c.direction, FadeScreenManager::kBlack, c.speed);
    EXPECT_NE(fade.IsFading(), 0);
    EXPECT_EQ(RunToEnd(fade), c.frames);
    EXPECT_EQ(fade.level(), c.level);
  }
  fade.Reset();
}

TEST(FadeScreenManagerTest, RestartAndFadeInActOnlyAfterAFadeOut) {
  FadeScreenManager& fade = *FadeScreenManager::GetInstance();
  fade.Reset();
  fade.FadeIn(60.0f);  // not faded out: nothing
  EXPECT_EQ(fade.IsFading(), 0);
  fade.RestartFadeOut(60.0f);  // no fade-out: nothing
  EXPECT_EQ(fade.IsFading(), 0);

  fade.Start(FadeScreenManager::kOut, FadeScreenManager::kWhite, 2.0f);
  for (int32_t i = 0; i < 10; ++i) fade.Update();
  fade.RestartFadeOut(60.0f);  // from the start, at the new speed
  EXPECT_EQ(fade.level(), 0.0f);
  EXPECT_EQ(RunToEnd(fade), 1);
  EXPECT_EQ(fade.kind(), FadeScreenManager::kWhite);
  fade.FadeIn(60.0f);
  EXPECT_EQ(fade.direction(), FadeScreenManager::kIn);
  EXPECT_EQ(RunToEnd(fade), 1);
  EXPECT_EQ(fade.level(), 0.0f);
  fade.Reset();
}

}  // namespace
