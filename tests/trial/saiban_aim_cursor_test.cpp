// The aim cursor: its speed and sway by the skills, the screen's edges and
// the owner's limits, the sway's quarters, and the HUD reticle it places
// and hides.
#include "trial/saiban_aim_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/degree_math.h"
#include "save/save_skills.h"
#include "save/save_table_fixture.h"
#include "tables/trial_tables.h"
#include "trial/trial_hud_link.h"
#include "trial_test_pad.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace saiban_aim_cursor_test {

namespace {

struct ReticleCall {
  int32_t type;
  float x, y;
};

class RecordingHud final : public TrialHudLink {
 public:
  void PlayDebateEffect(int32_t type, const float position[2], int32_t /*index*/) override {
    calls.push_back({type, position[0], position[1]});
  }
  std::vector<ReticleCall> calls;
};

class SaibanAimCursorTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Load(SkillTable::Get(resident_), 2,
         {{"SHIFT_DOWN", 1}, {"SHIFT_UP", 2}, {"CALM_DOWN_LV1", 3}, {"CALM_DOWN_LV2", 4}});
  }
  void Equip(std::initializer_list<const char*> skills) {
    for (const char* s : {"SHIFT_DOWN", "SHIFT_UP", "CALM_DOWN_LV1", "CALM_DOWN_LV2"}) SaveSkills::SetSkillEquipped(s, 0);
    for (const char* s : skills) SaveSkills::SetSkillEquipped(s, 1);
  }
  void Frames(int32_t n, float stick_x = 0.0f, float stick_y = 0.0f) {
    for (int32_t i = 0; i < n; ++i) {
      pad_.Set(0, stick_x, stick_y);
      cursor_.Update(pad_.input());
    }
  }

  q7test::TrialTestPad pad_;
  RecordingHud hud_;
  SaibanAimCursor cursor_{hud_, 1};
};

TEST_F(SaibanAimCursorTest, SpeedAndSwayFollowTheSkills) {
  struct Case {
    std::initializer_list<const char*> skills;
    float speed, amplitude;
  };
  const Case cases[] = {
      {{}, 10.0f, 24.0f},
      {{"SHIFT_DOWN"}, 8.0f, 24.0f},
      {{"SHIFT_UP"}, 12.0f, 24.0f},
      {{"SHIFT_DOWN", "SHIFT_UP"}, 8.0f, 24.0f},
      {{"CALM_DOWN_LV1"}, 10.0f, 12.0f},
      {{"CALM_DOWN_LV2"}, 10.0f, 0.0f},
      {{"CALM_DOWN_LV1", "CALM_DOWN_LV2"}, 10.0f, 0.0f},
  };
  cursor_.SetActive(1);
  cursor_.swayOn = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " amplitude " << c.amplitude);
    Equip(c.skills);
    cursor_.ResetPosition();
    Frames(1, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(cursor_.aimX, 960.0f + c.speed);
    EXPECT_FLOAT_EQ(cursor_.aimY, 540.0f);
    EXPECT_FLOAT_EQ(cursor_.swayAmplitude, c.amplitude);
    if (c.amplitude == 0.0f) {
      EXPECT_FLOAT_EQ(cursor_.shownX, cursor_.aimX);
      EXPECT_FLOAT_EQ(cursor_.shownY, cursor_.aimY);
    } else {
      // Quarter 0 at 2 degrees: the point just left of the aim, a quarter
      // of the amplitude above it.
      EXPECT_NEAR(cursor_.shownX, cursor_.aimX - c.amplitude + SinDeg(88.0f) * c.amplitude, 1e-3);
      EXPECT_NEAR(cursor_.shownY, cursor_.aimY - CosDeg(88.0f) * (c.amplitude * 0.25f * (1.0f + 2.0f / 90.0f)), 1e-3);
    }
  }
}

TEST_F(SaibanAimCursorTest, TheScreenEdgesOrTheOwnersLimitsHoldTheAim) {
  struct Case {
    float stick_x, stick_y;
    bool limits;
    float x, y;
  };
  const Case cases[] = {
      {-1.0f, 0.0f, false, 0.0f, 540.0f},  {1.0f, 0.0f, false, 1920.0f, 540.0f},
      {0.0f, -1.0f, false, 960.0f, -4.0f}, {0.0f, 1.0f, false, 960.0f, 1084.0f},
      {-1.0f, -1.0f, true, 200.0f, 100.0f}, {1.0f, 1.0f, true, 1700.0f, 900.0f},
  };
  cursor_.SetActive(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stick_x << ", " << c.stick_y << (c.limits ? " with limits" : ""));
    cursor_.ResetPosition();
    cursor_.limitsOn = c.limits ? 1 : 0;
    cursor_.minX = 200.0f;
    cursor_.minY = 100.0f;
    cursor_.maxX = 1700.0f;
    cursor_.maxY = 900.0f;
    Frames(120, c.stick_x, c.stick_y);
    EXPECT_FLOAT_EQ(cursor_.aimX, c.x);
    EXPECT_FLOAT_EQ(cursor_.aimY, c.y);
    EXPECT_FLOAT_EQ(cursor_.shownX, c.x) << "sway is off";
  }
}

TEST_F(SaibanAimCursorTest, TheSwayTurnsAQuarterEvery180Frames) {
  cursor_.SetActive(1);
  cursor_.swayOn = 1;
  Frames(179);
  EXPECT_EQ(cursor_.swayQuarter, 0);
  EXPECT_FLOAT_EQ(cursor_.swayAngle, 358.0f);
  Frames(1);
  EXPECT_EQ(cursor_.swayQuarter, 1);
  EXPECT_FLOAT_EQ(cursor_.swayAngle, 0.0f);
  Frames(180 * 3);
  EXPECT_EQ(cursor_.swayQuarter, 0) << "from 3 back to 0";
  cursor_.ResetSway();
  EXPECT_EQ(cursor_.swayAngle, 0.0f);
}

TEST_F(SaibanAimCursorTest, TheReticleIsPlacedWhileActiveAndHiddenOnlyOnceShown) {
  cursor_.SetActive(1);
  cursor_.SetActive(0);
  EXPECT_TRUE(hud_.calls.empty()) << "never shown: nothing to hide";
  Frames(1);
  EXPECT_TRUE(hud_.calls.empty()) << "inactive: no step";

  cursor_.SetActive(1);
  Frames(1);
  cursor_.alternate = 1;
  Frames(1, 1.0f);
  cursor_.SetActive(0);
  cursor_.SetActive(0);
  ASSERT_EQ(hud_.calls.size(), 3u);
  EXPECT_EQ(hud_.calls[0].type, SaibanAimCursor::kReticle);
  EXPECT_EQ(hud_.calls[1].type, SaibanAimCursor::kAlternateReticle);
  EXPECT_EQ(hud_.calls[2].type, SaibanAimCursor::kHideReticle);
  EXPECT_FLOAT_EQ(hud_.calls[2].x, 970.0f);
  EXPECT_EQ(cursor_.shown, 0);

  // A cursor without the HUD flag places nothing.
  SaibanAimCursor quiet(hud_, 0);
  quiet.SetActive(1);
  quiet.Update(pad_.input());
  quiet.SetActive(0);
  EXPECT_EQ(hud_.calls.size(), 3u);
}

}  // namespace

}  // namespace saiban_aim_cursor_test
