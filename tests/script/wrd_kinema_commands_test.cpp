// The kinema and truth-bullet commands on a story run with character slots:
// what KNM, KNS, KWM, KTD and BUL record in the script state and what they
// ask of the exploration camera, the adventure facade, the flash UI, the
// screen effects and the quad animation screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "postprocess/buller_screen.h"
#include "save/save_data.h"
#include "save/save_table_fixture.h"
#include "support/log_capture.h"
#include "tables/experiance_data_table.h"
#include "tables/trial_tables.h"
#include "world/exploration/tansaku_manager.h"
#include "wrd_chara_fixture.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_kinema_commands_test {

namespace {

class WrdKinemaTest : public q7test::WrdCharaTest {
 public:
  void SetUp() override {
    WrdCharaTest::SetUp();
    kinema_params_ = q7test::LabelTableImage(
        "KnmFlashSet\tPRM\t0\nKnmAngleMaskSet\tPRM\t1\nKnmAngleBgSet\tPRM\t2\nKnmNotFreeze\tPRM\t1\nobj14\tPRM\t14\n");
    bullets_ = q7test::LabelTableImage(
        "kotodama_2_20\tKTD\t20\nkotodama_3_25\tKTD\t25\nbulletPlain\tKTD\t30\nbulletBig\tKTD\t205\n");
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelParam, kinema_params_.data(), kinema_params_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelWork, bullets_.data(), bullets_.size()));
    manager_->CreateAdvUi(0);
    state_->SetWork(1, q7test::kRobot);  // the hero of these scenes
  }
  void TearDown() override {
    TansakuManager::Destroy();
    BullerScreen::Destroy();
    WrdCharaTest::TearDown();
  }
  // Runs until the code's end, an error or `max` runs; the count of runs.
  int RunToEnd(int max = 20) {
    int runs = 0;
    const uint32_t length = manager_->GetReader(0)->GetCodeLength();
    while (runs < max && state_->pc[0] < length && !interpreter_->HasError()) {
      Run();
      ++runs;
    }
    return runs;
  }
  const AdvUiManager::KinemaView& Kinema() { return manager_->GetAdvUi()->GetKinemaView(); }
  const char* Layout(int pos) const { return reinterpret_cast<const char*>(state_->kinema_layout) + 100 * pos; }

  std::vector<uint8_t> kinema_params_, bullets_;
};

const TansakuManager::CameraAim& WrdKinemaCommandsAim(int view) { return TansakuManager::GetInstance()->GetCameraAim(view); }

TEST_F(WrdKinemaTest, ACharacterMoveSetsTheHoldAndTheBlurByItsTime) {
  const struct {
    int16_t move;
    float speed;
    int32_t hold, effect, rise;
  } cases[] = {
      {30, 1.0f, 22, 6, 15},   // one of the divided times: a blur in and out
      {45, 1.0f, 37, -1, 0},   // not one of them: taken as it is, no blur
      {30, 6.0f, 0, -1, 0},    // fast-forward: no move at all
      {120, 2.0f, 22, 6, 30},  // 120 / 2 = 60 frames of blur, then 60 / 2 for the hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    TearDown();
    SetUp();
    Ready(q7test::kAsha, 5);
    Load("KNM 1 0 chrAsha 5 fl_chara_move\n");
    state_->SetWork(11, c.move);
    manager_->Story().speed_factor = c.speed;
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(interpreter_->hold_countdown, c.hold);
    EXPECT_EQ(state_->screen_effect_id[4], c.effect);
    EXPECT_EQ(runtime_->screen_effect[4].in_frames, c.rise);
    EXPECT_EQ(runtime_->screen_effect[4].out_frames, c.rise);
    EXPECT_EQ(state_->kinema_chara[1], q7test::kAsha);
    EXPECT_FLOAT_EQ(state_->kinema_position_height[1], 35.0f);
    EXPECT_EQ(WrdKinemaCommandsAim(1).mode, TansakuManager::kCameraChara);
    EXPECT_STREQ(state_->kinema_text[1], "");  // not played on the position
  }
}

TEST_F(WrdKinemaTest, AnInLabelAfterCamInMoveTakesTheMoveTimeAndDropsTheDistance) {
  Ready(q7test::kAsha, 5);
  Load("KNM 0 0 chrAsha 5 fl_Left_in\n");
  interpreter_->kinema_camera_flags[0] = 1;  // as CAM "CamFlgKnmInMove" leaves it
  state_->kinema_distance[0] = 3.0f;
  state_->SetWork(11, 20);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(interpreter_->kinema_camera_flags[0], 0);
  EXPECT_FLOAT_EQ(state_->kinema_distance[0], 0.0f);
  EXPECT_EQ(WrdKinemaCommandsAim(0).frames, 20);
  EXPECT_EQ(interpreter_->hold_countdown, 12);
  EXPECT_STREQ(Layout(0), "Left");
  EXPECT_EQ(state_->kinema_text_shown[0], 1);
  EXPECT_STREQ(state_->kinema_text[0], "fl_Left_in");
  EXPECT_STREQ(Kinema().label[0], "fl_Left_in");
  EXPECT_EQ(Kinema().chara[0], q7test::kAsha);
  EXPECT_EQ(state_->name_plate[0], q7test::kAsha);
  EXPECT_EQ(state_->name_plate[1], q7test::kAsha);
  EXPECT_EQ(manager_->GetAdvUi()->GetShownKinemaPosition(), 0);
}

TEST_F(WrdKinemaTest, LabelsGiveTheLayoutWordAndTheWindowFlag) {
  const struct {
    const char* label;
    const char* layout;
    int32_t shown;
  } cases[] = {
      {"fl_Twosplit_in", "Twosplit", 1}, {"fl_Right_in_2", "Center", 1}, {"fl_Right_fadein", "Right", 1},
      {"fl_Left_Right_move", "Right", 1}, {"fl_push_up", "Old", 1},      {"fl_Left_out", "Old", 0},
      {"fl_chara_move", "Old", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    Ready(q7test::kAsha, 5);
    std::strcpy(reinterpret_cast<char*>(state_->kinema_layout), "Old");
    state_->kinema_text_shown[0] = 1;
    Load(std::string("KNM 0 0 chrAsha 5 ") + c.label + "\n");
    RunToEnd();
    EXPECT_EQ(Error(), "");
    EXPECT_STREQ(Layout(0), c.layout);
    EXPECT_EQ(state_->kinema_text_shown[0], c.shown);
  }
}

TEST_F(WrdKinemaTest, ChangeLabelsExchangeTwoPositions) {
  Ready(q7test::kAsha, 5);
  const int16_t charas[3] = {q7test::kAsha, q7test::kMasker, q7test::kIdler};
  for (int i = 0; i < 3; ++i) {
    state_->kinema_chara[i] = charas[i];
    state_->kinema_distance[i] = 1.0f + i;
    state_->kinema_height_offset[i] = 0.1f * i;
  }
  state_->kinema_kind[1] = 1;  // an object on position 1
  Load("KNM 0 0 chrAsha 5 fl_Right_change_R\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->kinema_chara[0], q7test::kAsha);
  EXPECT_FLOAT_EQ(state_->kinema_distance[0], 1.0f);
  EXPECT_EQ(state_->kinema_chara[1], q7test::kIdler);
  EXPECT_EQ(state_->kinema_chara[2], q7test::kMasker);
  EXPECT_EQ(state_->kinema_kind[1], 0);
  EXPECT_EQ(state_->kinema_kind[2], 1);
  EXPECT_FLOAT_EQ(state_->kinema_distance[1], 3.0f);
  EXPECT_FLOAT_EQ(state_->kinema_height_offset[2], 0.1f);
  EXPECT_FLOAT_EQ(state_->kinema_position_height[2], 50.0f);
  // Both aimed at once: the character with its offset, the object as it is.
  EXPECT_EQ(WrdKinemaCommandsAim(1).mode, TansakuManager::kCameraChara);
  EXPECT_EQ(WrdKinemaCommandsAim(1).frames, 0);
  EXPECT_FLOAT_EQ(WrdKinemaCommandsAim(1).distance, 3.0f + 2.7f);
  EXPECT_EQ(WrdKinemaCommandsAim(2).mode, TansakuManager::kCameraObj);
  EXPECT_EQ(WrdKinemaCommandsAim(2).target, q7test::kMasker);
  for (int pos = 1; pos <= 2; ++pos) {
    EXPECT_STREQ(state_->kinema_text[pos], "fl_Right_change_R");
    EXPECT_STREQ(Kinema().label[pos], "fl_Right_change_R");
  }
}

TEST_F(WrdKinemaTest, TheRunEndsForFadeoutAndDestroy) {
  const struct {
    const char* script;
    int runs;
    int16_t pause;
  } cases[] = {
      {"KNM 0 0 chrAsha 5 fl_fadeout\nKNM 1 0 chrAsha 5 fl_non\n", 2, 11},
      {"KNM 0 0 chrAsha 5 fl_destroy\nKNM 1 0 chrAsha 5 fl_non\n", 2, 0},
      {"KNM 0 0 chrAsha 5 fl_non\nKNM 1 0 chrAsha 5 fl_non\n", 1, 0},
      // A position past the three only takes the label's outcome (no character looked up).
      {"KNM 7 0 chrNobody 5 fl_fadeout\n", 1, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    Ready(q7test::kAsha, 5);
    Load(c.script);
    EXPECT_EQ(RunToEnd(), c.runs);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(state_->GetWork(5), c.pause);
  }
}

TEST_F(WrdKinemaTest, ANewAnimationWaitsForTheSlot) {
  const int32_t slot = Ready(q7test::kAsha, 5);
  Load("KNM 2 0 chrAsha 6 fl_non\n");
  Run();
  EXPECT_EQ(state_->pc[0], 0);  // waits on its own opcode
  EXPECT_EQ(state_->chara_anim[slot][0], 6);
  for (int i = 0; i < 10 && state_->pc[0] == 0; ++i) {
    SlotFrame();
    Run();
  }
  EXPECT_GT(state_->pc[0], 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->name_plate[2], 6);
  EXPECT_EQ(Kinema().chara[2], q7test::kAsha);
}

TEST_F(WrdKinemaTest, TheHeroStandsAtThePositionsCamera) {
  const int32_t slot = Ready(q7test::kRobot, 5);
  CameraManager::GetInstance()->GetCamera(2)->GetLookAt()->SetEye(4.0f, 1.0f, -2.0f);
  CameraManager::GetInstance()->GetCamera(2)->GetLookAt()->SetTarget(5.0f, 1.0f, -2.0f);  // looking along +x
  Load("KNM 2 0 chrRobot 5 fl_non\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Error(), "");
  EXPECT_FLOAT_EQ(state_->kinema_position_height[2], 45.0f);
  EXPECT_EQ(state_->hero_position_set, 1);
  EXPECT_FLOAT_EQ(state_->hero_position[0], 4.0f);
  EXPECT_FLOAT_EQ(state_->hero_position[2], -2.0f);
  EXPECT_FLOAT_EQ(state_->hero_angle, 90.0f);
  CharaModel* model = ModelOf(slot);
  ASSERT_NE(model, nullptr);
  EXPECT_FLOAT_EQ(model->position[0], 4.0f);
  EXPECT_FLOAT_EQ(model->rotation[1], 90.0f);
  EXPECT_EQ(model->billboard_flag, 0);
  EXPECT_EQ(state_->chara_visible[slot], 1);
}

TEST_F(WrdKinemaTest, AnObjectOnAPositionIsAimedAtAsAnObject) {
  Load("KNM 1 0 obj14 CamSetModeObj fl_non\nKNM 2 0 obj14 CamSetModeDoor fl_non\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->kinema_chara[1], 14);
  EXPECT_EQ(state_->kinema_kind[1], 1);
  EXPECT_EQ(WrdKinemaCommandsAim(1).mode, TansakuManager::kCameraObj);
  EXPECT_EQ(WrdKinemaCommandsAim(1).target, 14);
  EXPECT_EQ(WrdKinemaCommandsAim(1).frames, 0);
  EXPECT_EQ(Kinema().chara[1], -1);
  EXPECT_EQ(WrdKinemaCommandsAim(2).mode, TansakuManager::kCameraDoor);
}

TEST_F(WrdKinemaTest, KwmMovesTheWindowsThatShowAnotherLayout) {
  const char* layouts[3] = {"Left", "Center", ""};
  for (int pos = 0; pos < 3; ++pos) {
    std::strcpy(reinterpret_cast<char*>(state_->kinema_layout) + 100 * pos, layouts[pos]);
    state_->kinema_text_shown[pos] = 1;
  }
  Load("KWM Center\nKWM ThisLayoutWordIsFarTooLongForAnyMoveLabelAtAll\n");
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_EQ(Error(), "");
  EXPECT_STREQ(Kinema().label[0], "fl_Left_Center_move");
  EXPECT_STREQ(state_->kinema_text[0], "Left");
  EXPECT_STREQ(Layout(0), "Center");
  EXPECT_STREQ(Kinema().label[1], "");  // it had the layout already
  EXPECT_STREQ(Layout(2), "");          // no window there
}

TEST_F(WrdKinemaTest, KwmReadsLayoutWordsOfASaveFileWithinTheirFields) {
  // Positions 0 and 2 hold 100 letters without a terminator (as a save file
  // may hand them over); position 1 a word of its own.
  char* layouts = reinterpret_cast<char*>(state_->kinema_layout);
  std::memset(layouts, 'A', 100);
  std::strcpy(layouts + 100, "Left");
  std::memset(layouts + 200, 'B', 100);
  for (int pos = 0; pos < 3; ++pos) state_->kinema_text_shown[pos] = 1;
  Load("KWM Center\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Error(), "");
  EXPECT_STREQ(Kinema().label[0], "");  // no move label fits: left as it is
  EXPECT_EQ(std::string(layouts, 100), std::string(100, 'A'));
  EXPECT_STREQ(Kinema().label[1], "fl_Left_Center_move");
  EXPECT_STREQ(Layout(1), "Center");
  EXPECT_STREQ(Kinema().label[2], "");
  EXPECT_EQ(std::string(layouts + 200, 100), std::string(100, 'B'));
}

TEST_F(WrdKinemaTest, KnsKeepsTheKinemaValues) {
  Load("KNS KnmAngleMaskSet 1 2 3 4\nKNS KnmNotFreeze 7 8 65535 0\nKNS KnmFlashSet 5 6 7 0\nKNS KnmSideways 9 9 9 9\n");
  EXPECT_EQ(RunToEnd(), 4);
  EXPECT_EQ(Error(), "");
  const int32_t expected[12] = {5, 6, 7, 1, 2, 3, 0, 0, 0, 7, 8, -1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(state_->kns_values[i], expected[i]) << i;
  EXPECT_EQ(Kinema().angle_mask[3], 4);
  EXPECT_EQ(Kinema().not_freeze[2], -1);
  EXPECT_EQ(Kinema().flash[0], 5);
  EXPECT_EQ(state_->kinema_current, 0);
}

TEST_F(WrdKinemaTest, AKnsKeywordTheTableLacksStillActsAndIsLogged) {
  kinema_params_ = q7test::LabelTableImage("KnmAngleBgSet\tPRM\t2\n");
  ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelParam, kinema_params_.data(), kinema_params_.size()));
  state_->kinema_current = 1;
  Load("KNS KnmFlashSet 5 6 7 0\n");
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(RunToEnd(), 1); });
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->kns_values[0], 5);
  EXPECT_EQ(state_->kns_values[2], 7);
  EXPECT_EQ(Kinema().flash[1], 6);
  EXPECT_EQ(state_->kinema_current, 1);  // only the position needs the table
  EXPECT_NE(log.find("KNS at 0000: \"KnmFlashSet\" is in no param_label.dat"), std::string::npos) << log;

  Load("KNS KnmAngleBgSet 1 2 3 4\n");
  RunToEnd();
  EXPECT_EQ(state_->kinema_current, 2);
  EXPECT_EQ(state_->kns_values[6], 1);
}

TEST_F(WrdKinemaTest, KtdShowsTruthBulletsAndKeepsTheLastOne) {
  const struct {
    const char* script;
    int16_t shown;
    const char* last;
  } cases[] = {
      {"KTD kotodama_2_20 fl_in\n", 20, "kotodama_2_04"},
      {"KTD kotodama_3_25 fl_in\n", 25, "kotodama_3_13"},
      {"KTD bulletPlain fl_in\n", 30, "bulletPlain"},
      {"KTD bulletBig fl_in\n", 205, ""},  // shown, never kept
      {"KTD bulletPlain fl_in\nKTD bulletPlain fl_out\n", -1, ""},
      {"KTD bulletPlain on\nKTD bulletPlain off\nKTD bulletPlain Level2\n", -1, ""},  // list words only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    Load(c.script);
    RunToEnd();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(state_->ktd_flash_id, c.shown);
    EXPECT_STREQ(state_->last_ktd_name, c.last);
  }
  Load("KTD bulletNowhere fl_in\n");
  RunToEnd();
  EXPECT_EQ(Error(), "KTD: truth bullet \"bulletNowhere\" is in no wak_label.dat");
}

// KTD and the player's list and experience: the resident bullet table and
// the experience table written by our table writers.
class WrdKtdListTest : public WrdKinemaTest, public q7test::ResidentRows {
 public:
  void SetUp() override {
    WrdKinemaTest::SetUp();
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    SaveData::ResetKotodama();
    ResidentRows::Load(
        KotodamaTable::Get(resident_), 1,
        {{"kotodama_2_20", 1}, {"kotodama_2_04", 2}, {"kotodama_3_25", 3}, {"bulletPlain", 4}, {"bulletBig", 5}});
    std::string error;
    ASSERT_TRUE(DatBuildFromText("ラベル:LABEL\t経験値:u16\nGetKotodama\t12\n", &experience_image_, &error)) << error;
    ASSERT_TRUE(ExperianceDataTable::GetInstance()->Load(experience_image_.data(), experience_image_.size()));
    ExperianceDataTable::SetReceiver(&experience_);
  }
  void TearDown() override {
    ExperianceDataTable::SetReceiver(nullptr);
    ExperianceDataTable::GetInstance()->Reset();
    GameResidentManager::Destroy();
    WrdKinemaTest::TearDown();
  }
  void Script(const std::string& text) { WrdKinemaTest::Load(text); }
  std::vector<std::string> List() const {
    std::vector<std::string> list;
    for (int i = 0; SaveData::GetKotodamaLabel(i) != nullptr; ++i) list.push_back(SaveData::GetKotodamaLabel(i));
    return list;
  }

  class RecordingExperience final : public ExperienceReceiver {
   public:
    void AddExperience(uint32_t n) override { added.push_back(n); }
    std::vector<uint32_t> added;
  };
  RecordingExperience experience_;
  std::vector<uint8_t> experience_image_;
};

TEST_F(WrdKtdListTest, BulletsEnterTheListAndTheirOutGivesExperience) {
  using Strings = std::vector<std::string>;
  const struct {
    const char* script;
    Strings list;
    uint8_t plain_state;
    std::vector<uint32_t> experience;
  } cases[] = {
      {"KTD bulletPlain on\nKTD kotodama_2_20 on\nKTD kotodama_3_25 on\nKTD bulletBig on\n",
       Strings{"bulletPlain"},
       0,
       {}},  // the stand-ins and the special bullets never enter
      {"KTD bulletPlain fl_in\nKTD kotodama_2_20 fl_in\nKTD bulletBig fl_in\n", Strings{"bulletPlain"}, 0, {}},
      {"KTD bulletPlain on\nKTD bulletPlain off\n", Strings{"bulletPlain"}, 0, {}},
      {"KTD bulletPlain on\nKTD bulletPlain alloff\n", Strings{}, 0, {}},
      {"KTD bulletPlain on\nKTD bulletPlain Level2\n", Strings{"bulletPlain"}, 1, {}},
      {"KTD bulletPlain Level3\n", Strings{}, 2, {}},
      {"KTD bulletPlain fl_in\nKTD bulletPlain fl_out\n", Strings{"bulletPlain"}, 0, {12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    Script(c.script);
    RunToEnd();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(List(), c.list);
    EXPECT_EQ(SaveData::GetKotodamaState("bulletPlain"), c.plain_state);
    EXPECT_EQ(experience_.added, c.experience);
  }
}

TEST_F(WrdKtdListTest, TheOutWaitsForTheBulletsFlashAndFailsWhenItCannotLoad) {
  Script("KTD bulletPlain fl_in\nKTD bulletPlain fl_out\n");
  Run();  // the in: a new bullet starts loading and is done
  AdvFlashUi* ui = manager_->GetFlashUi();
  ui->SetElementState(AdvFlashUi::kElementKtd, 0, AdvFlashUi::kElementLoading);
  EXPECT_EQ(ui->IsIdle(), 0);
  const uint32_t out = state_->pc[0];
  Run();
  EXPECT_EQ(state_->pc[0], out);  // the out waits on the flash
  EXPECT_TRUE(experience_.added.empty());
  ui->SetElementState(AdvFlashUi::kElementKtd, 0, AdvFlashUi::kElementFailed);
  Run();
  EXPECT_EQ(Error(), "KTD waits on truth bullet 30, which cannot load");
  EXPECT_STREQ(ui->GetFailedElement(), "truth bullet 30");
  EXPECT_TRUE(experience_.added.empty());
}

TEST_F(WrdKinemaTest, BulStartsTheQuadAnimationInFrames) {
  Load("BUL 960 540 2.5 255 51 0 255 0.5\n");
  EXPECT_EQ(RunToEnd(), 1);
  const BullerScreen::Animation& a = BullerScreen::GetInstance()->GetAnimation();
  EXPECT_EQ(a.active, 1);
  EXPECT_FLOAT_EQ(a.frames, 30.0f);
  EXPECT_FLOAT_EQ(a.point[0], 960.0f);
  EXPECT_FLOAT_EQ(a.speed, 2.5f);
  EXPECT_FLOAT_EQ(a.color[1], 0.2f);
  BullerScreen::GetInstance()->Close();
  EXPECT_EQ(BullerScreen::GetInstance()->GetAnimation().active, 0);
}

}  // namespace

}  // namespace wrd_kinema_commands_test
