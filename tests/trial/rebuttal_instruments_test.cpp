// The rebuttal showdown's instruments: the sword cursor's table, limits and
// clamp, the tug gauge's tweens and tiers, the slash's sweep, the word
// blade's flight and the combo display.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/degree_math.h"
#include "rebuttal_fixture.h"
#include "text/game_font_sprite.h"
#include "trial/rebuttal_combo_display.h"
#include "trial/rebuttal_slashes.h"
#include "trial/rebuttal_sword_cursor.h"
#include "trial/rebuttal_tug_gauge.h"
#include "trial/rebuttal_word_blade.h"

namespace {

using q7test::RebuttalHud;
using q7test::ScriptedRebuttalHost;

TEST(RebuttalSwordCursorTest, TheTableMapsPolarAnglesToTheEllipsesScreenX) {
  RebuttalHud hud;
  ScriptedRebuttalHost host;
  SwordCursor cursor(hud, host);
  // Up, right, down and left of the centre.
  EXPECT_NEAR(cursor.table[0], 960, 1);
  EXPECT_NEAR(cursor.table[90], 1830, 1);
  EXPECT_NEAR(cursor.table[180], 960, 1);
  EXPECT_EQ(cursor.table[270], 90);
  // The right half of the screen on the right half of the circle.
  for (int32_t a = 1; a < 180; ++a) {
    if (cursor.table[a] != 0) {
      EXPECT_GE(cursor.table[a], 960) << a;
    }
  }
  for (int32_t a = 181; a < 360; ++a) {
    if (cursor.table[a] != 0) {
      EXPECT_LE(cursor.table[a], 960) << a;
    }
  }
  // Its start: pointing right, on the ellipse.
  EXPECT_FLOAT_EQ(cursor.angle, 90.0f);
  EXPECT_NEAR(cursor.x, 870.0f, 1e-3f);
  EXPECT_NEAR(cursor.y, 0.0f, 1e-3f);
}

TEST(RebuttalSwordCursorTest, LimitsFollowTheSplit) {
  RebuttalHud hud;
  ScriptedRebuttalHost host;
  SwordCursor cursor(hud, host);
  float lower = 0.0f, upper = 0.0f;
  for (const float free_split : {1830.0f, 1900.0f}) {
    cursor.ComputeLimits(free_split, &lower, &upper);
    EXPECT_EQ(lower, 270.0f);
    EXPECT_EQ(upper, 270.0f);
  }
  for (const float pinned : {90.0f, 10.0f}) {
    cursor.ComputeLimits(pinned, &lower, &upper);
    EXPECT_EQ(lower, 90.0f);
    EXPECT_EQ(upper, 90.0f);
  }
  // In between: the first angle from 90 whose point is left of the mirrored
  // split, and its mirror about the horizontal axis.
  for (const float split : {200.0f, 700.0f, 960.0f, 1300.0f, 1829.0f}) {
    SCOPED_TRACE(split);
    cursor.ComputeLimits(split, &lower, &upper);
    const int32_t a = int32_t(upper);
    ASSERT_GE(a, 90);
    ASSERT_LT(a, 270);
    EXPECT_LE(float(cursor.table[a]), 1920.0f - split);
    for (int32_t b = 90; b < a; ++b) {
      if (cursor.table[b] != 0) {
        EXPECT_GT(float(cursor.table[b]), 1920.0f - split) << b;
      }
    }
    EXPECT_EQ(lower, a > 180 ? 540.0f - upper : 180.0f - upper);
  }
}

using RebuttalSwordCursorSkillTest = q7test::RebuttalTest;

TEST_F(RebuttalSwordCursorSkillTest, TheStickTurnsItWithinTheLimitsUnlessSwapLimit) {
  struct Case {
    float split, stick;
    bool swap;
    float angle;  // negative: the limit it is held at (-1 lower, -2 upper)
  };
  const Case cases[] = {
      {1900.0f, 200.0f, false, 200.0f}, {1900.0f, 30.0f, false, 30.0f},  {1900.0f, 300.0f, false, 300.0f},
      {60.0f, 200.0f, false, 90.0f},    {60.0f, 10.0f, false, 90.0f},    {60.0f, 350.0f, false, 90.0f},
      {960.0f, 250.0f, false, -2.0f},   {960.0f, 120.0f, false, 120.0f}, {960.0f, 300.0f, false, -1.0f},
      {960.0f, 250.0f, true, 250.0f},   {60.0f, 10.0f, true, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "split " << c.split << " stick " << c.stick << " swap " << c.swap);
    RebuttalHud hud;
    ScriptedRebuttalHost host;
    Equip("SWAP_LIMIT", c.swap ? 1 : 0);
    SwordCursor cursor(hud, host);
    cursor.SetShown(1);
    cursor.splitX = c.split;
    host.stick = c.stick;
    cursor.Update();
    const float expected = c.angle == -1.0f ? cursor.lowerLimit : c.angle == -2.0f ? cursor.upperLimit : c.angle;
    EXPECT_FLOAT_EQ(cursor.angle, expected);
    EXPECT_NEAR(cursor.x, PolarOffsetX(870.0f, expected), 1e-3f);
    EXPECT_NEAR(cursor.y, PolarOffsetY(490.0f, expected), 1e-3f);
    ASSERT_EQ(hud.pointers.size(), 1u);
    EXPECT_EQ(hud.pointers[0].first, SwordCursor::kPointerShown);
    // A clamped turn is silent; a free one swishes.
    EXPECT_EQ(host.sounds.size(), expected == c.stick ? 1u : 0u);
  }
}

TEST(RebuttalSwordCursorTest, SwishesWaitForTheCooldownAndANewStroke) {
  RebuttalHud hud;
  ScriptedRebuttalHost host;
  SwordCursor cursor(hud, host);
  cursor.splitX = 1900.0f;
  host.stick = 120.0f;
  cursor.Update();
  EXPECT_TRUE(hud.pointers.empty()) << "hidden: nothing";
  cursor.SetShown(1);
  const float sticks[] = {120.0f, 130.0f, 160.0f, -1.0f, 150.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 150.0f};
  std::vector<int32_t> swished;
  for (int32_t f = 0; f < int32_t(std::size(sticks)); ++f) {
    host.stick = sticks[f];
    const size_t before = host.sounds.size();
    cursor.Update();
    if (host.sounds.size() > before) swished.push_back(f);
  }
  // The first input, then a new stroke after the 8-frame cooldown; moves of
  // 20 degrees or less never ask.
  EXPECT_EQ(swished, (std::vector<int32_t>{0, 10}));
  EXPECT_EQ(hud.pointers.front().first, SwordCursor::kPointerShown);
  EXPECT_EQ(hud.pointers.back().first, SwordCursor::kPointerMoved);
  EXPECT_FLOAT_EQ(cursor.angle, 150.0f);
  cursor.SetShown(0);
  EXPECT_EQ(hud.pointers.back().first, SwordCursor::kPointerHidden);
  cursor.ResetAngle();
  EXPECT_FLOAT_EQ(cursor.angle, 90.0f);
}

TEST(RebuttalTugGaugeTest, TweensMoveTheValueAtTheSpeedAndReportTiers) {
  RebuttalHud hud;
  TugGauge gauge(hud);
  EXPECT_FLOAT_EQ(gauge.value, 50.0f);
  gauge.SetTarget(50.0f, 10.0f);
  EXPECT_FALSE(gauge.IsMoving()) << "to the value it has: nothing";
  gauge.SetTarget(90.0f, 10.0f);
  gauge.speed = 2.0f;
  gauge.Update();
  EXPECT_FLOAT_EQ(gauge.value, 58.0f);
  EXPECT_FLOAT_EQ(hud.gauge, 58.0f);
  EXPECT_EQ(gauge.display, TugGauge::kRising);
  for (int32_t f = 0; f < 4; ++f) gauge.Update();
  EXPECT_FLOAT_EQ(gauge.value, 90.0f);
  EXPECT_FALSE(gauge.IsMoving());
  EXPECT_EQ(gauge.display, TugGauge::kHigh);
  EXPECT_FLOAT_EQ(gauge.SplitX(), 1728.0f);

  // Adds stack on the running target and clamp to 0-100.
  gauge.speed = 1.0f;
  gauge.AddTarget(-30.0f, 20.0f);
  gauge.AddTarget(-30.0f, 20.0f);
  EXPECT_FLOAT_EQ(gauge.tweenStart, 60.0f);
  EXPECT_FLOAT_EQ(gauge.tweenTarget, 30.0f);
  gauge.AddTarget(-80.0f, 20.0f);
  EXPECT_FLOAT_EQ(gauge.tweenTarget, 0.0f);
  gauge.AddTarget(0.0f, 5.0f);
  EXPECT_FLOAT_EQ(gauge.tweenLength, 20.0f) << "an add of 0 changes nothing";
  for (int32_t f = 0; f < 20; ++f) gauge.Update();
  EXPECT_FLOAT_EQ(gauge.value, 0.0f);
  EXPECT_EQ(gauge.display, TugGauge::kLow);
  gauge.SetTarget(150.0f, 1.0f);
  EXPECT_FLOAT_EQ(gauge.tweenTarget, 100.0f);
  gauge.SetTarget(50.0f, 1.0f);
  gauge.Update();
  EXPECT_EQ(gauge.display, TugGauge::kIdle);
  // Entering rising, high, falling(skipped: 58 is a single frame up), low; leaving for idle.
  EXPECT_EQ(hud.tiers, (std::vector<int32_t>{2, 4, 6, 8, 9}));
}

TEST(RebuttalSlashTest, OneStrokeSweepsTheScreenInNineteenFrames) {
  RebuttalHud hud;
  ScriptedRebuttalHost host;
  Slashes slashes(hud, host);
  EXPECT_TRUE(slashes.IsIdle());
  ASSERT_EQ(slashes.Add(90.0f), 0);
  EXPECT_EQ(slashes.Add(45.0f), -1) << "one stroke at a time";
  float p[2];
  ASSERT_TRUE(slashes.GetSegment(0, 0, p));
  EXPECT_NEAR(p[0], 960.0f + 1400.0f, 1e-2f);
  EXPECT_NEAR(p[1], 540.0f, 1e-2f);
  EXPECT_FALSE(slashes.GetSegment(1, 0, p));
  slashes.Update();  // starting
  EXPECT_EQ(host.Count("Q7_SE_372"), 1);
  EXPECT_EQ(hud.events, (std::vector<int32_t>{29}));
  int32_t sweeping = 0;
  float last[2] = {p[0], p[1]};
  while (slashes.slots[0] != nullptr && slashes.slots[0]->state == Slash::kSweeping) {
    slashes.Update();
    ++sweeping;
    float prev[2], cur[2];
    ASSERT_TRUE(slashes.GetSegment(0, 1, prev));
    ASSERT_TRUE(slashes.GetSegment(0, 0, cur));
    EXPECT_FLOAT_EQ(prev[0], last[0]);
    EXPECT_LT(cur[0], prev[0]) << "from the cursor's side across";
    last[0] = cur[0];
  }
  EXPECT_EQ(sweeping, 19);
  EXPECT_NEAR(last[0], 960.0f - 1400.0f, 1e-2f);
  EXPECT_EQ(slashes.slots[0]->completed, 1);
  EXPECT_FALSE(slashes.IsIdle());
  slashes.Update();  // ending
  EXPECT_TRUE(slashes.IsIdle());
  EXPECT_EQ(slashes.slots[0], nullptr);
  EXPECT_EQ(slashes.Add(10.0f), 0);
  EXPECT_EQ(slashes.started, 2);
}

TEST(RebuttalComboDisplayTest, ShowsCombosTwoToNineForTwoSeconds) {
  RebuttalHud hud;
  ComboDisplay combo(hud);
  combo.Show(1);
  combo.Show(10);
  EXPECT_TRUE(hud.combos.empty());
  EXPECT_EQ(combo.active, 0);
  combo.Show(2);
  combo.Show(9);
  for (int32_t f = 0; f < 119; ++f) combo.Update();
  EXPECT_EQ(combo.active, 1);
  combo.Update();
  EXPECT_EQ(combo.active, 0);
  combo.Hide();
  EXPECT_EQ(hud.combos, (std::vector<int32_t>{0, 7, 15}));
}

class RebuttalWordBladeTest : public q7test::RebuttalTest {
 protected:
  RebuttalHud hud_;
};

TEST_F(RebuttalWordBladeTest, TheBladesNameFliesAlongTheThrustLine) {
  WordBlade blade(*sprites_, texts_, hud_);
  blade.Start(90.0f, 3);
  EXPECT_EQ(std::u16string(blade.text), u"CAB");
  EXPECT_EQ(hud_.events, (std::vector<int32_t>{30}));
  const GameFontSprite* band = sprites_->GetSprite(blade.sprite);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->visible, 0) << "placed on its first step";
  EXPECT_EQ(band->priority, 400);
  EXPECT_EQ(band->path_mode, 1);
  EXPECT_FLOAT_EQ(band->extrude_depth, 0.4f);
  float a[2], b[2];
  blade.GetLine(a, b);
  EXPECT_NEAR(a[0], 2360.0f, 1e-2f);
  EXPECT_NEAR(b[0], -440.0f, 1e-2f);
  EXPECT_NEAR(a[1], 540.0f, 1e-2f);

  int32_t frames = 0;
  while (blade.finished == 0) {
    const float before = blade.current[0];
    blade.Update();
    ++frames;
    if (blade.finished != 0) break;
    EXPECT_FLOAT_EQ(blade.previous[0], before);
    EXPECT_NEAR(blade.current[0], 960.0f - blade.distance, 1e-2f);
    EXPECT_EQ(band->visible, 1);
    EXPECT_FLOAT_EQ(band->path_extrude_fraction, blade.distance / 1400.0f);
  }
  EXPECT_EQ(frames, 28);
  EXPECT_EQ(blade.active, 0);
  EXPECT_EQ(blade.sprite, -1);
}

TEST_F(RebuttalWordBladeTest, AHitBreaksTheWordAndABladeWithoutNameIsOverAtOnce) {
  WordBlade blade(*sprites_, texts_, hud_);
  blade.Start(200.0f, 2);
  blade.Update();
  blade.hit = 1;
  blade.Update();
  EXPECT_EQ(blade.finished, 1);
  EXPECT_EQ(blade.sprite, -1);
  for (const int32_t missing : {-1, 7}) {
    WordBlade none(*sprites_, texts_, hud_);
    none.Start(10.0f, missing);
    EXPECT_EQ(none.finished, 1);
    EXPECT_EQ(none.sprite, -1);
  }
  EXPECT_EQ(hud_.events, (std::vector<int32_t>{30})) << "no word, no cue";
}

}  // namespace
