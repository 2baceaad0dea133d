// The date's HUD over recorded flash calls: its thirteen flashes and the
// bars' copies, the parts shown and hidden by the story, the ticket and
// coin digits, the bars' stillness and their follow of the music, the
// title, the night pictures and the player's hidden window.
#include "adventure/vodeza_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "media/bgm_visualizer_source.h"
#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

namespace {

// Slots by load order: 0 base, 1 panel, 2 bar 0, 3 drink, 4 ticket, 5 coins, 6-12 the bar copies.
constexpr int32_t kBar0Slot = 2, kDrinkSlot = 3, kTicketSlot = 4;

struct FixedMusic : BgmVisualizerSource {
  float level = 0.0f;
  void GetBgmVisualizer(float out[kLevelCount]) override {
    for (int32_t i = 0; i < kLevelCount; ++i) out[i] = level;
  }
};

class VodezaHudTest : public ::testing::Test {
 protected:
  void Load() {
    for (int i = 0; i < 3 && !hud_.IsLoaded(); ++i) hud_.Update();
    ASSERT_TRUE(hud_.IsLoaded());
    flash_.ClearCalls();
  }
  RecordingFlashSlots flash_;
  FakeVodezaHost host_;
  FixedMusic music_;
  VodezaHud hud_{flash_, host_, music_};
};

TEST_F(VodezaHudTest, LoadsThirteenFlashesWithSevenCopiesOfTheFirstBar) {
  host_.adventure_texts.resize(13, u"TICKETS");
  for (int i = 0; i < 3; ++i) hud_.Update();
  ASSERT_TRUE(hud_.IsLoaded());
  for (const char* line :
       {"Load flash/vodeza/vodeza_bgm_base_US.ktc 5 -1", "Load flash/vodeza/vodeza_bgm.ktc 5 -1",
        "Load flash/vodeza/vodeza_visualiser.ktc 5 -1", "Load flash/vodeza/vodeza_drink.ktc 5 -1",
        "Load flash/vodeza/vodeza_date_ticket.ktc 5 -1", "Load flash/adv/adv_casino_coin.ktc 5 -1",
        "SetPriority 1 4100", "ReserveSpriteLabels 1 10", "ReserveSpriteLabels 4 3", "ReserveSpriteLabels 5 9",
        "SetPosition 2 139 195", "SetRotation 2 -30", "SetPosition 12 270 185", "SetRotation 12 30",
        "SetClipMaskMode 0 1", "SetClipMaskMode 5 1"})
    EXPECT_TRUE(flash_.HasCall(line)) << line;
  EXPECT_EQ(flash_.CountCalls("CreateInstance 2 VISUALISER0_COPY -1"), 7);
  EXPECT_EQ(flash_.CountCalls("SetClipMaskMode 6 "), 0) << "the copies draw without the mask";
  char key[16];
  std::snprintf(key, sizeof(key), "#%08x", KtStringHash("vodeza_ticket"));
  EXPECT_TRUE(flash_.HasCall(std::string("SetDictionaryText 4 ") + key + " \"TICKETS\""));
  for (int32_t slot = 0; slot < 13; ++slot) EXPECT_TRUE(flash_.HasCall("SetActive " + std::to_string(slot) + " 0"));
}

TEST_F(VodezaHudTest, ACopyWaitsForTheFirstBar) {
  flash_.pending.insert(kBar0Slot);
  for (int i = 0; i < 3; ++i) hud_.Update();
  EXPECT_EQ(flash_.CountCalls("CreateInstance"), 0);
  EXPECT_FALSE(hud_.IsLoaded());
  flash_.pending.clear();
  for (int i = 0; i < 3; ++i) hud_.Update();
  EXPECT_TRUE(hud_.IsLoaded());
}

struct CounterCase {
  const char* name;
  int32_t part;
  int32_t tickets, drinks;
  int32_t slot;
  bool plays;
};

class VodezaHudCounterCases : public VodezaHudTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(VodezaHudCounterCases, ShowsACounterOnlyWhenTheItemIsHeld) {
  const CounterCase& c = GetParam();
  host_.items["item141"] = c.tickets;
  host_.items["item142"] = c.drinks;
  Load();
  hud_.PlayPart(c.part, "fl_in");
  hud_.Update();
  const std::string in = "GotoLabelName " + std::to_string(c.slot) + " fl_in 1";
  EXPECT_EQ(flash_.HasCall(in), c.plays);
  EXPECT_EQ(flash_.HasCall("SetActive " + std::to_string(c.slot) + " 1"), c.plays);
  hud_.PlayPart(c.part, "fl_out");
  const std::string out = "GotoLabelName " + std::to_string(c.slot) + " fl_out 1";
  EXPECT_EQ(flash_.HasCall(out), c.plays) << "a counter that never came in does not go";
}

INSTANTIATE_TEST_SUITE_P(Counters, VodezaHudCounterCases,
                         ::testing::Values(CounterCase{"Tickets", VodezaHud::kTicket, 12, 0, kTicketSlot, true},
                                           CounterCase{"NoTickets", VodezaHud::kTicket, 0, 5, kTicketSlot, false},
                                           CounterCase{"Drinks", VodezaHud::kDrink, 0, 2, kDrinkSlot, true},
                                           CounterCase{"NoDrinks", VodezaHud::kDrink, 3, 0, kDrinkSlot, false}),
                         [](const ::testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

TEST_F(VodezaHudTest, TwelveTicketsShowTheDigitsTwoOneAndZero) {
  host_.items["item141"] = 12;
  Load();
  hud_.Update();
  EXPECT_TRUE(flash_.HasCall("SetChildTextureByName 4 p_00 suuzi_02.png"));
  EXPECT_TRUE(flash_.HasCall("SetChildTextureByName 4 p_01 suuzi_01.png"));
  EXPECT_TRUE(flash_.HasCall("SetChildTextureByName 4 p_02 suuzi_00.png"));
}

TEST_F(VodezaHudTest, CoinsShowTheirDigitsFromTheUnitsOnceShown) {
  host_.coins = 1234;
  Load();
  hud_.Update();
  EXPECT_EQ(flash_.CountCalls("SetChildTextureIndex 5 "), 0) << "hidden coins are not written";
  hud_.PlayPart(VodezaHud::kCoin, "fl_in");
  hud_.Update();
  const int32_t expected[9] = {6, 5, 4, 3, 2, 2, 2, 2, 2};
  for (int32_t k = 0; k < 9; ++k)
    EXPECT_EQ(flash_.LastCall("SetChildTextureIndex 5 p_coin_no_" + std::to_string(k) + " "),
              std::to_string(expected[k]))
        << k;
}

TEST_F(VodezaHudTest, TheBarsStayStillThirtyFramesThenFollowTheMusic) {
  Load();
  music_.level = 1.0f;
  hud_.PlayPart(0, "fl_in");
  for (int i = 0; i < 28; ++i) hud_.Update();
  EXPECT_EQ(flash_.CountCalls("GotoLabelName 2 fl_in"), 0) << "still while the panel comes in";
  EXPECT_TRUE(flash_.HasCall("GotoLabelName 1 fl_in 1"));
  hud_.Update();
  EXPECT_EQ(hud_.show_counter(), 30);
  EXPECT_EQ(flash_.CountCalls("GotoLabelName 2 fl_in 1"), 1);
  EXPECT_EQ(flash_.CountCalls("GotoLabelName 9 fl_in 1"), 1);
  EXPECT_FLOAT_EQ(hud_.bar_level(0), 1.0f) << "0.15 a frame, at most 1";
  hud_.Update();
  EXPECT_EQ(flash_.LastCall("GotoFrame 2 "), "60 0");
  music_.level = 0.0f;
  hud_.Update();
  EXPECT_FLOAT_EQ(hud_.bar_level(3), 0.9f) << "a tenth of its level a frame";
  EXPECT_EQ(flash_.LastCall("GotoFrame 2 "), "54 0");
  hud_.PlayPart(0, "fl_out");
  hud_.Update();
  EXPECT_EQ(flash_.LastCall("GotoFrame 2 "), "0 1");
  EXPECT_EQ(hud_.slot_state(VodezaHud::kBar0), VodezaHud::kReady);
  EXPECT_TRUE(flash_.HasCall("GotoLabelName 0 fl_stop 1"));
}

TEST_F(VodezaHudTest, TheBarsRiseAtMostFifteenHundredthsAFrame) {
  Load();
  music_.level = 0.5f;
  hud_.PlayPart(0, "fl_in");
  hud_.Update();
  EXPECT_FLOAT_EQ(hud_.bar_level(0), 0.15f);
  hud_.Update();
  EXPECT_FLOAT_EQ(hud_.bar_level(0), 0.3f);
}

TEST_F(VodezaHudTest, TheTitleIsTheBgmLineTaggedWhileObserving) {
  host_.bgm_texts = {u"Zero", u"Harbour Lights"};
  host_.music_title = 1;
  Load();
  hud_.PlayPart(0, "fl_in");
  hud_.Update();
  char key[16];
  std::snprintf(key, sizeof(key), "#%08x", KtStringHash("vodeza_bgmtitle"));
  EXPECT_EQ(flash_.LastCall(std::string("SetDictionaryText 1 ") + key + " "), "\"Harbour Lights\"");
  hud_.ShowObservation(0);
  hud_.Update();
  EXPECT_TRUE(flash_.HasCall("GotoLabelName 1 fl_kansatu_in 1"));
  EXPECT_TRUE(flash_.HasCall("GotoLabelName 0 fl_kansatu_in_nomal 1"));
  EXPECT_EQ(flash_.LastCall(std::string("SetDictionaryText 1 ") + key + " "), "\"<CLT=cltNORMAL>Harbour Lights\"");
  host_.music_title = -1;
  hud_.Update();
  EXPECT_EQ(flash_.LastCall(std::string("SetDictionaryText 1 ") + key + " "), "\"\"");
}

TEST_F(VodezaHudTest, NightSwapsThePicturesOnceAndShowsTheStars) {
  Load();
  host_.night = 1;
  hud_.Update();
  for (const char* line : {"SetTextureItem 0 2 3", "SetTextureItem 1 1 2", "SetTextureItem 1 3 4",
                           "SetTextureFrom 2 0 2 1", "SetTextureFrom 12 0 2 1", "SetChildVisible 1 p_night_star_009 1"})
    EXPECT_TRUE(flash_.HasCall(line)) << line;
  hud_.Update();
  EXPECT_EQ(flash_.CountCalls("SetTextureItem 0 2 3"), 1);
}

TEST_F(VodezaHudTest, HidingTheWindowHidesEveryShownFlash) {
  Load();
  hud_.PlayPart(0, "fl_in");
  hud_.Update();
  EXPECT_EQ(flash_.LastCall("SetActive 1 "), "1");
  EXPECT_EQ(flash_.LastCall("SetActive 9 "), "1");
  host_.window_hidden = true;
  hud_.Update();
  EXPECT_EQ(flash_.LastCall("SetActive 1 "), "0");
  EXPECT_EQ(flash_.LastCall("SetActive 9 "), "0");
  host_.window_hidden = false;
  hud_.Update();
  EXPECT_EQ(flash_.LastCall("SetActive 1 "), "1");
  EXPECT_EQ(flash_.CountCalls("SetActive 5 "), 0) << "the coins were never shown";
}

TEST_F(VodezaHudTest, APackageThatCannotLoadIsLeftOut) {
  flash_.refused_paths.insert("flash/vodeza/vodeza_visualiser.ktc");
  for (int i = 0; i < 3; ++i) hud_.Update();
  EXPECT_TRUE(hud_.IsLoaded()) << "the story never waits on a missing part";
  EXPECT_EQ(flash_.CountCalls("CreateInstance"), 0);
  hud_.PlayPart(0, "fl_in");
  for (int i = 0; i < 40; ++i) hud_.Update();
}

TEST_F(VodezaHudTest, ReleaseGivesTheCopiesBackBeforeTheirSource) {
  Load();
  hud_.Release();
  const std::vector<std::string> calls = flash_.Calls();
  ASSERT_EQ(calls.size(), 13u);
  const auto at = [&calls](const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) - calls.begin();
  };
  for (int32_t copy = 6; copy <= 12; ++copy) EXPECT_LT(at("Release " + std::to_string(copy)), at("Release 2")) << copy;
}

}  // namespace
