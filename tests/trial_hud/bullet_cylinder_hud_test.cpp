// The truth-bullet cylinder and its wheel: the debate's flow from preparing
// to the shot (a lie shot reports the id plus 1000), the wheel's bounds (ten
// rows, nine afterimages and stock icons), the story's question, and packages
// that can never load left out.
#include <gtest/gtest.h>

#include <string>

#include "bullet_cylinder_rig.h"

namespace {

class BulletCylinderHudTest : public ::testing::Test, public BulletCylinderRig {};

TEST_F(BulletCylinderHudTest, AShotReportsTheBulletAndALieShotItsIdPlus1000) {
  OpenDebate(3);
  EXPECT_EQ(cylinder_.IsInputReady(), 1);
  EXPECT_EQ(cylinder_.GetSelectedValue(), 100);
  cylinder_.Input(4, 1.0f);  // next
  Step(8);
  EXPECT_EQ(cylinder_.GetCursor(), 1);
  cylinder_.SetLieMode(1);
  EXPECT_EQ(cylinder_.GetSelectedValue(), 1101);
  cylinder_.Input(1, 40.0f);
  EXPECT_TRUE(story_.Noted("fired 101"));
  EXPECT_EQ(cylinder_.GetPhase(), 17);
  EXPECT_EQ(cylinder_.GetSelectedValue(), 1101);
  cylinder_.SetLieMode(0);
  EXPECT_EQ(cylinder_.GetSelectedValue(), 101);
}

TEST_F(BulletCylinderHudTest, TenBulletsFitTheWheelWithNineAfterimagesAndStockIcons) {
  for (int32_t i = 0; i < 12; ++i) story_.debate_bullets.push_back(i);
  story_.debate_kind = 0;
  cylinder_.Command(0);
  Step(8);
  EXPECT_EQ(cylinder_.GetBulletCount(), 10) << "one bullet a wheel row";
  cylinder_.Command(1);
  Step(10 * 20 + 110 + 4);  // the fly-in of ten bullets
  EXPECT_EQ(cylinder_.GetPhase(), 9);
  const int32_t gun = cylinder_.GetSlot(BulletCylinderHud::kGun);
  EXPECT_FALSE(flash_.HasCall("SetChildVisible " + std::to_string(gun) + " p_t_gun_stock_ico_bullet_009 1"));
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + std::to_string(gun) + " p_t_gun_stock_ico_bullet_008 1"));
  // The skill hint's player (24) never stood in for a tenth afterimage.
  const int32_t hint = cylinder_.GetSlot(BulletCylinderHud::kHint);
  EXPECT_FALSE(flash_.HasCall("GotoLabelName " + std::to_string(hint) + " fl_in 1"));
}

TEST_F(BulletCylinderHudTest, TheQuestionJumpsToTheChosenBulletOrTheTimeOut) {
  const struct {
    int32_t limit;
    int32_t voice;
    bool choose;
    const char* jump;
  } cases[] = {
      {0, 10000, true, "jump KTD_2"},      // no limit: the choice
      {3, 10000, false, "jump ChkTimeOut"},
      {-5, 0, false, "jump ChkHeartZero"},
  };
  for (const auto& c : cases) {
    TrialHudFakeStory story;
    story.held_bullets = {2, 4};
    story.voice = c.voice;
    BulletCylinderHud cylinder(flash_, story, draw_, status_, debate_);
    cylinder.StartBulletChoice(c.limit, u"Which?");
    EXPECT_EQ(cylinder.GetTimeLimit(), c.limit > 0 ? c.limit : -1);
    story.input.y = c.choose;
    for (int32_t i = 0; i < 20 && cylinder.GetPhase() != 0; ++i) cylinder.Update();
    EXPECT_EQ(cylinder.GetPhase(), 0) << c.jump;
    EXPECT_TRUE(story.Noted(c.jump)) << c.jump;
  }
}

// A bullet the story names no label for still lets the story go: the
// block's other branch ("ChkEls", else its end).
TEST_F(BulletCylinderHudTest, AChosenBulletWithoutALabelTakesTheOtherBranch) {
  struct NoLabels final : TrialHudFakeStory {
    const char* BulletLabel(int32_t /*id*/) const override { return nullptr; }
  };
  NoLabels story;
  story.held_bullets = {2, 4};
  BulletCylinderHud cylinder(flash_, story, draw_, status_, debate_);
  cylinder.StartBulletChoice(0, u"Which?");
  story.input.y = true;
  for (int32_t i = 0; i < 20 && cylinder.GetPhase() != 0; ++i) cylinder.Update();
  EXPECT_EQ(cylinder.GetPhase(), 0);
  EXPECT_TRUE(story.Noted("jump ChkEls"));
}

TEST_F(BulletCylinderHudTest, TheTimeDisplaysDigits) {
  int32_t digits[7];
  BulletCylinderHud::TimeDigits(3723, digits);
  const int32_t expected[7] = {0, 1, 0, 2, 0, 3, 6};
  for (int32_t n = 0; n < 7; ++n) EXPECT_EQ(digits[n], expected[n]) << n;
}

TEST(TruthBulletListTest, RowsCountsAndCursorsOutsideTheirRangesAreIgnored) {
  TrialHudFakeStory story;
  TruthBulletDraw draw;
  TruthBulletList list(story, draw);
  list.SetRow(10, 5, 0);
  list.SetRow(-1, 5, 0);
  list.SetRow(0, -3, 0);
  list.SetRow(0, 5, 10);
  list.SetRow(0, 5, -2);
  for (int32_t row = 0; row < TruthBulletList::kRows; ++row) EXPECT_EQ(list.GetBullet(row), -1);
  list.SetRow(0, 5, 0);
  EXPECT_EQ(list.GetBullet(0), 5);
  list.SetVisibleCount(4);
  list.SetVisibleCount(11);
  list.SetVisibleCount(-1);
  EXPECT_EQ(list.GetVisibleCount(), 4);
  list.SetCursor(2);
  list.SetCursor(10);
  list.SetCursor(-2);
  EXPECT_EQ(list.GetCursor(), 2);
  float at[3];
  EXPECT_FALSE(list.GetRowPosition(12, at));
  EXPECT_EQ(list.GetFlyPosition(-1, at), 0);
}

TEST(TruthBulletListTest, AScrollTakesEightFramesAndEndingItEarlyGivesTheSameOrder) {
  TrialHudFakeStory story;
  TruthBulletDraw draw;
  int32_t orders[2][TruthBulletList::kRows];
  for (const bool early : {false, true}) {
    TruthBulletList list(story, draw);
    for (int32_t row = 0; row < 9; ++row) list.SetRow(row, row, row);
    list.SetState(TruthBulletList::kColumnShown);
    list.SetRow(9, 42, 9);  // down by a row
    int32_t frames = 0;
    if (early) {
      list.FinishScroll();
    } else {
      while (list.IsScrolling() && frames < 20) {
        list.Update();
        ++frames;
      }
      EXPECT_EQ(frames, 8);
    }
    for (int32_t row = 0; row < TruthBulletList::kRows; ++row) orders[early ? 1 : 0][row] = list.GetOrder(row);
  }
  for (int32_t row = 0; row < TruthBulletList::kRows; ++row) EXPECT_EQ(orders[0][row], orders[1][row]) << row;
}

}  // namespace

// The nonstop debate waits on the cylinder's input; packages that can never
// load (refused, or failing once given a slot) are left out instead of
// holding the trial at the cylinder.
TEST(BulletCylinderFailingPackagesTest, TheCylinderStillOpensForInput) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "failing");
    BulletCylinderRig rig;
    rig.flash_.refuse_loads = refused;
    for (int32_t slot = 0; slot < 64 && !refused; ++slot) rig.flash_.failed.insert(slot);
    rig.OpenDebate(3);
    EXPECT_EQ(rig.cylinder_.IsInputReady(), 1);
    EXPECT_EQ(rig.cylinder_.GetSelectedValue(), 100);
  }
}
