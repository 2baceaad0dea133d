// The screen fade: how many logic frames a fade runs at a speed, and when
// the restart and fade-in calls take effect; the cross-fade's capture; the
// map-change effect's timing.
#include "postprocess/fade_screen_manager.h"

#include <gtest/gtest.h>

#include "kernel/random.h"
#include "postprocess/map_change_data_table.h"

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

// A capture the test completes by hand.
class HeldCapture final : public FadeScreenCapture {
 public:
  void RequestCapture() override {
    ++requests;
    done = false;
  }
  bool IsCaptureDone() const override { return done; }
  int requests = 0;
  bool done = false;
};

TEST(FadeScreenManagerTest, CrossFadeWaitsForTheCaptureAndUsesItOnce) {
  FadeScreenManager& fade = *FadeScreenManager::GetInstance();
  fade.Reset();
  EXPECT_FALSE(fade.IsCaptured());  // nothing asked for
  HeldCapture capture;
  FadeScreenManager::SetCapture(&capture);
  fade.StartCrossFade();
  EXPECT_EQ(capture.requests, 1);
  EXPECT_FALSE(fade.IsCaptured());
  capture.done = true;
  EXPECT_TRUE(fade.IsCaptured());
  fade.StartColorCrossFade(1.0f, 0.5f, 0.0f, 1.0f, 2, 2.0f, 1);
  EXPECT_EQ(fade.kind(), FadeScreenManager::kCrossFade);
  EXPECT_EQ(fade.direction(), FadeScreenManager::kIn);
  EXPECT_EQ(fade.blend(), 2);
  EXPECT_EQ(RunToEnd(fade), 30);
  EXPECT_FALSE(fade.IsCaptured());
  FadeScreenManager::SetCapture(nullptr);
  fade.StartCrossFade();  // no capture service: taken at once
  EXPECT_TRUE(fade.IsCaptured());
  fade.Reset();
}

TEST(MapChangeDataTableTest, CoversWaitsForItsReturnAndRefusesAStartWhileRunning) {
  MapChangeDataTable& effect = *MapChangeDataTable::GetInstance();
  effect.Reset();
  SeedRandom(7);
  ASSERT_TRUE(effect.StartEffect(0, MapChangeDataTable::kRandomKind));
  EXPECT_GE(effect.GetKind(), 0);
  EXPECT_LE(effect.GetKind(), 5);
  EXPECT_FALSE(effect.StartEffect(1, 2));  // running: nothing
  EXPECT_EQ(effect.GetForm(), 0);
  for (int i = 0; i < MapChangeDataTable::kCoverFrames - 1; ++i) effect.Update();
  EXPECT_FALSE(effect.IsCovered());
  effect.Update();
  EXPECT_TRUE(effect.IsCovered());
  EXPECT_FALSE(effect.IsStageReady());  // the plain form has no 2.5D stage
  for (int i = 0; i < 100; ++i) effect.Update();
  EXPECT_TRUE(effect.IsCovered());  // held until told to return
  effect.SetReturn(1);
  effect.Update();
  EXPECT_EQ(effect.GetState(), MapChangeDataTable::kReturning);
  for (int i = 0; i < MapChangeDataTable::kReturnFrames; ++i) effect.Update();
  EXPECT_TRUE(effect.IsIdle());

  // Kind 6 draws each of 0-5 over enough starts; a kind outside is plain 0.
  bool seen[6] = {};
  for (int i = 0; i < 200; ++i) {
    effect.Reset();
    effect.StartEffect(1, MapChangeDataTable::kRandomKind);
    seen[effect.GetKind()] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  effect.Reset();
  effect.StartEffect(1, 9);
  EXPECT_EQ(effect.GetKind(), 0);
  effect.Reset();
}

}  // namespace

// The cover reaches the window thread with each update (without a poster
// installed the hand-over runs at once): a fade-out's colour at its level, a
// fade-out that ended stays covered, a fade-in clears, and the cross-fade
// lays its still with the tint's colour scaled by its alpha.
TEST(FadeScreenManagerTest, TheLevelReachesTheShownCover) {
  FadeScreenManager& fade = *FadeScreenManager::GetInstance();
  fade.Reset();
  EXPECT_EQ(FadeScreenManager::GetShownCover().coverage, 0.0f);
  struct Case {
    int32_t kind;
    float color[3];
  };
  const Case cases[] = {{FadeScreenManager::kBlack, {0, 0, 0}},
                        {FadeScreenManager::kWhite, {1, 1, 1}},
                        {FadeScreenManager::kRed, {1, 0, 0}},
                        {4, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    fade.Start(FadeScreenManager::kOut, c.kind, 6.0f);  // ten frames
    for (int32_t i = 0; i < 5; ++i) fade.Update();
    FadeScreenCover shown = FadeScreenManager::GetShownCover();
    EXPECT_NEAR(shown.coverage, 0.5f, 1e-5f);
    EXPECT_EQ(shown.still, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(shown.color[i], c.color[i]);
    RunToEnd(fade);
    for (int32_t i = 0; i < 5; ++i) fade.Update();  // ended: held covered
    EXPECT_EQ(FadeScreenManager::GetShownCover().coverage, 1.0f);
    fade.FadeIn(60.0f);
    fade.Update();
    EXPECT_EQ(FadeScreenManager::GetShownCover(), FadeScreenCover{});
  }

  // A fade-out over a covered screen goes on covered (the title's fade-out,
  // then the continued story's): no frame of the picture between them.
  fade.Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 2.0f);
  RunToEnd(fade);
  fade.Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 1.0f);
  fade.Update();
  EXPECT_EQ(FadeScreenManager::GetShownCover().coverage, 1.0f);
  EXPECT_EQ(fade.IsFading(), 0);
  fade.FadeIn(60.0f);
  fade.Update();

  fade.StartCrossFade();
  fade.StartColorCrossFade(0.5f, 0.25f, 1.0f, 0.5f, 0, 15.0f, 1);  // four frames, the still fading away
  fade.Update();
  FadeScreenCover shown = FadeScreenManager::GetShownCover();
  EXPECT_EQ(shown.still, 1);
  EXPECT_NEAR(shown.coverage, 0.75f, 1e-5f);
  EXPECT_EQ(shown.color[0], 0.25f);
  EXPECT_EQ(shown.color[1], 0.125f);
  EXPECT_EQ(shown.color[2], 0.5f);
  RunToEnd(fade);
  EXPECT_EQ(FadeScreenManager::GetShownCover(), FadeScreenCover{});
  fade.Reset();
}
