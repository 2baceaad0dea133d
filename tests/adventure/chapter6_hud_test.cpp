// Chapter 6's layer of the exploration HUD against recording links: the
// group's loading with its marker copies, the time limit's phases and icon,
// the gun gauge, the bond level, markers, the damage levels and the cut-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/adv_field_hud.h"
#include "explore_hud_recorder.h"
#include "support/log_capture.h"

namespace {

using Strings = std::vector<std::string>;

class Chapter6HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hud_.Update();
    hud_.Update();
    hud_.Chapter6Command(0);
    // Frames: the packages asked for, set up, then the copies of the marker.
    for (int32_t i = 0; i < 3; ++i) hud_.Update();
    values_.limit_minutes = 10;
    values_.minutes = 10;
    hud_.Chapter6Command(2);
    hud_.Chapter6Command(12);
  }
  int32_t F(int32_t hud_slot) const { return hud_.GetFlashSlot(hud_slot); }
  float IconX() const { return flash_.Positions().at(F(17)).first; }
  std::string PhasePicture() const { return flash_.ChildTextures().at({F(19), "p_now"}); }

  RecordingHudFlash flash_;
  FakeHudWorld world_;
  AdvChapter6Values& values_ = world_.GetChapter6Values();
  AdvFieldHud hud_{flash_, world_};
};

TEST_F(Chapter6HudTest, TheGroupLoadsWithFiveMarkerCopies) {
  EXPECT_EQ(hud_.IsAllLoaded(), 1);
  EXPECT_EQ(values_.group_loaded, 1);
  ASSERT_EQ(flash_.Instances().size(), 5u);
  for (const auto& [source, name] : flash_.Instances()) {
    EXPECT_EQ(source, F(25));
    EXPECT_EQ(name, "HAIZYO_COPY");
  }
  EXPECT_EQ(flash_.Positions().at(F(30)), std::make_pair(-500.0f, 500.0f));
  EXPECT_EQ(flash_.Ints("SetActive").at(F(18)), 1);
  const size_t loads = flash_.Paths().size();
  hud_.Chapter6Command(0);  // loaded already: nothing
  hud_.Update();
  EXPECT_EQ(flash_.Paths().size(), loads);
  hud_.Chapter6Command(3);
  EXPECT_EQ(hud_.GetSlotState(17), AdvFieldHud::kNone);
  EXPECT_EQ(values_.group_loaded, 0);
  EXPECT_EQ(hud_.IsCutInEnded(), 1);
}

TEST_F(Chapter6HudTest, TheIconTravelsFromNightToDay) {
  hud_.Chapter6Command(6);
  EXPECT_EQ(flash_.LastLabel(F(18)), "fl_in");
  EXPECT_EQ(values_.time_display, 1);
  world_.free_move = 0;
  hud_.Update();
  EXPECT_EQ(IconX(), 498.0f);
  EXPECT_EQ(hud_.GetPhase(), 0);
  EXPECT_EQ(flash_.Ints("GotoFrame").at(F(17)), 20);
  EXPECT_EQ(flash_.Floats("SetPlaySpeed").at(F(17)), 0.0f);

  struct Case {
    int32_t time_left, phase;
    const char* now;
    const char* arrow;
  } cases[] = {
      {29454, 2, "now_night_US.png", "yazirusi_night.png"},
      {26181, 3, "now_yoake_US.png", "yazirusi_yoake.png"},
      {16364, 5, "now_yoake_US.png", "yazirusi_yoake.png"},
      {16363, 6, "now_yoa_day_US.png", "yazirusi_yoa_day.png"},
      {9818, 8, "now_day_US.png", "yazirusi_day.png"},
  };
  for (const Case& c : cases) {
    values_.time_left = c.time_left;
    hud_.Update();
    EXPECT_EQ(hud_.GetPhase(), c.phase) << c.time_left;
    EXPECT_EQ(PhasePicture(), c.now) << c.time_left;
    EXPECT_EQ(flash_.ChildTextures().at({F(19), "p_yazirusi"}), c.arrow);
  }

  // The last frame counts down to 0: the icon at 1398, day; then it stays.
  world_.free_move = 1;
  values_.time_left = 1;
  hud_.Update();
  EXPECT_EQ(values_.time_left, 0);
  EXPECT_EQ(IconX(), 1398.0f);
  EXPECT_EQ(hud_.GetPhase(), 11);
  EXPECT_EQ(flash_.Ints("GotoFrame").at(F(17)), 135);
  flash_.Forget();
  hud_.Update();
  EXPECT_EQ(flash_.Positions().count(F(17)), 0u);
}

TEST_F(Chapter6HudTest, TimeRunsOnlyInFreeMovementAndFollowsTheStorysMinutes) {
  hud_.Chapter6Command(6);
  world_.free_move = 0;
  hud_.Update();
  EXPECT_EQ(values_.time_left, 36000);
  world_.free_move = 1;
  hud_.Update();
  EXPECT_EQ(values_.time_left, 35999);
  values_.minutes = 8;
  hud_.Update();
  EXPECT_EQ(values_.time_left, 35999 - 7200 - 1);
}

TEST_F(Chapter6HudTest, LongLimitsKeepTheIconsPlace) {
  values_.limit_minutes = 30000;
  values_.minutes = 30000;
  hud_.Chapter6Command(2);
  hud_.Chapter6Command(12);
  hud_.Chapter6Command(6);
  world_.free_move = 0;
  values_.time_left = 54000000;  // half of the limit: time left x 900 passes 32 bits
  hud_.Update();
  EXPECT_EQ(IconX(), 948.0f);
  EXPECT_EQ(hud_.GetPhase(), 5);
}

TEST_F(Chapter6HudTest, ALimitOfZeroShowsNoTime) {
  values_.limit_minutes = 0;
  hud_.Chapter6Command(2);
  hud_.Chapter6Command(6);
  flash_.Forget();
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [this] { hud_.Update(); });
  EXPECT_NE(log.find("time limit of 0 minutes"), std::string::npos) << log;
  EXPECT_EQ(flash_.Positions().count(F(17)), 0u);
  EXPECT_EQ(hud_.GetPhase(), -1);
}

TEST_F(Chapter6HudTest, GunCommandsPlayByTheGunsState) {
  struct Step {
    int32_t command, slot;
    const char* label;
    int32_t gun_state;
  } steps[] = {
      {8, 23, "fl_in_off", 1}, {9, 23, "fl_off_on", 2},  {8, 23, "fl_on_off", 1}, {10, 23, "fl_out_off", 3},
      {9, 23, "fl_in_on", 2},  {10, 23, "fl_out_on", 3}, {10, 22, "fl_stop", 3},
  };
  for (const Step& s : steps) {
    if (s.command != 10 || s.slot == 23) hud_.Chapter6Command(s.command);
    EXPECT_EQ(flash_.LastLabel(F(s.slot)), s.label) << s.command;
    EXPECT_EQ(values_.gun_state, s.gun_state);
  }
  EXPECT_EQ(flash_.LastLabel(F(21)), "fl_out");
  EXPECT_EQ(flash_.Ints("GotoFrame").at(F(31)), 0);
}

TEST_F(Chapter6HudTest, GaugeDrivesTheChargeRingAndTheFullLook) {
  hud_.Chapter6Command(8);
  hud_.SetGunGauge(50.0f);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(31)), "fl_in");
  EXPECT_EQ(flash_.Ints("GotoFrame").at(F(22)), 36);
  hud_.Update();
  EXPECT_EQ(flash_.Ints("GotoFrame").at(F(31)), 49);
  hud_.SetGunGauge(100.0f);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(21)), "fl_full");
  hud_.SetGunGauge(80.0f);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(21)), "fl_in");
  hud_.SetGunGauge(0.0f);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(31)), "fl_stop");
  // The story takes the gun away (state 0): the panel goes out.
  values_.gun_state = 0;
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(23)), "fl_out_off");
}

TEST_F(Chapter6HudTest, BondLevelInChangeAndOut) {
  values_.bond_level = 3;
  hud_.Chapter6Command(4);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(24)), "fl_in_3");
  values_.bond_level = 4;
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(24)), "fl_3_4");
  hud_.Update();
  EXPECT_EQ(flash_.LabelsOf(F(24)).size(), 2u);
  hud_.Chapter6Command(5);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(24)), "fl_out_4");
}

TEST_F(Chapter6HudTest, MarkersShowHideAndRefuseWhatTheyCannotHold) {
  hud_.SetFieldMarker(0, 4, 100.0f, 200.0f);
  EXPECT_EQ(flash_.LastLabel(F(25)), "fl_in_4");
  EXPECT_EQ(flash_.Positions().at(F(25)), std::make_pair(100.0f, 200.0f));
  hud_.SetFieldMarker(0, 4, 110.0f, 210.0f);
  EXPECT_EQ(flash_.LabelsOf(F(25)).size(), 1u);
  hud_.SetFieldMarker(0, -1, 50.0f, 60.0f);
  EXPECT_EQ(flash_.LastLabel(F(25)), "fl_out_4");
  EXPECT_EQ(hud_.GetMarkerKind(0), -1);
  hud_.SetFieldMarker(5, 12, 1.0f, 2.0f);
  EXPECT_EQ(flash_.LastLabel(F(30)), "fl_in_12");
  const size_t labels = flash_.Labels().size();
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [this] {
    hud_.SetFieldMarker(6, 1, 0.0f, 0.0f);
    hud_.SetFieldMarker(-1, 1, 0.0f, 0.0f);
    hud_.SetFieldMarker(1, 13, 0.0f, 0.0f);
  });
  EXPECT_EQ(flash_.Labels().size(), labels);
  EXPECT_NE(log.find("marker 6"), std::string::npos) << log;
}

TEST_F(Chapter6HudTest, DamageLevelsClampAndTheEffectGoesOut) {
  hud_.SetDamageEffect(1);
  hud_.AddDamageLevel(5);
  EXPECT_EQ(hud_.GetDamageLevel(), 3);
  EXPECT_EQ(flash_.LastLabel(F(33)), "fl_2_3");
  hud_.AddDamageLevel(-1);
  EXPECT_EQ(flash_.LastLabel(F(33)), "fl_1_2");
  hud_.AddDamageLevel(-7);
  EXPECT_EQ(flash_.LastLabel(F(33)), "fl_stop");
  hud_.AddDamageLevel(1);
  EXPECT_EQ(flash_.LastLabel(F(33)), "fl_in_1");
  const int32_t slot = F(33);
  hud_.SetDamageEffect(0);
  EXPECT_EQ(flash_.LastLabel(slot), "fl_out_1");
  flash_.EndAll();
  hud_.Update();
  EXPECT_EQ(flash_.Released().count(slot), 1u);
  hud_.SetDamageEffect(1);
  hud_.Update();
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(33)), "fl_in_1");  // the level label once loaded again
}

TEST_F(Chapter6HudTest, CutInPlaysAndEnds) {
  hud_.Chapter6Command(11);
  EXPECT_EQ(flash_.LastLabel(F(32)), "fl_in");
  EXPECT_EQ(hud_.IsCutInEnded(), 0);
  flash_.EndAll();
  EXPECT_EQ(hud_.IsCutInEnded(), 1);
}

}  // namespace
