// The nonstop debate's silencer (plain, machine gun, shotgun, grenade), its
// time bonus capped at the limit, the zero-distance shot, and the speed
// modes of the debate's play frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "nonstop_debate_fixture.h"
#include "save/save_currencies.h"

namespace q7test {
// Named so that the file can share a chunk with the folder's other test files.
namespace nonstop_debate_silencer_test {
namespace {

class NonstopSilencerTest : public NonstopDebateTest {
 protected:
  void SetUp() override {
    NonstopDebateTest::SetUp();
    data_.silencerAllowed = 1;
  }
  // Starts, plays the first frame, equips the skills.
  void Play(std::initializer_list<const char*> skills) {
    for (const char* s : skills) SaveSkills::SetSkillEquipped(s, 1);
    ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop));
    ASSERT_EQ(Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), -1), 1);
    Frame();
  }
  // A noise statement, hittable once it has flown a few frames.
  void Noise(int32_t number) {
    NonstopStatementData d = Statement(int16_t(number), -1);
    ASSERT_EQ(Feed(u"[NOISE]", kDebateTagMarked, d, 1, 100000, true), 1);
    for (int32_t i = 0; i < 5; ++i) Frame();
  }
  int32_t NoisesBroken() const {
    int32_t n = 0;
    for (int32_t slot = 0; slot < StatementBoard::kSlots; ++slot) {
      const DebateStatement* s = debate_.GetBoard()->Get(slot);
      n += s != nullptr && s->kind == 1 && s->state == DebateStatement::kExitShatter ? 1 : 0;
    }
    return n;
  }
};

TEST_F(NonstopSilencerTest, EachSilencerBreaksItsNoiseAndWaitsItsCooldown) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> skills;
    int32_t hold_frames;  // the decide button
    int32_t noises, broken;
    float cooldown;  // right after the shot
  };
  const Case cases[] = {
      {"plain", {}, 1, 2, 1, 10.0f},
      {"machine gun", {"MACHINE_GUN"}, 1, 2, 1, 5.0f},
      {"shotgun: everything within 300", {"SHOTGUN"}, 1, 2, 2, 10.0f},
      {"grenade: every statement", {"GRENADE"}, 60, 3, 3, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(c.skills);
    for (int32_t i = 0; i < c.noises; ++i) Noise(10 + i);
    const int32_t before = SaveCurrencies::GetGayaBreakCount();
    for (int32_t i = 0; i < c.hold_frames; ++i) Frame(TrialTestPad::kSilencer);
    if (c.hold_frames > 1) Frame();  // the charged grenade flies when the button is let go
    EXPECT_EQ(debate_.silencerCooldown, c.cooldown - 1.0f) << "falls from the frame of the shot on";
    for (const std::string& l : log_.lines) SCOPED_TRACE(l);
    float most = 0.0f;
    for (int32_t i = 0; i < 5; ++i) {
      Frame();
      most = std::max(most, debate_.speed.timeLeft);
    }
    EXPECT_EQ(SaveCurrencies::GetGayaBreakCount() - before, c.broken);
    EXPECT_EQ(log_.Count("bonus 5"), c.broken);
    EXPECT_EQ(log_.Count("vibrate Gaya"), c.broken);
    EXPECT_EQ(most, debate_.timeLimit) << "the bonus stops at the limit";
    debate_.Release();
    log_.lines.clear();
    for (const char* s : c.skills) SaveSkills::SetSkillEquipped(s, 0);
  }
}

TEST_F(NonstopSilencerTest, TheTimeBonusAddsSecondsUpToTheLimit) {
  data_.timeLimit = 2000;
  Play({});
  for (int32_t i = 0; i < 600; ++i) Frame();
  Noise(10);
  const float left = debate_.speed.timeLeft;
  Frame(TrialTestPad::kSilencer);
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_FLOAT_EQ(debate_.speed.timeLeft, left - 6.0f + 300.0f) << "five seconds, six frames later";
}

TEST_F(NonstopSilencerTest, TheZeroDistanceShotBreaksTheOldestNoise) {
  Play({"ZERO_DISTANCE_SHOOTING"});
  Frame(TrialTestPad::kSkill);
  EXPECT_EQ(log_.Count("vibrate Gaya"), 0) << "no noise: nothing happens";
  Noise(10);
  Frame();
  Noise(11);
  Frame();
  Frame(TrialTestPad::kSkill);
  ASSERT_EQ(NoisesBroken(), 1);
  EXPECT_EQ(debate_.GetBoard()->Get(1)->state, DebateStatement::kExitShatter) << "the older one";
  EXPECT_EQ(log_.Count("bonus 5"), 1);
  EXPECT_EQ(log_.Count("vibrate Gaya"), 1);
  EXPECT_EQ(log_.Count("Q7_SE_307"), 1);
}

// The speed modes' cases in the debate's play frames: one row per frame.
TEST_F(NonstopSilencerTest, SpeedModesAndTheConcentrationGauge) {
  struct Case {
    const char* name;
    uint32_t buttons;
    int32_t mode_before, concentration_before;
    int32_t mode, concentration;
    float time_step;
  };
  const Case cases[] = {
      {"2000 is not enough", TrialTestPad::kConcentrate, 0, 2000, 0, 2020, 1.0f},
      {"2001 enters, leaving 1", TrialTestPad::kConcentrate, 0, 2001, 2, 1, 0.1f},
      {"in concentration: 50 a frame", TrialTestPad::kConcentrate, 2, 500, 2, 450, 0.1f},
      {"49 left: back to normal, refilled", TrialTestPad::kConcentrate, 2, 49, 0, 69, 1.0f},
      {"fast wins over concentration", TrialTestPad::kConcentrate | TrialTestPad::kFast, 0, 5000, 1, 5040, 2.0f},
      {"nothing held: normal", 0, 2, 5000, 0, 5020, 1.0f},
  };
  Play({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    debate_.SetSpeedMode(c.mode_before);
    debate_.speed.concentration = c.concentration_before;
    debate_.speed.concentrationMax = 10000;
    const float left = debate_.speed.timeLeft;
    pad_.Set(c.buttons);
    EXPECT_EQ(debate_.StepSpeedAndTime(), 0);
    EXPECT_EQ(debate_.speed.mode, c.mode);
    EXPECT_EQ(debate_.speed.concentration, c.concentration);
    EXPECT_NEAR(left - debate_.speed.timeLeft, c.time_step, 1e-3);
    EXPECT_EQ(data_.speedMode, c.mode) << "written into the debate data";
  }
  // Fast is refused while a lie is loaded.
  debate_.lieActive = 1;
  pad_.Set(TrialTestPad::kFast);
  debate_.StepSpeedAndTime();
  EXPECT_EQ(debate_.speed.mode, 0);
  EXPECT_EQ(log_.Count("control 6"), 2);
  EXPECT_EQ(log_.Count("event 27"), 1);
}

}  // namespace
}  // namespace nonstop_debate_silencer_test
}  // namespace q7test
