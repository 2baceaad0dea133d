// The debate HUD's effects that the trial's hit reactions ask the trial HUD
// for: recorded in order, a hit mark holding its slot until the HUD's next
// frame, so a reaction on the real HUD ends one frame after its mark.
#include <gtest/gtest.h>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "trial/hit_reactions.h"
#include "trial/trial_sound_calls.h"
#include "trial_hud/trial_hud.h"

namespace {

class TrialHudDebateEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { PadInputManager::Create()->SetPad(&pad_); }
  void TearDown() override { PadInputManager::Destroy(); }
  KtPad pad_{0};
  TrialHud hud_;
};

TEST_F(TrialHudDebateEffectsTest, AHitMarkHoldsItsSlotUntilTheNextFrame) {
  TrialSoundCalls quiet;
  HitReactions reactions;
  const float point[2] = {300.0f, 200.0f};
  ASSERT_EQ(reactions.Add(3, point), 0);
  reactions.Update(hud_, quiet);
  EXPECT_EQ(hud_.GetWeapon(), 3);
  EXPECT_FLOAT_EQ(hud_.GetWeaponSpeed(), 2.0f);
  ASSERT_EQ(hud_.GetDebateEffectCount(), 1);
  const TrialHud::DebateEffect* mark = hud_.GetDebateEffect(0);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->type, 14);
  EXPECT_FLOAT_EQ(mark->position[0], 300.0f);
  EXPECT_EQ(mark->index, 0);
  EXPECT_EQ(hud_.IsDebateEffectDone(0), 0);
  EXPECT_EQ(hud_.IsDebateEffectDone(1), 1);
  EXPECT_EQ(hud_.IsDebateEffectDone(7), 1) << "no such slot: nothing pending";

  reactions.Update(hud_, quiet);
  EXPECT_EQ(reactions.Get(0)->done, 0);
  hud_.Update();
  reactions.Update(hud_, quiet);
  EXPECT_EQ(reactions.Get(0)->done, 1);

  // Other effects are only recorded; the log keeps the last 16.
  for (int32_t i = 0; i < 20; ++i) hud_.PlayDebateEffect(5, point, i);
  EXPECT_EQ(hud_.GetDebateEffectCount(), 21);
  EXPECT_EQ(hud_.GetDebateEffect(4), nullptr);
  ASSERT_NE(hud_.GetDebateEffect(5), nullptr);
  EXPECT_EQ(hud_.GetDebateEffect(5)->index, 4);
  EXPECT_EQ(hud_.GetDebateEffect(20)->index, 19);
  EXPECT_EQ(hud_.GetDebateEffect(21), nullptr);
  EXPECT_EQ(hud_.IsDebateEffectDone(1), 1) << "only a hit mark holds its slot";
}

}  // namespace
