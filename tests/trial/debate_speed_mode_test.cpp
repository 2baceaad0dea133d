// The debates' shared flow of time: one table of frames (entering
// concentration at 2000 and 2001, falling back with 49 left, fast over
// concentration, the refill and the timer by the factor, the skills), the
// looks as a speed change turns them on and off, the gauges from the save
// and the two actions read through the input manager from a pad.
#include "trial/debate_speed_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/save_gauges.h"
#include "save/save_skills.h"
#include "save/save_table_fixture.h"
#include "tables/trial_tables.h"
#include "trial/trial_hud_link.h"

namespace {

using Log = std::vector<std::string>;

class RecordingHost final : public DebateSpeedHost {
 public:
  explicit RecordingHost(Log& log) : log_(log) {}
  void SetMoversSpeed(float factor) override { moversSpeed = factor; }
  void WriteSpeedMode(int32_t mode) override { modeByte = mode; }
  void SetFastPostprocess(int32_t on) override { log_.push_back("fast postprocess " + std::to_string(on)); }
  void SetWeakSpotMarkers(int32_t enabled) override { markers = enabled; }
  void EnterConcentrationView() override { log_.push_back("enter view"); }
  void LeaveConcentrationView() override { log_.push_back("leave view"); }
  void PlayVibration(const char* name) override { log_.push_back(std::string("vibration ") + name); }

  float moversSpeed = -1.0f;
  int32_t modeByte = -1;
  int32_t markers = -1;

 private:
  Log& log_;
};

class RecordingHud final : public TrialHudLink {
 public:
  explicit RecordingHud(Log& log) : log_(log) {}
  int32_t DebateControl(int32_t mode) override {
    log_.push_back("control " + std::to_string(mode));
    return 1;
  }
  void PlayDebateEvent(int32_t code) override { log_.push_back("event " + std::to_string(code)); }
  void SetTimerValue(int32_t frames) override { timer = frames; }

  int32_t timer = -1;

 private:
  Log& log_;
};

class DebateSpeedModeTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Load(SkillTable::Get(resident_), 2,
         {{"RIGHT_BRAIN", 1}, {"DELUSION", 2}, {"BED_MAKING", 3}, {"ONES_MINDS_EYE", 4}});
  }

  Log log;
  RecordingHost host{log};
  RecordingHud hud{log};
};

TEST_F(DebateSpeedModeTest, OneFrameByTheHeldActionsAndTheRules) {
  constexpr DebateSpeedInput kNone{0, 0}, kFast{1, 0}, kFocus{0, 1}, kBoth{1, 1};
  constexpr DebateSpeedAllow kAll{1, 1, 1};
  struct Case {
    const char* name;
    const char* skill;  // equipped for the frame, or null
    int32_t modeBefore;
    int32_t concentration;
    DebateSpeedInput input;
    DebateSpeedAllow allow;
    float timeBefore;
    // After the frame.
    int32_t mode;
    float factor;
    int32_t concentrationAfter;
    float timeLeft;
    int32_t ranOut;
    int32_t voice;  // from 10 of 11
  };
  const Case cases[] = {
      {"2000 cannot enter", nullptr, 0, 2000, kFocus, kAll, 100, 0, 1.0f, 2020, 99, 0, 10},
      {"2001 enters, leaving 1", nullptr, 0, 2001, kFocus, kAll, 100, 2, 0.1f, 1, 99.9f, 0, 10},
      {"held concentration pays 50", nullptr, 2, 1000, kFocus, kAll, 100, 2, 0.1f, 950, 99.9f, 0, 10},
      {"RIGHT_BRAIN pays 35", "RIGHT_BRAIN", 2, 1000, kFocus, kAll, 100, 2, 0.1f, 965, 99.9f, 0, 10},
      {"49 left falls back, refilled", nullptr, 2, 49, kFocus, kAll, 100, 0, 1.0f, 69, 99, 0, 10},
      {"exactly the cost stays", nullptr, 2, 50, kFocus, kAll, 100, 2, 0.1f, 0, 99.9f, 0, 10},
      {"fast over concentration", nullptr, 0, 3000, kBoth, kAll, 100, 1, 2.0f, 3040, 98, 0, 10},
      {"fast held in concentration", nullptr, 2, 3000, kFast, kAll, 100, 1, 2.0f, 3040, 98, 0, 10},
      {"fast refused", nullptr, 0, 3000, kFast, {0, 1, 1}, 100, 0, 1.0f, 3020, 99, 0, 10},
      {"concentration refused", nullptr, 0, 3000, kFocus, {1, 0, 1}, 100, 0, 1.0f, 3020, 99, 0, 10},
      {"released: normal", nullptr, 2, 3000, kNone, kAll, 100, 0, 1.0f, 3020, 99, 0, 10},
      {"BED_MAKING refills 25 x factor", "BED_MAKING", 0, 3000, kFast, kAll, 100, 1, 2.0f, 3050, 98, 0, 10},
      {"refill stops at the maximum", nullptr, 0, 4990, kNone, kAll, 100, 0, 1.0f, 5000, 99, 0, 10},
      {"DELUSION gains voice, capped", "DELUSION", 2, 1000, kFocus, kAll, 100, 2, 0.1f, 950, 99.9f, 0, 11},
      {"DELUSION gains only in concentration", "DELUSION", 0, 1000, kFocus, kAll, 100, 0, 1.0f, 1020, 99, 0, 10},
      {"time not counted", nullptr, 0, 3000, kFast, {1, 1, 0}, 100, 1, 2.0f, 3040, 100, 0, 10},
      {"time runs out, not below 0", nullptr, 0, 3000, kFast, kAll, 1.5f, 1, 2.0f, 3040, 0, 1, 10},
      {"time uncounted at 0", nullptr, 0, 3000, kNone, {1, 1, 0}, 0, 0, 1.0f, 3020, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebateSpeedMode speed(host, hud);
    speed.SetMode(c.modeBefore);
    if (c.skill != nullptr) SaveSkills::SetSkillEquipped(c.skill, 1);
    speed.concentration = c.concentration;
    speed.concentrationMax = 5000;
    speed.voice = 10;
    speed.voiceMax = 11;
    speed.timeLeft = c.timeBefore;
    hud.timer = -1;

    EXPECT_EQ(speed.Step(c.input, c.allow), c.ranOut);
    EXPECT_EQ(speed.mode, c.mode);
    EXPECT_FLOAT_EQ(speed.factor, c.factor);
    EXPECT_EQ(speed.concentration, c.concentrationAfter);
    EXPECT_EQ(SaveGauges::GetConcentration(), c.concentrationAfter);
    EXPECT_FLOAT_EQ(speed.timeLeft, c.timeLeft);
    EXPECT_EQ(hud.timer, c.allow.countTime != 0 ? static_cast<int32_t>(c.timeLeft) : -1);
    EXPECT_EQ(speed.voice, c.voice);
    EXPECT_FLOAT_EQ(host.moversSpeed, c.factor);
    EXPECT_EQ(host.modeByte, c.mode);
    if (c.skill != nullptr) SaveSkills::SetSkillEquipped(c.skill, 0);
  }
}

TEST_F(DebateSpeedModeTest, LooksFollowTheModeOncePerChange) {
  struct Change {
    int32_t mode;
    Log calls;
    int32_t markers;
  };
  const Change changes[] = {
      {2, {"vibration Seishin", "enter view", "control 6"}, 1},
      {2, {}, 1},
      {1, {"leave view", "control 7", "event 27", "fast postprocess 1"}, 0},
      {0, {"event 28", "fast postprocess 0"}, 0},
      {0, {}, 0},
  };
  DebateSpeedMode speed(host, hud);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.mode);
    log.clear();
    speed.SetMode(change.mode);
    EXPECT_EQ(log, change.calls);
    EXPECT_EQ(host.markers, change.markers);
  }

  // "ONES_MINDS_EYE" keeps the markers on at any speed.
  SaveSkills::SetSkillEquipped("ONES_MINDS_EYE", 1);
  speed.SetMode(0);
  EXPECT_EQ(host.markers, 1);
}

TEST_F(DebateSpeedModeTest, TheScrumsRulesLeaveOutVibrationMarkersAndTimer) {
  DebateSpeedMode speed(host, hud, {0, 0, 0});
  speed.concentration = 3000;
  speed.concentrationMax = 5000;
  speed.timeLeft = 10;
  EXPECT_EQ(speed.Step({0, 1}, {}), 0);
  EXPECT_EQ(log, (Log{"enter view", "control 6"}));
  EXPECT_EQ(host.markers, -1);
  EXPECT_EQ(hud.timer, -1);
  EXPECT_FLOAT_EQ(speed.timeLeft, 9.9f);
}

TEST_F(DebateSpeedModeTest, GaugesComeFromTheSaveAndTheFillIsWrittenBack) {
  SaveGauges::SetVoice(7);
  SaveGauges::SetConcentration(1234);
  DebateSpeedMode speed(host, hud);
  speed.ReadGauges();
  EXPECT_EQ(speed.voice, 7);
  EXPECT_EQ(speed.voiceMax, static_cast<int32_t>(SaveGauges::GetMaxPowerfulVoice()));
  EXPECT_EQ(speed.concentration, 1234);
  const int32_t max = static_cast<int32_t>(SaveGauges::GetMaxConcentration());
  ASSERT_GT(max, 1234);
  EXPECT_EQ(speed.concentrationMax, max);
  speed.FillConcentration();
  EXPECT_EQ(speed.concentration, max);
  EXPECT_EQ(SaveGauges::GetConcentration(), max);
}

TEST(DebateSpeedInput, ReadsFastAndConcentrationFromThePad) {
  PadInputManager* input = PadInputManager::Create();
  KtPad pad(0);
  input->SetPad(&pad);
  struct Case {
    uint32_t held;
    int32_t fast, concentration;
  };
  const Case cases[] = {
      {0, 0, 0},
      {input->GetCancelMask(), 1, 0},
      {0x200, 0, 1},
      {input->GetCancelMask() | 0x200, 1, 1},
  };
  for (const Case& c : cases) {
    pad.SetButtons(c.held, 0);
    const DebateSpeedInput in = ReadDebateSpeedInput(input);
    EXPECT_EQ(in.fastHeld, c.fast) << c.held;
    EXPECT_EQ(in.concentrationHeld, c.concentration) << c.held;
  }
  input->SetPad(nullptr);
  PadInputManager::Destroy();
  const DebateSpeedInput none = ReadDebateSpeedInput(nullptr);
  EXPECT_EQ(none.fastHeld + none.concentrationHeld, 0);
}

}  // namespace
