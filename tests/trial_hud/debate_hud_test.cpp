// The debate HUD over recorded flash calls: the elements each debate loads,
// the effects' cycles of copies, the shot's angle at the screen's edge, and
// calls with indexes outside their tables, which change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/recording_flash_slots.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud_fake_story.h"

namespace {

class DebateHudTest : public ::testing::Test {
 protected:
  void Prepare(int32_t kind) {
    story_.debate_kind = kind;
    hud_.Control(0);
    for (int32_t i = 0; i < 5 && hud_.IsReady() == 0; ++i) hud_.Update();
    ASSERT_EQ(hud_.IsReady(), 1);
  }
  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  DebateHud hud_{flash_, story_};
};

TEST_F(DebateHudTest, EachDebateLoadsItsElements) {
  const struct {
    int32_t kind;
    int32_t loaded[4];    // some that load
    int32_t unloaded[3];  // some that do not
  } cases[] = {
      {0, {5, 20, 39, 60}, {21, 0, 57}},
      {1, {5, 21, 22, 57}, {18, 0, 61}},
      {2, {0, 23, 61, 76}, {6, 21, 39}},
      {4, {8, 14, 8, 14}, {5, 0, 39}},
      {5, {5, 6, 5, 6}, {7, 8, 39}},
  };
  for (const auto& c : cases) {
    DebateHud hud(flash_, story_);
    story_.debate_kind = c.kind;
    hud.Control(0);
    for (int32_t i = 0; i < 5; ++i) hud.Update();
    for (const int32_t e : c.loaded) EXPECT_GE(hud.GetState(e), DebateHud::kIdle) << c.kind << " " << e;
    for (const int32_t e : c.unloaded) EXPECT_EQ(hud.GetState(e), 0) << c.kind << " " << e;
    hud.Control(1);
    EXPECT_EQ(hud.GetSlot(c.loaded[0]), -1);
  }
}

TEST_F(DebateHudTest, CallsOutsideTheirTablesAreIgnored) {
  Prepare(1);
  const float at[2] = {100.0f, 200.0f};
  const int32_t calls = static_cast<int32_t>(flash_.Calls().size());
  hud_.SetWordOff(2, 5, "fl_in");
  hud_.SetWordOff(-1, 5, "fl_in");
  hud_.SetPanicLine(2, at, 10.0f, "fl_in");
  hud_.SetPanicLine(-1, at, 10.0f, "fl_out");
  hud_.PlayEffectAt(8, at, 3);   // weak-spot marker 3: none
  hud_.PlayEffectAt(9, at, -1);
  hud_.PlayEffectAt(10, at, 7);
  hud_.PlayEffectAt(14, at, 3);  // shot slot 3: none
  hud_.PlayEffectAt(14, at, -1);
  hud_.PlayEffectAt(99, at, 0);
  hud_.PlayEffectAt(5, nullptr, 0);
  EXPECT_EQ(hud_.ShowHitNumber(at, 100), 0);
  EXPECT_EQ(hud_.ShowHitNumber(at, -1), 0);
  hud_.PlayLineLabel(10);
  hud_.PlayLineLabel(-1);
  hud_.PlayLabelName(77, "fl_in", 1);
  hud_.PlayLabelName(-1, "fl_in", 1);
  EXPECT_EQ(static_cast<int32_t>(flash_.Calls().size()), calls);
  for (const int32_t index : {-1, 3, 99}) EXPECT_EQ(hud_.IsEffectDone(index), 1);
  EXPECT_EQ(hud_.IsCutInFree(12), 1);
}

TEST_F(DebateHudTest, TheShotTurnsTowardsTheGunEvenAtTheScreensEdge) {
  const struct {
    float x, y, angle;
  } cases[] = {{960.0f, 540.0f, -90.0f}, {1920.0f, 0.0f, 0.0f}, {1920.0f, 1080.0f, -180.0f}, {1920.0f, 540.0f, -90.0f}};
  for (const auto& c : cases) {
    const float angle = DebateHud::ShotAngle(c.x, c.y);
    EXPECT_TRUE(std::isfinite(angle)) << c.x << "," << c.y;
    EXPECT_NEAR(angle, c.angle, 0.01f) << c.x << "," << c.y;
  }
  Prepare(0);
  const float edge[2] = {1920.0f, 300.0f};
  hud_.PlayEffectAt(14, edge, 1);
  EXPECT_EQ(hud_.IsEffectDone(1), 0);
  EXPECT_EQ(flash_.LastCall("SetRotation " + std::to_string(hud_.GetSlot(47)) + " "), "0");
  hud_.Update();  // plays once
  hud_.Update();  // ended
  EXPECT_EQ(hud_.IsEffectDone(1), 1);
}

TEST_F(DebateHudTest, EffectsCycleThroughTheirCopies) {
  Prepare(1);
  const float at[2] = {10.0f, 20.0f};
  const struct {
    int32_t type;
    int32_t players[5];  // the elements triggered in turn
  } cases[] = {
      {13, {16, 39, 40, 41, 16}},
      {12, {15, 42, 43, 15, 42}},
  };
  for (const auto& c : cases) {
    for (const int32_t e : c.players) {
      hud_.PlayEffectAt(c.type, at, -1);
      EXPECT_EQ(hud_.GetState(e), DebateHud::kRequested) << c.type << " " << e;
      hud_.Update();
      hud_.Update();
    }
  }
  // The shotgun: every finished shot spawns the next burst of its cycle.
  hud_.SetWeapon(2, 1.0f);
  const int32_t bursts[3] = {13, 59, 60};
  for (const int32_t burst : bursts) {
    flash_.ClearCalls();
    hud_.PlayEffectAt(14, at, 0);
    hud_.Update();
    hud_.Update();
    EXPECT_TRUE(flash_.HasCall("SetActive " + std::to_string(hud_.GetSlot(burst)) + " 1")) << burst;
  }
}

TEST_F(DebateHudTest, TheRebuttalGaugeClampsAndFiresItsBombs) {
  Prepare(2);
  const struct {
    float x;
    float gauge;
  } cases[] = {{50.0f, 50.0f}, {120.0f, -10.0f}, {-30.0f, 110.0f}, {100.0f, 0.0f}};
  for (const auto& c : cases) {
    hud_.SetRebuttalGauge(c.x);
    EXPECT_FLOAT_EQ(hud_.GetRebuttalGauge(), c.gauge) << c.x;
  }
  EXPECT_EQ(hud_.GetState(DebateHud::kBomb), DebateHud::kRequested) << "below 100 and now at 0 or less";
}

TEST_F(DebateHudTest, TheLieLookChangesOnlyOnAChange) {
  Prepare(0);
  hud_.SetLieMode(0);
  EXPECT_EQ(hud_.GetLieMode(), 0);
  const int32_t calls = static_cast<int32_t>(flash_.Calls().size());
  hud_.SetLieMode(0);
  EXPECT_EQ(static_cast<int32_t>(flash_.Calls().size()), calls);
  hud_.SetLieMode(1);
  EXPECT_EQ(hud_.GetLieMode(), 1);
  EXPECT_GT(static_cast<int32_t>(flash_.Calls().size()), calls);
}

TEST_F(DebateHudTest, TheShotAndItsCopiesShowTheWeaponsImage) {
  const struct {
    const char* skill;  // null: no weapon skill
    int32_t image;
  } cases[] = {{nullptr, 0}, {"MACHINE_GUN", 0}, {"SHOTGUN", 1}, {"GRENADE", 2}};
  for (const auto& c : cases) {
    RecordingFlashSlots flash;
    TrialHudFakeStory story;
    story.debate_kind = 0;
    if (c.skill != nullptr) story.skills.insert(c.skill);
    DebateHud hud(flash, story);
    hud.Control(0);
    for (int32_t i = 0; i < 5 && hud.IsReady() == 0; ++i) hud.Update();
    ASSERT_EQ(hud.IsReady(), 1);
    const std::string source = std::to_string(hud.GetSlot(DebateHud::kShot));
    for (const int32_t e : {int32_t{DebateHud::kShot}, 47, 48}) {
      EXPECT_EQ(flash.LastCall("SetTextureFrom " + std::to_string(hud.GetSlot(e)) + " 0 "),
                source + " " + std::to_string(c.image))
          << (c.skill != nullptr ? c.skill : "none") << ", element " << e;
    }
  }
}

TEST_F(DebateHudTest, AfterAGrenadesShotTheCursorWaitsForTheBurst) {
  story_.skills.insert("GRENADE");
  Prepare(0);
  const float at[2] = {700.0f, 300.0f};
  const int32_t burst = hud_.GetSlot(DebateHud::kGrenade);
  flash_.playing.insert(burst);  // the burst plays until the test ends it
  hud_.PlayEffectAt(14, at, 0);
  hud_.Update();  // the shot plays
  hud_.Update();  // it ends: the burst at the shot's point, the cursor waits
  EXPECT_EQ(hud_.GetState(DebateHud::kCursor), DebateHud::kAfterGrenade);
  EXPECT_EQ(hud_.IsGrenadeIdle(), 0);
  EXPECT_TRUE(flash_.HasCall("SetPosition " + std::to_string(burst) + " 700 300"));
  for (int32_t i = 0; i < 3; ++i) hud_.Update();
  EXPECT_EQ(hud_.GetState(DebateHud::kCursor), DebateHud::kAfterGrenade) << "the burst still plays";
  flash_.playing.erase(burst);
  hud_.Update();
  EXPECT_EQ(hud_.GetState(DebateHud::kCursor), DebateHud::kIdle);
  EXPECT_EQ(hud_.IsGrenadeIdle(), 1);
}

TEST_F(DebateHudTest, HitNumbersCycleThroughNinePlayersWithTheirDigits) {
  Prepare(0);
  const float at[2] = {400.0f, 500.0f};
  const std::string digits = std::to_string(hud_.GetSlot(DebateHud::kHitNumber));
  const int32_t players[10] = {12, 49, 50, 51, 52, 53, 54, 55, 56, 12};
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t value = 37 + i;
    EXPECT_EQ(hud_.ShowHitNumber(at, value), (i + 1) % 9) << i;
    const std::string slot = std::to_string(hud_.GetSlot(players[i]));
    EXPECT_EQ(flash_.LastCall("SetTextureFrom " + slot + " 1 "), digits + " " + std::to_string(value / 10 + 1)) << i;
    EXPECT_EQ(flash_.LastCall("SetTextureFrom " + slot + " 2 "), digits + " " + std::to_string(value % 10 + 1)) << i;
    EXPECT_EQ(flash_.LastCall("SetPosition " + slot + " "), "400 500") << i;
  }
}

TEST_F(DebateHudTest, TheSecondBombFiresOnlyFromANearlyEmptyGauge) {
  const struct {
    float before, x;  // the gauge set first (100 - before), then x
    bool first, second;
  } cases[] = {
      {50.0f, 0.0f, true, false},    // below 100, now at 0: the first
      {110.0f, -5.0f, false, false}, // the gauge at 110 (not below 100): none
      {3.0f, 100.0f, false, true},   // between 0 and 5, now at 100: the second
      {5.0f, 100.0f, false, false},  // 5 is not below 5
      {0.0f, 100.0f, false, false},  // 0 is not above 0
      {3.0f, 99.0f, false, false},
  };
  for (const auto& c : cases) {
    RecordingFlashSlots flash;
    TrialHudFakeStory story;
    story.debate_kind = 2;
    DebateHud hud(flash, story);
    hud.Control(0);
    for (int32_t i = 0; i < 5 && hud.IsReady() == 0; ++i) hud.Update();
    hud.SetRebuttalGauge(100.0f - c.before);
    ASSERT_FLOAT_EQ(hud.GetRebuttalGauge(), c.before);
    // Bombs that went off while the gauge was set up are back to idle.
    for (int32_t i = 0; i < 3; ++i) hud.Update();
    hud.SetRebuttalGauge(c.x);
    EXPECT_EQ(hud.GetState(DebateHud::kBomb) == DebateHud::kRequested, c.first) << c.before << " -> " << c.x;
    EXPECT_EQ(hud.GetState(DebateHud::kBomb2) == DebateHud::kRequested, c.second) << c.before << " -> " << c.x;
  }
}

}  // namespace
