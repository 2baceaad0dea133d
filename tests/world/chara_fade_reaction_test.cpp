// A character model's fades (60 units at a speed per frame, after a delay)
// and reactions (short moves on top of its placement, hidden while their
// delay runs), and the manager's operations over every shown model that the
// stage's appearance starts and waits on.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "kernel/degree_math.h"
#include "kernel/random.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

// Frames until the fade is done (at most `limit`).
int FadeFrames(CharaModel& model, int limit = 1000) {
  int n = 0;
  while (!model.IsFadeDone() && n < limit) {
    model.Frame();
    ++n;
  }
  return n;
}

TEST(CharaFadeTest, FadesRunTheirSixtyUnitsAfterTheDelay) {
  struct Case {
    const char* name;
    int32_t kind;
    float speed, delay;
    int frames;          // until the fade is done
    int still_frames;    // frames the alpha stays at its start value
    float start_alpha, end_alpha;
  };
  const Case kCases[] = {
      {"in at speed 6", CharaModel::kFadeIn, 6.0f, 0.0f, 10, 0, 0.0f, 1.0f},
      {"in at speed 6 after 30 units", CharaModel::kFadeIn, 6.0f, 30.0f, 15, 5, 0.0f, 1.0f},
      {"out at speed 2", CharaModel::kFadeOut, 2.0f, 0.0f, 30, 0, 1.0f, 0.0f},
      {"the second fade-out kind", CharaModel::kFadeOut + 1, 4.0f, 8.0f, 17, 2, 1.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CharaModel model(1, 0);
    model.StartFade(c.kind, c.speed, c.delay);
    EXPECT_FALSE(model.IsFadeDone());
    EXPECT_FLOAT_EQ(model.GetAlpha(), c.start_alpha);
    for (int i = 0; i < c.still_frames; ++i) {
      model.Frame();
      EXPECT_FLOAT_EQ(model.GetAlpha(), c.start_alpha) << "frame " << i + 1 << " of the delay";
    }
    EXPECT_EQ(c.still_frames + FadeFrames(model), c.frames);
    EXPECT_FLOAT_EQ(model.GetAlpha(), c.end_alpha);
  }
}

TEST(CharaFadeTest, ASpeedOfZeroEndsAtOnceAndARunningFadeIgnoresANewOne) {
  CharaModel model(1, 0);
  model.StartFade(CharaModel::kFadeOut, 0.0f, 0.0f);
  EXPECT_TRUE(model.IsFadeDone());
  EXPECT_FLOAT_EQ(model.GetAlpha(), 0.0f);
  model.StartFade(CharaModel::kFadeIn, 0.0f, 0.0f);
  EXPECT_TRUE(model.IsFadeDone());
  EXPECT_FLOAT_EQ(model.GetAlpha(), 1.0f);

  model.StartFade(CharaModel::kFadeOut, 6.0f, 0.0f);
  model.Frame();
  model.StartFade(CharaModel::kFadeIn, 0.0f, 0.0f);
  EXPECT_EQ(model.GetFade(), CharaModel::kFadeOut) << "ignored while one runs";
  EXPECT_FLOAT_EQ(model.GetAlpha(), 0.9f);
  // An unknown kind starts nothing.
  CharaModel other(1, 0);
  other.StartFade(7, 6.0f, 0.0f);
  EXPECT_TRUE(other.IsFadeDone());
}

// Frames a reaction keeps the model hidden, and frames until it is done.
struct ReactionRun {
  int hidden = 0;
  int frames = 0;
};
ReactionRun RunReaction(CharaModel& model, int limit = 2000) {
  ReactionRun run;
  while (!model.IsReactionDone() && run.frames < limit) {
    model.Frame();
    ++run.frames;
    if (!model.GetReaction().IsVisible()) {
      ++run.hidden;
      if (model.GetReaction().GetKind() == CharaReaction::kBounce) {
        EXPECT_FLOAT_EQ(model.GetReaction().GetScale()[1], 0.0f) << "flat while hidden";
      }
    }
  }
  return run;
}

TEST(CharaReactionTest, TheBounceWaitsHiddenThenRunsToItsEnd) {
  // At speed 1 the bounce's phase runs 0-540 at the rates 8, 9, 10, 11 by
  // band: 12 + 10 + 18 + 16 frames.
  struct Case {
    float speed, delay;
    int hidden, frames;
  };
  for (const Case& c : {Case{1.0f, 20.0f, 20, 76}, Case{1.0f, 0.0f, 0, 56}, Case{2.0f, 20.0f, 10, 38}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", delay " << c.delay);
    CharaModel model(1, 0);
    model.StartReaction(CharaReaction::kBounce, c.speed, c.delay);
    EXPECT_FALSE(model.IsReactionDone());
    const ReactionRun run = RunReaction(model);
    EXPECT_EQ(run.hidden, c.hidden);
    EXPECT_EQ(run.frames, c.frames);
    EXPECT_TRUE(model.IsReactionDone());
    EXPECT_FLOAT_EQ(model.GetReaction().GetPhase(), 540.0f);
    EXPECT_TRUE(model.GetReaction().IsVisible());
    EXPECT_FLOAT_EQ(model.GetReaction().GetScale()[1], 1.0f) << "the last frame leaves the placement";
  }
}

TEST(CharaReactionTest, EachKindMovesWhatItMovesOnItsFirstFrame) {
  // One frame from phase 0 at speed 1: the phase moves by the kind's first
  // rate, and the move is taken at the new phase.
  struct Case {
    int32_t kind;
    float phase;
    int which;  // 0 position y, 1 rotation x, 2 rotation y, 3 rotation z, 4 scale x, 5 scale y
    float value;
  };
  const Case kCases[] = {
      {CharaReaction::kBounce, 8.0f, 5, SinDeg(8.0f) * 1.2f},
      {CharaReaction::kSway, 10.0f, 3, SinDeg(10.0f) * (2.0f - 10.0f / 360.0f) * 6.0f},
      {CharaReaction::kNod, 9.0f, 1, -SinDeg(9.0f) * 90.0f},
      {CharaReaction::kHop, 8.0f, 0, SinDeg(8.0f) * 5.0f * 0.1f},
      {CharaReaction::kSquash, 20.0f, 4, 1.0f + SinDeg(20.0f) * (4.0f - 20.0f / 360.0f) * 0.05f},
      {CharaReaction::kSpin, 14.0f, 2, 14.0f},
      {CharaReaction::kSlowBreath, 1.0f, 5, 1.0f + SinDeg(1.0f) * 0.02f},
      {CharaReaction::kQuickBreath, 2.0f, 5, 1.0f + SinDeg(2.0f) * 0.02f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    CharaModel model(1, 0);
    model.StartReaction(c.kind, 1.0f, 0.0f);
    model.Frame();
    const CharaReaction& r = model.GetReaction();
    EXPECT_FLOAT_EQ(r.GetPhase(), c.phase);
    const float values[6] = {r.GetPositionOffset()[1], r.GetRotationOffset()[0], r.GetRotationOffset()[1],
                             r.GetRotationOffset()[2], r.GetScale()[0], r.GetScale()[1]};
    EXPECT_NEAR(values[c.which], c.value, 1e-5f);
    EXPECT_TRUE(r.IsVisible());
  }
}

TEST(CharaReactionTest, TheEndlessKindsRunUntilStoppedAndOthersEndAtOnce) {
  for (const int32_t kind : {CharaReaction::kJitter, CharaReaction::kSlowBreath, CharaReaction::kQuickBreath}) {
    SCOPED_TRACE(kind);
    CharaModel model(1, 0);
    // The breaths wrap a delay away at once and never hide the model.
    model.StartReaction(kind, 1.0f, 30.0f);
    for (int i = 0; i < 3000; ++i) model.Frame();
    EXPECT_FALSE(model.IsReactionDone());
    EXPECT_TRUE(model.GetReaction().IsVisible());
    if (kind == CharaReaction::kJitter) {
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(model.GetReaction().GetPositionOffset()[axis], 0.0f);
        EXPECT_LE(model.GetReaction().GetPositionOffset()[axis], 0.01f);
      }
    }
    model.StopReaction();
    EXPECT_TRUE(model.IsReactionDone());
    EXPECT_FLOAT_EQ(model.GetReaction().GetScale()[1], 1.0f);
    EXPECT_FLOAT_EQ(model.GetReaction().GetPositionOffset()[0], 0.0f);
  }
  // A speed of 0 and a kind that has no move are done at once: nothing
  // that waits on them waits for ever.
  for (const auto& [kind, speed] : {std::pair{0, 0.0f}, std::pair{9, 1.0f}, std::pair{-1, 1.0f}}) {
    CharaModel model(1, 0);
    model.StartReaction(kind, speed, 10.0f);
    EXPECT_TRUE(model.IsReactionDone()) << kind << " at " << speed;
    EXPECT_TRUE(model.GetReaction().IsVisible());
  }
}

TEST(CharaReactionTest, AReactionEndsARunningFadeAndShowsTheModel) {
  CharaModel model(1, 0);
  model.StartFade(CharaModel::kFadeIn, 1.0f, 0.0f);
  model.Frame();
  ASSERT_FALSE(model.IsFadeDone());
  model.StartReaction(CharaReaction::kHop, 1.0f, 0.0f);
  EXPECT_TRUE(model.IsFadeDone());
  EXPECT_FLOAT_EQ(model.GetAlpha(), 1.0f);
  // Its speed may change while it runs (the appearance doubles it).
  model.SetReactionSpeed(2.0f);
  model.Frame();
  EXPECT_FLOAT_EQ(model.GetReaction().GetPhase(), 16.0f);
  // A model on its way out takes none.
  CharaModel leaving(1, 0);
  leaving.BeginRelease();
  leaving.StartReaction(CharaReaction::kHop, 1.0f, 0.0f);
  EXPECT_FALSE(leaving.GetReaction().IsRunning());
}

class CharaManagerReactionTest : public testing::Test {
 protected:
  void SetUp() override {
    CharaModelManager::SetBackgroundHeld(false);
    models_ = CharaModelManager::Create();
    ASSERT_NE(models_, nullptr);
    // Three shown models and one hidden one.
    for (int32_t chara : {3, 4, 5, 6}) {
      const int32_t slot = models_->LoadModel(chara, 0, -1);
      ASSERT_GE(slot, 0);
      models_->GetCharaModel(slot)->shown = chara != 6 ? 1 : 0;
    }
    SeedRandom(12345);
  }
  void TearDown() override { CharaModelManager::Destroy(); }
  CharaModel* Model(int32_t chara) { return models_->FindCharaModel(chara); }

  CharaModelManager* models_ = nullptr;
};

TEST_F(CharaManagerReactionTest, ReactionsStartOnTheShownModelsAfterTheDelayAndItsRandomPart) {
  models_->StartAllReactions(CharaReaction::kBounce, 1.0f, 30.0f, 60.0f);
  EXPECT_FALSE(Model(6)->GetReaction().IsRunning()) << "the hidden model takes none";
  // Each shown model waits 30 frames and a draw of up to 60 more of its own.
  std::map<int32_t, float> delay;
  std::set<float> delays;
  for (int32_t chara : {3, 4, 5}) {
    delay[chara] = -Model(chara)->GetReaction().GetPhase();
    EXPECT_GE(delay[chara], 30.0f);
    EXPECT_LT(delay[chara], 90.0f);
    delays.insert(delay[chara]);
  }
  EXPECT_EQ(delays.size(), 3u) << "a draw per model";
  int frames = 0;
  std::map<int32_t, int> first_shown;
  while (!models_->AreReactionsDone() && frames < 500) {
    models_->Update();
    ++frames;
    for (int32_t chara : {3, 4, 5}) {
      if (first_shown.count(chara) == 0 && Model(chara)->GetReaction().IsVisible()) first_shown[chara] = frames;
    }
  }
  for (int32_t chara : {3, 4, 5}) {
    SCOPED_TRACE(chara);
    // Shown on the frame after the delay's frames have run.
    EXPECT_EQ(first_shown[chara], int(std::ceil(delay[chara])) + 1);
    EXPECT_TRUE(Model(chara)->IsReactionDone());
  }
  // The last bounce ends 56 frames after its delay.
  EXPECT_EQ(frames, int(std::ceil(*delays.rbegin())) + 56);
}

TEST_F(CharaManagerReactionTest, SpeedsAndFadesReachEveryModelTheirRuleSays) {
  // Without a random part every shown model waits the same frames.
  models_->StartAllReactions(CharaReaction::kHop, 1.0f, 10.0f, 0.0f);
  for (int32_t chara : {3, 4, 5}) EXPECT_FLOAT_EQ(Model(chara)->GetReaction().GetPhase(), -10.0f);
  // A delay below zero counts as none.
  models_->StartAllReactions(CharaReaction::kHop, 1.0f, -10.0f, 0.0f);
  EXPECT_FLOAT_EQ(Model(3)->GetReaction().GetPhase(), 0.0f);
  models_->SetAllReactionSpeeds(2.0f);
  for (int32_t chara : {3, 4, 5, 6}) EXPECT_FLOAT_EQ(Model(chara)->GetReaction().GetSpeed(), 2.0f);

  // Fades: every shown model faded in at once; the hidden one untouched.
  for (int32_t chara : {3, 4, 5, 6}) Model(chara)->StopReaction();
  Model(4)->StartFade(CharaModel::kFadeOut, 0.0f, 0.0f);
  Model(6)->StartFade(CharaModel::kFadeOut, 0.0f, 0.0f);
  models_->StartAllFades(CharaModel::kFadeIn, 0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(models_->AreFadesDone());
  EXPECT_FLOAT_EQ(Model(4)->GetAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(Model(6)->GetAlpha(), 0.0f);
  // A timed fade is waited for.
  models_->StartAllFades(CharaModel::kFadeOut, 6.0f, 0.0f, 0.0f);
  EXPECT_FALSE(models_->AreFadesDone());
  for (int i = 0; i < 10; ++i) models_->Update();
  EXPECT_TRUE(models_->AreFadesDone());
  EXPECT_FLOAT_EQ(Model(3)->GetAlpha(), 0.0f);

  // A model being released is not waited for.
  models_->StartAllReactions(CharaReaction::kSlowBreath, 1.0f, 0.0f, 0.0f);
  EXPECT_FALSE(models_->AreReactionsDone());
  CharaModelManager::SetBackgroundHeld(true);
  for (int32_t chara : {3, 4, 5}) models_->ReleaseModel(models_->FindCharaModelIndex(chara));
  EXPECT_TRUE(models_->AreReactionsDone());
  CharaModelManager::SetBackgroundHeld(false);
}

}  // namespace
