// The date mode's screens under their manager and the facade of the date
// mode: every screen stepped each frame, the HUD's readiness, every slot
// given back on deletion, and the story's requests reaching the screens
// (the three-way answer, the destination list's number, the diagnosis,
// the day banner's turns).
#include "adventure/vodeza_ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adventure/adv_ui_manager.h"
#include "media/bgm_visualizer_source.h"
#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

namespace {

VodezaDateRows DateRows() {
  VodezaDateRows rows;
  for (int32_t d = 0; d < 5; ++d) {
    char label[32];
    std::snprintf(label, sizeof(label), "VodezaDate%03d", d);
    rows.Add(label, d, d, 10 + d);
  }
  return rows;
}

class VodezaUiManagerTest : public ::testing::Test {
 protected:
  RecordingFlashSlots flash_;
  FakeVodezaHost host_;
  VodezaSoundLog sound_;
  BgmVisualizerSource music_;
};

TEST_F(VodezaUiManagerTest, StepsEveryScreenFromTheFirstFrameAndIsReadyOnceTheHudHasLoaded) {
  VodezaUiManager ui(flash_, host_, sound_, music_, DateRows());
  EXPECT_FALSE(ui.IsReady());
  ui.Update({});
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_3taku.ktc 11 -1"));
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_bgm.ktc 5 -1"));
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_day_US.ktc 5 -1"));
  EXPECT_EQ(flash_.CountCalls("Load flash/vodeza/vodeza_date_list"), 0) << "the list loads when opened";
  for (int i = 0; i < 3; ++i) ui.Update({});
  EXPECT_TRUE(ui.IsReady());
}

TEST_F(VodezaUiManagerTest, DeletingItReleasesEverySlotOfEveryOpenScreen) {
  const char16_t* texts[4] = {u"A", u"B", u"C", nullptr};
  const char16_t* lines[2] = {u"intro", u"verdict"};
  {
    VodezaUiManager ui(flash_, host_, sound_, music_, DateRows());
    for (int i = 0; i < 3; ++i) ui.Update({});
    ui.OpenChoice(3, 0, texts);
    ui.date_select().Open();
    ui.diagnosis().Start(lines, 2);
    for (int i = 0; i < 4; ++i) ui.Update({});
    EXPECT_GT(flash_.next_slot, 30) << "the list, the diagnosis and its cards loaded";
  }
  for (int32_t slot = 0; slot < flash_.next_slot; ++slot) EXPECT_FALSE(flash_.IsUsed(slot)) << slot;
}

// The facade of the date mode over the manager: AdvUiManager's own slots
// are the game's (none in a test), so only the date mode's are recorded.
// Slots by load order: 0-2 the date's message window (its conversation
// window, name plate and page icon), 3 the answers, 4-9 the HUD's packages
// (5 its panel), 10 and 11 the day banner and its change flash, then the
// bar copies.
constexpr int32_t kChangeSlot = 11;
constexpr int32_t kPanelSlot = 5;

class VodezaFacadeTest : public VodezaUiManagerTest {
 protected:
  void SetUp() override {
    const VodezaDateRows rows = DateRows();
    ui_.SetVodezaLinks(flash_, host_, music_, &rows);
    ASSERT_NE(ui_.GetVodezaUi(), nullptr);
    for (int i = 0; i < 3; ++i) ui_.Update();
  }
  AdvUiManager ui_{AdvUiManager::kKindVodeza};
};

TEST_F(VodezaFacadeTest, OnlyTheDateModeKindMakesItsScreens) {
  AdvUiManager adventure(AdvUiManager::kKindAdventure);
  adventure.SetVodezaLinks(flash_, host_, music_);
  EXPECT_EQ(adventure.GetVodezaUi(), nullptr);
}

TEST_F(VodezaFacadeTest, TheThreeWayAnswerComesFromTheWindow) {
  const char16_t* texts[4] = {u"Yes", u"Maybe", u"No", nullptr};
  ui_.ShowVodezaChoices(3, 0, 30, texts);
  char pick[AdvChoiceWindow::kPickCapacity] = {};
  EXPECT_FALSE(ui_.TakeVodezaPick(pick)) << "the player has not answered";
  EXPECT_EQ(ui_.IsBusy(), 1);
  VodezaChoiceWindow& window = ui_.GetVodezaUi()->choice();
  window.Update({});
  VodezaInput down;
  down.down = down.down_repeat = true;
  window.Update(down);
  VodezaInput decide;
  decide.decide = true;
  window.Update(decide);
  window.Update({});
  ASSERT_TRUE(ui_.TakeVodezaPick(pick));
  EXPECT_STREQ(pick, "Choice1");
  EXPECT_EQ(ui_.IsBusy(), 0);
}

TEST_F(VodezaFacadeTest, ACountTheWindowCannotShowAnswersAtOnce) {
  const char16_t* texts[4] = {u"Only", nullptr, nullptr, nullptr};
  ui_.ShowVodezaChoices(1, 0, 0, texts);
  char pick[AdvChoiceWindow::kPickCapacity] = {};
  EXPECT_TRUE(ui_.TakeVodezaPick(pick)) << "the story is never held on a window that cannot open";
}

TEST_F(VodezaFacadeTest, TheDestinationListGivesTheStoryItsNumber) {
  ui_.StartVodezaDiagnosis();  // mode 50: the destination list
  EXPECT_EQ(ui_.IsVodezaDiagnosisDone(), 0);
  VodezaDateSelect& list = ui_.GetVodezaUi()->date_select();
  for (int i = 0; i < 5 && list.state() != 5; ++i) ui_.Update();
  ASSERT_EQ(list.state(), 5);
  VodezaInput decide;
  decide.decide = true;
  list.Update(decide);
  for (int i = 0; i < 3; ++i) ui_.Update();
  EXPECT_EQ(ui_.IsVodezaDiagnosisDone(), 1);
  EXPECT_EQ(ui_.GetVodezaDiagnosisResult(), 10) << "VodezaDate.dat's number for destination 0";
}

TEST_F(VodezaFacadeTest, TheDiagnosisRunsOnTheStorysTexts) {
  const char16_t* lines[2] = {u"intro", u"verdict"};
  ui_.StartVodezaList(lines, 2);  // mode 51: the diagnosis
  EXPECT_EQ(ui_.IsVodezaListDone(), 0);
  VodezaDiagnosis& diagnosis = ui_.GetVodezaUi()->diagnosis();
  for (int i = 0; i < 15 && diagnosis.state() != 8; ++i) ui_.Update();
  ASSERT_EQ(diagnosis.state(), 8);
  VodezaInput cancel;
  cancel.cancel = true;
  diagnosis.Update(cancel);
  for (int i = 0; i < 3; ++i) ui_.Update();
  EXPECT_EQ(ui_.IsVodezaListDone(), 1);
}

struct BannerTurn {
  const char* name;
  int32_t mode, night, day, new_day;
  bool waits;
};

class VodezaFacadeBannerCases : public VodezaFacadeTest, public ::testing::WithParamInterface<BannerTurn> {};

TEST_P(VodezaFacadeBannerCases, TheStoryWaitsOnlyForTheTurnsOfTheCalendar) {
  const BannerTurn& c = GetParam();
  flash_.playing.insert(kChangeSlot);  // the change flash plays on
  ui_.SetVodezaNumbers(c.mode, c.night, c.day, c.new_day);
  ui_.Update();
  EXPECT_EQ(ui_.IsVodezaNumbersIdle(), c.waits ? 0 : 1);
  flash_.playing.clear();
  for (int i = 0; i < 3; ++i) ui_.Update();
  EXPECT_EQ(ui_.IsVodezaNumbersIdle(), 1);
  EXPECT_EQ(ui_.GetVodezaUi()->day_banner().day(), c.new_day);
}

INSTANTIATE_TEST_SUITE_P(Turns, VodezaFacadeBannerCases,
                         ::testing::Values(BannerTurn{"Show", 1, 0, 1, 1, false}, BannerTurn{"Hide", 0, 0, 1, 1, false},
                                           BannerTurn{"Evening", 2, 0, 1, 1, true},
                                           BannerTurn{"NextDay", 3, 1, 1, 2, true}),
                         [](const ::testing::TestParamInfo<BannerTurn>& info) { return std::string(info.param.name); });

TEST_F(VodezaFacadeTest, TheStorysFlagsShowTheHudsParts) {
  host_.items["item142"] = 1;
  ui_.ShowVisualiser("fl_in");
  ui_.ShowDrink("fl_in");
  ui_.ShowCasinoCoin("fl_in");
  ui_.ShowFieldHud(0);
  const VodezaHud& hud = ui_.GetVodezaUi()->hud();
  EXPECT_EQ(hud.slot_state(VodezaHud::kPanel), VodezaHud::kShown);
  EXPECT_EQ(hud.slot_state(VodezaHud::kDrink), VodezaHud::kShown);
  EXPECT_EQ(hud.slot_state(VodezaHud::kCoin), VodezaHud::kShown);
  EXPECT_EQ(hud.slot_state(VodezaHud::kTicket), VodezaHud::kReady) << "no ticket held";
  EXPECT_TRUE(flash_.HasCall("GotoLabelName " + std::to_string(kPanelSlot) + " fl_kansatu_in 1"));
}

}  // namespace
