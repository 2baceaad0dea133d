// The cylinder's explanation: the texts of the bullet under the cursor (the
// debate's as one paragraph), the picture pages in two buffers with their
// page turns, the question's guide lines, and the skill hint on the right
// bullet after a retry.
#include <gtest/gtest.h>

#include <string>

#include "bullet_cylinder_rig.h"

namespace {

class BulletCylinderExplainTest : public ::testing::Test, public BulletCylinderRig {
 protected:
  // The story's question over the held bullets, up to the choice.
  void OpenQuestion() {
    cylinder_.StartBulletChoice(0, u"Which?");
    for (int32_t i = 0; i < 10 && cylinder_.GetPhase() != 3; ++i) Step(1);
    ASSERT_EQ(cylinder_.GetPhase(), 3);
  }
  void Press(TrialHudInput input) {
    story_.input = input;
    Step(1);
    story_.input = {};
  }
  std::string Slot(int32_t p) const { return std::to_string(cylinder_.GetSlot(p)); }
  static std::string Package(int32_t id) {
    char path[64];
    std::snprintf(path, sizeof(path), "flash/common/program/kotodama/ktd_%03d.ktc", id);
    return path;
  }
};

TEST_F(BulletCylinderExplainTest, TheQuestionShowsTheBulletsTitleGuideAndPages) {
  story_.held_bullets = {3, 7};
  story_.table_texts["Kotodama:3"] = u"Lantern";
  story_.table_texts["Kotodama:7"] = u"Ledger";
  story_.table_texts["Adventure:2"] = u"Y: choose";
  story_.table_texts["Adventure:3"] = u"Y: choose, X: hide the question";
  story_.pictures[Package(3)] = 3;
  OpenQuestion();
  const std::string detail = Slot(BulletCylinderHud::kDetail), guide = Slot(BulletCylinderHud::kGuide);
  EXPECT_NE(flash_.LastCall("SetDictionaryText " + detail).find("\"Lantern\""), std::string::npos);
  EXPECT_NE(flash_.LastCall("SetDictionaryText " + guide).find("\"Y: choose\""), std::string::npos);
  Step(3);  // the first picture loads
  EXPECT_EQ(cylinder_.GetImagePageCount(), 3);
  const std::string picture = Slot(BulletCylinderHud::kDetailImage);
  EXPECT_TRUE(flash_.HasCall("SetChildPackageTexture " + picture + " p_kotodama " + Package(3) + " 0"));
  EXPECT_TRUE(story_.Noted("shown KTD_3"));

  TrialHudInput turn;
  turn.lb = true;  // back from the first page wraps to the last
  Press(turn);
  EXPECT_EQ(cylinder_.GetImagePage(), 2);
  EXPECT_EQ(flash_.LabelsOn(cylinder_.GetSlot(BulletCylinderHud::kPages)).back(), "fl_l1");
  Step(1);
  EXPECT_TRUE(flash_.HasCall("SetChildPackageTexture " + picture + " p_kotodama " + Package(3) + " 2"));
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + Slot(BulletCylinderHud::kPages) + " p_page_ico_on_002 1"));

  TrialHudInput x;
  x.x = true;
  Press(x);
  EXPECT_NE(flash_.LastCall("SetDictionaryText " + guide).find("hide the question"), std::string::npos);

  TrialHudInput down;
  down.down = true;
  Press(down);
  EXPECT_NE(flash_.LastCall("SetDictionaryText " + detail).find("\"Ledger\""), std::string::npos);
  Step(3);  // the next picture loads into the other buffer and the first is given back
  EXPECT_TRUE(story_.Noted("request " + Package(7)));
  EXPECT_TRUE(story_.Noted("release " + Package(3)));
  EXPECT_EQ(cylinder_.GetImagePageCount(), 1);
  EXPECT_EQ(cylinder_.GetImagePage(), 0);
}

// The explanation is laid into the window's body child, where the window
// thread last left it and in its colour; a tall one shows the scroll mark
// down its rail. Without the child the text is not drawn.
TEST(BulletCylinderBodyTest, TheExplanationIsDrawnInTheBodyChildsRectangleAndColour) {
  struct Items : TextScrollItem {
    int32_t Take() override { return 3; }
    void Draw(int32_t, const Look& look) override {
      last = look;
      ++draws;
    }
    float TextHeight(int32_t) const override { return height; }
    Look last;
    int32_t draws = 0;
    float height = 0.0f;
  };
  struct Case {
    const char* name;
    bool body;
    float text_height;
    int32_t draws;
    bool scroll_mark;
  };
  const Case cases[] = {
      {"no body child: nothing drawn", false, 0.0f, 0, false},
      {"a text that fits", true, 200.0f, 2, false},
      {"a tall text: the scroll mark", true, 600.0f, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items items;
    items.height = c.text_height;
    RecordingFlashSlots flash;
    TrialHudFakeStory story;
    TrialStatusHud status{flash, story};
    DebateHud debate{flash, story};
    TruthBulletDraw draw;
    BulletCylinderHud cylinder{flash, story, draw, status, debate, items};
    story.held_bullets = {3};
    story.table_texts["KotodamaSetumei1:3"] = u"The lantern was lit before the tide.";
    cylinder.StartBulletChoice(0, u"Which?");
    for (int32_t i = 0; i < 10 && cylinder.GetPhase() != 3; ++i) cylinder.Update();
    ASSERT_EQ(cylinder.GetPhase(), 3);
    const int32_t detail = cylinder.GetSlot(BulletCylinderHud::kDetail);
    const int32_t marks = cylinder.GetSlot(BulletCylinderHud::kDetailScroll);
    if (c.body) {
      FlashChildState body;
      body.position[0] = 1028.0f;
      body.position[1] = 246.0f;
      body.size[0] = 764.0f;
      body.size[1] = 300.0f;
      body.color[0] = 0.5f;
      body.color[1] = 0.75f;
      body.color[2] = 1.0f;
      body.color[3] = 0.25f;  // the box takes the cylinder's own alpha instead
      flash.children[{detail, "p_ktdm_detail"}] = body;
      FlashChildState rail;
      rail.size[1] = 343.0f;
      flash.children[{marks, "i_scroll_base"}] = rail;
    }
    for (int32_t i = 0; i < 3; ++i) cylinder.Update();
    EXPECT_EQ(items.draws, c.draws);
    if (c.draws == 0) continue;
    EXPECT_EQ(std::u16string(items.last.text), u"The lantern was lit before the tide.");
    EXPECT_FLOAT_EQ(items.last.x, 1028.0f);
    EXPECT_FLOAT_EQ(items.last.y, 241.0f);  // the box widens the rectangle by 5 at the top
    EXPECT_FLOAT_EQ(items.last.wrap, 764.0f);
    EXPECT_EQ(items.last.rgba[0], 127);
    EXPECT_EQ(items.last.rgba[1], 191);
    EXPECT_EQ(items.last.rgba[2], 255);
    EXPECT_EQ(items.last.rgba[3], 255);
    const std::string slot = std::to_string(marks);
    EXPECT_EQ(flash.LastCall("SetVisible " + slot), c.scroll_mark ? " 1" : " 0");
    if (!c.scroll_mark) continue;
    // Scrolled to its end: the mark at the foot of its rail, less its own height.
    TrialHudInput down;
    down.stick_down_held = true;
    story.input = down;
    for (int32_t i = 0; i < 200; ++i) cylinder.Update();
    EXPECT_EQ(flash.LastCall("SetChildPosition " + slot + " p_scroll"), " 0 300");
    EXPECT_TRUE(flash.HasCall("SetChildScale " + slot + " p_scroll 1 0.1"));
  }
}

TEST_F(BulletCylinderExplainTest, TheDebatesExplanationDropsLineBreaksAndFollowsTheUpgrade) {
  story_.upgrade = 1;
  story_.table_texts["KotodamaSetumei2:5"] = u"Found by the well.\r\nStill warm.";
  story_.table_texts["KotodamaSetumei2:6"] = u"Torn page.";
  OpenDebate(2, 5);
  cylinder_.Input(0, 1.0f);  // the explanation window
  EXPECT_EQ(cylinder_.GetPhase(), 19);
  EXPECT_FALSE(story_.debate_menu) << "closed while the window opens";
  EXPECT_EQ(std::u16string(cylinder_.GetDetailText()), u"Found by the well.Still warm.");
  const std::string window = Slot(BulletCylinderHud::kDetailDebate);
  EXPECT_TRUE(flash_.HasCall("RestartText " + window + " p_ktdm_detail"));
  Step(4);
  EXPECT_TRUE(story_.debate_menu) << "open again once the picture loaded";
  cylinder_.Input(4, 1.0f);
  EXPECT_EQ(std::u16string(cylinder_.GetDetailText()), u"Torn page.");
  cylinder_.Input(2, 1.0f);  // closed: the pictures are given back
  EXPECT_EQ(cylinder_.GetPhase(), 13);
  EXPECT_TRUE(story_.Noted("shown -"));
  EXPECT_EQ(cylinder_.GetImagePageCount(), 0);
}

TEST(BulletCylinderHintTest, TheSkillHintShowsOnTheRightBulletOnlyAfterARetryWithTheSkill) {
  const struct {
    int32_t retries;
    bool skill;
    int32_t right;
    int32_t shown;
  } cases[] = {{1, true, 5, 3}, {0, true, 5, 0}, {1, false, 5, 0}, {1, true, -1, 0}, {1, true, 6, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.retries << " " << c.skill << " " << c.right);
    BulletCylinderRig rig;
    rig.story_.retry_count = c.retries;
    rig.story_.right_bullet = c.right;
    if (c.skill) rig.story_.skills.insert("ABRACADABRA");
    rig.OpenDebate(2, 5);
    BulletCylinderHud& cylinder = rig.cylinder_;
    EXPECT_EQ(cylinder.GetHintState(), c.shown);
    if (c.shown == 0) continue;
    EXPECT_EQ(rig.flash_.LabelsOn(cylinder.GetSlot(BulletCylinderHud::kHint)).back(), "fl_in");
    cylinder.Input(4, 1.0f);  // off the right bullet: the hint stops
    rig.Step(12);
    EXPECT_EQ(cylinder.GetHintState(), 0);
    EXPECT_EQ(rig.flash_.LabelsOn(cylinder.GetSlot(BulletCylinderHud::kHint)).back(), "fl_stop");
  }
}

}  // namespace
