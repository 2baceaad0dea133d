// The statements' effect slots over a recording flash: loading by name
// ("non" none), the show delay, taking down and playing out at the runner's
// speed, the post effect of slots 10 and 11, and names the data left
// unterminated.
#include "trial/trial_effect_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_flash_slots.h"

namespace {

class PostEffectRecorder final : public TrialEffectWorld {
 public:
  void SetPostEffect(int32_t effect, const int32_t timing[6]) override {
    std::string line = std::to_string(effect);
    for (int32_t i = 0; i < 6; ++i) line += " " + std::to_string(timing[i]);
    lines.push_back(line);
  }
  std::vector<std::string> lines;
};

struct EffectRig {
  TrialEffectSlots slots;
  RecordingFlashSlots flash;
  PostEffectRecorder world;
  void Step(float speed = 1.0f) { slots.Step(speed, 0, flash, world); }
  int32_t StepsTo(int32_t slot, int32_t state, float speed = 1.0f) {
    for (int32_t i = 1; i <= 40; ++i) {
      Step(speed);
      if (slots.Get(slot).state == state) return i;
    }
    return -1;
  }
};

TEST(TrialEffectSlotsTest, ASlotLoadsItsNamedPlayers) {
  struct Case {
    const char* names[3];
    int32_t loads;
  };
  const Case cases[] = {{{"non", "non", "non"}, 0}, {{"t_fx_a", "non", "t_fx_b"}, 2}};
  for (const Case& c : cases) {
    EffectRig rig;
    ASSERT_TRUE(rig.slots.RequestLoad(4, c.names));
    EXPECT_EQ(rig.slots.AreSettled(), 0);
    EXPECT_EQ(rig.StepsTo(4, TrialEffectSlots::kIdle), 2);
    EXPECT_EQ(rig.flash.CountCalls("Load flash/trial/"), c.loads);
    EXPECT_EQ(rig.slots.AreSettled(), 1);
  }
}

TEST(TrialEffectSlotsTest, ANameWithoutTerminatorIsRefused) {
  EffectRig rig;
  char unterminated[32];
  for (char& ch : unterminated) ch = 'x';
  const char* names[3] = {"non", unterminated, "non"};
  EXPECT_FALSE(rig.slots.RequestLoad(1, names));
  const char* fine[3] = {"non", "non", "non"};
  EXPECT_FALSE(rig.slots.RequestLoad(32, fine)) << "slots are 0-31";
  EXPECT_EQ(rig.slots.Get(1).state, TrialEffectSlots::kFree);
}

TEST(TrialEffectSlotsTest, AShownEffectComesOnTheSixteenthStep) {
  EffectRig rig;
  const char* names[3] = {"t_fx", "non", "non"};
  rig.slots.RequestLoad(0, names);
  rig.StepsTo(0, TrialEffectSlots::kIdle);
  ASSERT_TRUE(rig.slots.Show(0, 45));
  EXPECT_EQ(rig.StepsTo(0, TrialEffectSlots::kShown), 16);
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 0 fl_in 1"));
}

TEST(TrialEffectSlotsTest, PlayingOutAtTheSlowSpeedWaitsForTheAnimation) {
  EffectRig rig;
  const char* names[3] = {"t_fx", "non", "non"};
  rig.slots.RequestLoad(3, names);
  rig.StepsTo(3, TrialEffectSlots::kIdle);
  rig.flash.playing.insert(0);
  rig.slots.SetState(3, TrialEffectSlots::kPlayOut);
  EXPECT_EQ(rig.StepsTo(3, TrialEffectSlots::kIdle, 0.1f), -1) << "the timer's whole part never moves";
  rig.flash.playing.clear();
  EXPECT_EQ(rig.StepsTo(3, TrialEffectSlots::kIdle, 0.1f), 1);
}

TEST(TrialEffectSlotsTest, SlotTenBringsTheHeatShimmerOnAndFadesItOverFourFrames) {
  EffectRig rig;
  const char* names[3] = {"t_fx", "non", "non"};
  rig.slots.RequestLoad(10, names);
  rig.StepsTo(10, TrialEffectSlots::kIdle);
  rig.slots.Show(10, 0);
  rig.StepsTo(10, TrialEffectSlots::kShown);
  rig.slots.SetState(10, TrialEffectSlots::kPlayOut);
  rig.Step();
  EXPECT_EQ(rig.world.lines, (std::vector<std::string>{"14 1 0 0 0 0 0", "14 0 0 4 0 0 4"}));
}

}  // namespace
