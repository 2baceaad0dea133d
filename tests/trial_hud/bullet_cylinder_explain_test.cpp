// The cylinder's explanation: the texts of the bullet under the cursor (the
// debate's as one paragraph), the picture pages in two buffers with their
// page turns, the question's guide lines, and the skill hint on the right
// bullet after a retry.
#include <gtest/gtest.h>

#include <string>

#include "support/recording_flash_slots.h"
#include "trial_hud/bullet_cylinder_hud.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud/trial_status_hud.h"
#include "trial_hud_fake_story.h"

namespace {

class BulletCylinderExplainTest : public ::testing::Test {
 protected:
  void Step(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) cylinder_.Update();
  }
  // The story's question over the held bullets, up to the choice.
  void OpenQuestion() {
    cylinder_.StartBulletChoice(0, u"Which?");
    for (int32_t i = 0; i < 10 && cylinder_.GetPhase() != 3; ++i) Step(1);
    ASSERT_EQ(cylinder_.GetPhase(), 3);
  }
  // The debate's cylinder open for input (the fly-in skipped).
  void OpenDebate() {
    story_.debate_kind = 0;
    cylinder_.SetMode(0);
    cylinder_.Command(0);
    Step(8);
    cylinder_.Command(1);
    story_.input.cancel_held = true;
    Step(4);
    story_.input.cancel_held = false;
    cylinder_.Command(2);
    Step(12);
    ASSERT_EQ(cylinder_.GetPhase(), 15);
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

  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  TrialStatusHud status_{flash_, story_};
  DebateHud debate_{flash_, story_};
  TruthBulletDraw draw_;
  BulletCylinderHud cylinder_{flash_, story_, draw_, status_, debate_};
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

TEST_F(BulletCylinderExplainTest, TheDebatesExplanationDropsLineBreaksAndFollowsTheUpgrade) {
  story_.debate_bullets = {5, 6};
  story_.upgrade = 1;
  story_.table_texts["KotodamaSetumei2:5"] = u"Found by the well.\r\nStill warm.";
  story_.table_texts["KotodamaSetumei2:6"] = u"Torn page.";
  OpenDebate();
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

TEST_F(BulletCylinderExplainTest, TheSkillHintShowsOnTheRightBulletOnlyAfterARetryWithTheSkill) {
  const struct {
    int32_t retries;
    bool skill;
    int32_t right;
    int32_t shown;
  } cases[] = {{1, true, 5, 3}, {0, true, 5, 0}, {1, false, 5, 0}, {1, true, -1, 0}, {1, true, 6, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.retries << " " << c.skill << " " << c.right);
    TrialHudFakeStory story;
    RecordingFlashSlots flash;
    TrialStatusHud status(flash, story);
    DebateHud debate(flash, story);
    BulletCylinderHud cylinder(flash, story, draw_, status, debate);
    story.debate_bullets = {5, 6};
    story.retry_count = c.retries;
    story.right_bullet = c.right;
    if (c.skill) story.skills.insert("ABRACADABRA");
    story.debate_kind = 0;
    cylinder.Command(0);
    for (int32_t i = 0; i < 8; ++i) cylinder.Update();
    cylinder.Command(1);
    story.input.cancel_held = true;
    for (int32_t i = 0; i < 4; ++i) cylinder.Update();
    story.input.cancel_held = false;
    cylinder.Command(2);
    for (int32_t i = 0; i < 12; ++i) cylinder.Update();
    ASSERT_EQ(cylinder.GetPhase(), 15);
    EXPECT_EQ(cylinder.GetHintState(), c.shown);
    if (c.shown == 0) continue;
    EXPECT_EQ(flash.LabelsOn(cylinder.GetSlot(BulletCylinderHud::kHint)).back(), "fl_in");
    cylinder.Input(4, 1.0f);  // off the right bullet: the hint stops
    for (int32_t i = 0; i < 12; ++i) cylinder.Update();
    EXPECT_EQ(cylinder.GetHintState(), 0);
    EXPECT_EQ(flash.LabelsOn(cylinder.GetSlot(BulletCylinderHud::kHint)).back(), "fl_stop");
  }
}

}  // namespace
