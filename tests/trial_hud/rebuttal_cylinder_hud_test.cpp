// The rebuttal's cylinder over recorded flash calls: its nine players, the
// swords brought in and centred by their count, the inputs of the open and
// explaining cylinder, the shot that names no fired bullet, the explanation
// as one paragraph, and a debate of more bullets than the list's ten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial_hud/rebuttal_cylinder_hud.h"
#include "trial_hud_fake_story.h"

namespace {

// Swords that are made and loaded at once.
class ReadyPlates : public BulletPlateHost {
 public:
  bool IsPackageLoaded(const char* /*name*/) const override { return true; }
  int32_t CreateSprite(int32_t /*k*/) override { return next++; }
  int32_t CreateNameSprite(const char16_t* /*text*/, float* width) override {
    *width = 200.0f;
    return next++;
  }
  void SetDebateMenuPage(int32_t page) override { menu_page = page; }
  int32_t next = 0;
  int32_t menu_page = -2;
};

class RebuttalCylinderHudTest : public ::testing::Test {
 protected:
  // Prepared, brought in and opened: the cylinder takes input.
  void Open(int32_t bullets) {
    story_.debate_bullets.clear();
    for (int32_t i = 0; i < bullets; ++i) story_.debate_bullets.push_back(10 + i);
    hud_.Command(0);
    Steps(6, 7);
    ASSERT_EQ(hud_.GetPhase(), 7);
    hud_.Command(1);
    story_.input.cancel_held = true;  // the loading effect and the arrival hurried
    Steps(10, 9);
    story_.input = {};
    ASSERT_EQ(hud_.GetPhase(), 9);
    hud_.Command(2);
    Steps(20, 15);
    ASSERT_EQ(hud_.GetPhase(), 15);
  }
  void Steps(int32_t most, int32_t phase) {
    for (int32_t i = 0; i < most && hud_.GetPhase() != phase; ++i) hud_.Update();
  }
  std::vector<std::string> Cylinder() const { return flash_.LabelsOn(hud_.GetSlot(RebuttalCylinderHud::kCylinder)); }

  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  ReadyPlates plates_;
  RebuttalCylinderHud hud_{flash_, story_, plates_};
};

TEST_F(RebuttalCylinderHudTest, LoadsItsNinePlayers) {
  Open(3);
  for (const char* path : {"flash/trial/t_ktdm_detail_img.ktc", "flash/trial/t_hr_cylinder.ktc",
                           "flash/trial/t_kettei.ktc", "flash/trial/t_ktdm_time.ktc", "flash/trial/t_ktdm_detail.ktc",
                           "flash/trial/t_ktdm_detail_g.ktc", "flash/trial/t_ktdm_sele.ktc",
                           "flash/trial/t_bullet_in_ef_hr.ktc", "flash/trial/t_skill_shishinpui_US.ktc"})
    EXPECT_TRUE(flash_.HasCall(std::string("Load ") + path + " 6 -1")) << path;
  // The loading effect (slot 7, loaded eighth) draws in front of everything; it is gone once played.
  EXPECT_TRUE(flash_.HasCall("SetPriority 7 5220"));
  EXPECT_EQ(hud_.GetSlot(RebuttalCylinderHud::kLoadEffect), -1);
  // Brought in with "fl_in2", closed with "fl_switch_close", shown with "fl_in".
  const std::vector<std::string> labels = Cylinder();
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels.front(), "fl_in2");
  EXPECT_EQ(labels[labels.size() - 2], "fl_switch_close");
  EXPECT_EQ(labels.back(), "fl_in");
}

TEST_F(RebuttalCylinderHudTest, ListOffsetsByBulletCount) {
  const struct {
    int32_t bullets, count;
    float base_y;
  } cases[] = {{5, 5, 200.0f}, {4, 4, 250.0f}, {9, 9, 0.0f}, {10, 10, 0.0f}, {100, 10, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bullets);
    RebuttalCylinderHud hud(flash_, story_, plates_);
    story_.debate_bullets.clear();
    for (int32_t i = 0; i < c.bullets; ++i) story_.debate_bullets.push_back(i);
    hud.Command(0);
    for (int32_t i = 0; i < 6 && hud.GetPhase() != 7; ++i) hud.Update();
    ASSERT_EQ(hud.GetPhase(), 7);
    EXPECT_EQ(hud.GetBulletCount(), c.count);
    ASSERT_NE(hud.GetList(), nullptr);
    EXPECT_EQ(hud.GetList()->GetCount(), c.count);
    EXPECT_FLOAT_EQ(hud.GetList()->GetBaseY(), c.base_y);
    // Every sword in the list holds one of the debate's bullets.
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(hud.GetList()->Entry(i).bullet_id, i);
  }
}

// Each case: inputs (kind) from the open cylinder, the cylinder's labels
// they play, the phase after and the cursor.
struct InputCase {
  const char* name;
  std::vector<int32_t> kinds;
  std::vector<std::string> labels;
  int32_t phase;
  int32_t cursor;
};

TEST_F(RebuttalCylinderHudTest, Inputs) {
  const InputCase cases[] = {
      {"next turns after the sheath closes", {4}, {"fl_switch"}, 13, 1},
      {"open the explanation", {0}, {"fl_switch_open"}, 19, 0},
      {"previous and next while explaining", {0, 3, 4, 4}, {"fl_switch_open", "fl_sele_dn", "fl_sele_up", "fl_sele_up"},
       19, 1},
      {"close the explanation", {0, 2}, {"fl_switch_open", "fl_switch_close"}, 13, 0},
      {"fire", {1}, {"fl_ok"}, 17, 0},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    RebuttalCylinderHud hud(flash_, story_, plates_);
    story_.debate_bullets = {10, 11, 12};
    hud.Command(0);
    for (int32_t i = 0; i < 6 && hud.GetPhase() != 7; ++i) hud.Update();
    hud.Command(1);
    story_.input.cancel_held = true;
    for (int32_t i = 0; i < 10 && hud.GetPhase() != 9; ++i) hud.Update();
    story_.input = {};
    hud.Command(2);
    for (int32_t i = 0; i < 20 && hud.GetPhase() != 15; ++i) hud.Update();
    ASSERT_EQ(hud.GetPhase(), 15);
    flash_.ClearCalls();
    story_.notes.clear();
    for (int32_t kind : c.kinds) {
      hud.Input(kind, 400.0f);
      if (kind == 4 && hud.GetPhase() == 14) hud.Update();  // the sheath closes at once from 100 % in 4 frames
      for (int32_t i = 0; i < 4 && hud.GetPhase() == 14; ++i) hud.Update();
    }
    EXPECT_EQ(flash_.LabelsOn(hud.GetSlot(RebuttalCylinderHud::kCylinder)), c.labels);
    EXPECT_EQ(hud.GetPhase(), c.phase);
    EXPECT_EQ(hud.GetCursor(), c.cursor);
    EXPECT_EQ(hud.GetSelectedValue(), 10 + c.cursor);  // the id itself, never + 1000
    EXPECT_FALSE(story_.Noted("fired 10"));  // the rebuttal's shot names no fired bullet
  }
}

TEST_F(RebuttalCylinderHudTest, TheShotSlidesTheSwordOutAndTheFlowReleases) {
  Open(3);
  hud_.Input(1, 500.0f);
  EXPECT_EQ(hud_.GetList()->state, 12);
  for (int32_t i = 0; i < 10 && hud_.GetPhase() == 17; ++i) hud_.Update();
  EXPECT_EQ(hud_.GetPhase(), 18);
  EXPECT_EQ(hud_.GetList()->state, 15);
  hud_.Command(4);
  hud_.Update();
  EXPECT_EQ(hud_.GetPhase(), 0);
  EXPECT_EQ(hud_.GetList(), nullptr);
  for (int32_t p = 0; p < RebuttalCylinderHud::kPlayers; ++p) EXPECT_EQ(hud_.GetSlot(p), -1) << p;
}

TEST_F(RebuttalCylinderHudTest, ExplanationIsOneParagraph) {
  story_.table_texts["KotodamaSetumei1:11"] = u"First line\r\nsecond line";
  Open(3);
  hud_.Input(0, 0.0f);
  hud_.Input(4, 0.0f);
  EXPECT_EQ(std::u16string(hud_.GetDetailText()), u"First linesecond line");
  const std::string detail = std::to_string(hud_.GetSlot(RebuttalCylinderHud::kDetailDebate));
  EXPECT_TRUE(flash_.HasCall("RestartText " + detail + " p_ktdm_detail"));
}

}  // namespace
