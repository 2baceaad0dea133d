// The trial status HUD over recorded flash calls: the timer's digits, the
// gauges falling and refilling with their breaks, the kinds of 5, 7 and 10
// hearts, the speaker plate and its marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial_hud/trial_status_hud.h"
#include "trial_hud_fake_story.h"

namespace {

class TrialStatusHudTest : public ::testing::Test {
 protected:
  // Steps until the constructed elements are loaded (state 3).
  void Load(TrialStatusHud& hud) {
    for (int32_t i = 0; i < 3; ++i) hud.Update();
  }
  // What a child of an element's slot last showed.
  std::string Texture(int32_t slot, const std::string& child) {
    return flash_.LastCall("SetChildTextureByName " + std::to_string(slot) + " " + child + " ", "-");
  }
  std::string Visible(int32_t slot, const std::string& child) {
    return flash_.LastCall("SetChildVisible " + std::to_string(slot) + " " + child + " ", "-");
  }
  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
};

TEST_F(TrialStatusHudTest, TheTimerShowsMinutesSecondsAndFastDigits) {
  const struct {
    float frames;
    int32_t digits[7];
  } cases[] = {
      {3723.0f, {0, 1, 0, 2, 0, 3, 6}},
      {0.0f, {0, 0, 0, 0, 0, 0, 0}},
      {-90.0f, {0, 0, 0, 0, 0, 0, 0}},  // a timer run past its end shows 0, not a wrapped time
      {59.0f, {0, 0, 0, 0, 9, 9, 8}},
      {3600.0f * 61 + 1, {0, 1, 0, 0, 0, 1, 2}},
  };
  for (const auto& c : cases) {
    int32_t digits[7];
    TrialStatusHud::TimerDigits(c.frames, digits);
    for (int32_t n = 0; n < 7; ++n) EXPECT_EQ(digits[n], c.digits[n]) << c.frames << " child " << n;
  }

  TrialStatusHud hud(flash_, story_);
  Load(hud);
  hud.ShowTimer(3723.0f);
  Load(hud);  // loaded, then "fl_in"
  hud.Update();
  const int32_t timer = hud.GetSlot(TrialStatusHud::kTimer);
  ASSERT_GE(timer, 0);
  EXPECT_EQ(hud.GetState(TrialStatusHud::kTimer), 4);
  const char* shown[7] = {"000", "001", "000", "002", "000", "003", "006"};
  for (int32_t n = 0; n < 7; ++n) {
    char child[32], image[32];
    std::snprintf(child, sizeof(child), "_a_t_time_num_%03d", n);
    std::snprintf(image, sizeof(image), "t_time_num_%s.png", shown[n]);
    EXPECT_EQ(Texture(timer, child), image) << n;
  }
  EXPECT_EQ(Texture(timer, "_a_t_time_ico"), "t_time_ico_play.png");
  hud.SetTimerValue(-30.0f);
  EXPECT_FLOAT_EQ(hud.GetTimerValue(), 0.0f);
}

TEST_F(TrialStatusHudTest, TheVoiceFallsAUnitAFrameOrAtOnceWithItsBreaks) {
  for (const bool instant : {false, true}) {
    flash_.ClearCalls();
    story_.voice = 10000;
    TrialStatusHud hud(flash_, story_);
    Load(hud);
    hud.PlayElement(TrialStatusHud::kBase, "fl_in", 1);
    const int32_t heart = hud.GetSlot(TrialStatusHud::kHeart5);
    ASSERT_GE(heart, 0);
    story_.voice = 5000;  // 500 units down to 250
    if (instant) hud.SetInstantDrop(1);
    const std::string brk = "GotoLabelName " + std::to_string(heart) + " fl_break 1";
    int32_t frames = 0;
    const int32_t before = flash_.CountCalls(brk);
    while (hud.GetShownVoice() > 250 && frames < 1000) {
      hud.Update();
      ++frames;
    }
    EXPECT_EQ(frames, instant ? 1 : 250);
    EXPECT_EQ(flash_.CountCalls(brk) - before, 2) << "breaks at 400 and 300";
  }
}

TEST_F(TrialStatusHudTest, ReachingZeroPlaysNoBreakForTheLastHeart) {
  story_.voice = 2000;  // 100 units
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  hud.PlayElement(TrialStatusHud::kBase, "fl_in", 1);
  const std::string brk = "GotoLabelName " + std::to_string(hud.GetSlot(TrialStatusHud::kHeart5)) + " fl_break 1";
  story_.voice = 0;
  for (int32_t i = 0; i < 120; ++i) hud.Update();
  EXPECT_EQ(hud.GetShownVoice(), 0);
  EXPECT_EQ(flash_.CountCalls(brk), 0);
}

TEST_F(TrialStatusHudTest, TheMaximaChooseTheKindAndTheKindBoundsTheHearts) {
  const struct {
    int32_t max_voice;
    int32_t kind;
    const char* last_heart;  // the highest heart child the gauge touches
    const char* past;        // one past it, never touched
  } cases[] = {
      {10000, 0, "_a_heart_004", "_a_heart_005"},
      {14000, 1, "_a_heart_006", "_a_heart_007"},
      {20000, 2, "_a_heart_009", "_a_heart_010"},
      {12000, 0, "_a_heart_004", "_a_heart_005"},  // no kind of its own: the tables of kind 0 hold
      {40000, 0, "_a_heart_004", "_a_heart_005"},
  };
  for (const auto& c : cases) {
    flash_.ClearCalls();
    story_.max_voice = story_.voice = c.max_voice;
    TrialStatusHud hud(flash_, story_);
    Load(hud);
    hud.PlayElement(TrialStatusHud::kBase, "fl_in", 1);
    hud.Update();
    EXPECT_EQ(hud.GetHeartKind(), c.kind) << c.max_voice;
    const int32_t heart = hud.GetSlot(TrialStatusHud::kHeart5 + c.kind);
    ASSERT_GE(heart, 0) << c.max_voice;
    EXPECT_NE(Visible(heart, c.last_heart), "-") << c.max_voice;
    EXPECT_EQ(Visible(heart, c.past), "-") << c.max_voice;
    EXPECT_EQ(flash_.LastCall("SetChildPosition " + std::to_string(heart) + " " + c.past + " ", "-"), "-");
  }
  // A skill changing the maximum while the HUD exists swaps the heart element.
  story_.max_voice = story_.voice = 10000;
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  const int32_t five = hud.GetSlot(TrialStatusHud::kHeart5);
  story_.max_voice = 14000;
  hud.Update();
  EXPECT_TRUE(flash_.HasCall("Release " + std::to_string(five)));
  EXPECT_EQ(hud.GetState(TrialStatusHud::kHeart5), 0);
  EXPECT_GE(hud.GetState(TrialStatusHud::kHeart5 + 1), 1);
}

TEST_F(TrialStatusHudTest, GaugesComeInOnceAndHeartsOnlyLeaveTheStars) {
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  const int32_t star = hud.GetSlot(TrialStatusHud::kStar5);
  hud.PlayElement(TrialStatusHud::kBase, "fl_in", 0);
  EXPECT_EQ(hud.GetState(TrialStatusHud::kStar5), 3) << "hearts only: the stars stay out";
  const int32_t plays = flash_.CountCalls("GotoLabelName");
  hud.PlayElement(TrialStatusHud::kBase, "fl_in", 0);
  EXPECT_EQ(flash_.CountCalls("GotoLabelName"), plays) << "a second fl_in changes nothing";
  EXPECT_FALSE(flash_.HasCall("GotoLabelName " + std::to_string(star) + " fl_in 1"));
}

TEST_F(TrialStatusHudTest, TheSpeakerPlateShowsTheSubstitutedSpeakerAndTheMarks) {
  const struct {
    int32_t character, key, shown;
  } speakers[] = {{35, 0, 26}, {12, 356, 120}, {12, 345, 115}, {12, 999, 12}, {7, 356, 7}};
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  hud.ShowTimer(0.0f);
  hud.PlayElement(TrialStatusHud::kSpeaker, "fl_in", 1);
  const int32_t plate = hud.GetSlot(TrialStatusHud::kSpeaker);
  for (const auto& s : speakers) {
    hud.SetSpeaker(2, s.character, s.key);
    hud.Update();
    char image[40];
    std::snprintf(image, sizeof(image), "t_speaker_tx_%03d_US.png", s.shown);
    EXPECT_EQ(Texture(plate, "p_t_speaker_tx"), image) << s.character << "/" << s.key;
  }
  hud.SetStatementCount(5);
  hud.Update();
  for (int32_t i = 0; i < TrialStatusHud::kMarks; ++i) {
    char now[40], base[40];
    std::snprintf(now, sizeof(now), "_a_t_speaker_memori_now_%03d", i);
    std::snprintf(base, sizeof(base), "p_t_speaker_memori_base_%03d", i);
    EXPECT_EQ(Visible(plate, now), i == 2 ? "1" : "0") << i;
    EXPECT_EQ(Visible(plate, base), i < 5 && i != 2 ? "1" : "0") << i;
  }
}

TEST_F(TrialStatusHudTest, TheKokovektoDebateShowsFullHeartsAndItsOwnImages) {
  story_.debate_kind = 3;
  story_.voice = 3000;
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  hud.PlayElement(TrialStatusHud::kBase, "fl_in", 1);
  EXPECT_EQ(hud.GetShownVoice(), 500);
  hud.Update();
  const int32_t base = hud.GetSlot(TrialStatusHud::kBase);
  EXPECT_EQ(Texture(base, "p_t_status_base"), "t_status_base_both_koko.png");
  EXPECT_EQ(Texture(base, "p_t_status_tx"), "t_status_tx_koko_US.png");
  EXPECT_EQ(Texture(hud.GetSlot(TrialStatusHud::kSpeaker), "i_speaker_base_00"), "t_speaker_base_koko.png");
}

TEST_F(TrialStatusHudTest, SlashLabelsOutsideTheListAreIgnored) {
  TrialStatusHud hud(flash_, story_);
  hud.RequestSlash(0);
  Load(hud);
  const int32_t before = flash_.CountCalls("GotoLabel ");
  for (const int32_t index : {-1, 16, 100}) hud.PlaySlash(index);
  EXPECT_EQ(flash_.CountCalls("GotoLabel "), before);
  hud.PlaySlash(7);
  EXPECT_EQ(flash_.CountCalls("GotoLabel "), before + 1);
  hud.RequestSlash(1);
  EXPECT_EQ(hud.GetSlot(TrialStatusHud::kSlash), -1);
}

}  // namespace

// A machine slow to load: the timer's package is still loading when the spot
// selection that showed it closes (its "time plus" mark, loaded, is in). The
// hide is taken then: the mark leaves, and the load's end no longer brings
// the timer in (it stood over the vote and the tally with the frozen time).
// A later show brings it in as usual.
TEST_F(TrialStatusHudTest, ATimerHiddenWhileItLoadsStaysOutOnceLoaded) {
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  hud.ShowTimer(1200.0f);
  hud.Update();  // the timer and its mark are asked for
  const int32_t timer = hud.GetSlot(TrialStatusHud::kTimer);
  const int32_t plus = hud.GetSlot(TrialStatusHud::kTimePlus);
  ASSERT_GE(timer, 0);
  ASSERT_GE(plus, 0);
  flash_.pending.insert(timer);  // held loading
  for (int32_t frame = 0; frame < 3; ++frame) hud.Update();
  ASSERT_EQ(hud.GetState(TrialStatusHud::kTimer), 2);
  ASSERT_EQ(hud.GetState(TrialStatusHud::kTimePlus), 4);
  hud.SetTimerValue(1199.0f);  // the running time brings the mark in
  ASSERT_EQ(flash_.LabelsOn(plus), std::vector<std::string>{"fl_in"});

  hud.PlayElement(TrialStatusHud::kTimer, "fl_out", 1);  // the selection closes
  EXPECT_EQ(hud.GetTimerShown(), 0);
  EXPECT_EQ(flash_.LabelsOn(plus), (std::vector<std::string>{"fl_in", "fl_out"})) << "the mark stayed";

  flash_.pending.erase(timer);  // the load ends
  for (int32_t frame = 0; frame < 5; ++frame) hud.Update();
  EXPECT_TRUE(flash_.LabelsOn(timer).empty()) << "the load's end brought the hidden timer in";
  EXPECT_FALSE(flash_.HasCall("SetActive " + std::to_string(timer) + " 1"));
  EXPECT_EQ(hud.GetState(TrialStatusHud::kTimer), 3) << "loaded, out of sight";
  hud.SetTimerValue(1100.0f);
  EXPECT_EQ(flash_.LabelsOn(plus).size(), 2u) << "a hidden timer's mark stays out";

  // The next selection shows it: in at once, and its digits follow.
  hud.ShowTimer(600.0f);
  EXPECT_EQ(flash_.LabelsOn(timer), std::vector<std::string>{"fl_in"});
  EXPECT_EQ(hud.GetState(TrialStatusHud::kTimer), 4);
  hud.Update();
  EXPECT_EQ(Texture(timer, "_a_t_time_num_002"), "t_time_num_001.png");  // 10 seconds
  hud.Update();
  EXPECT_EQ(flash_.LabelsOn(timer), std::vector<std::string>{"fl_in"}) << "brought in once";

}

// Show, hide and show again while the timer loads: the last one holds, and
// the load's end brings the timer in once.
TEST_F(TrialStatusHudTest, TheLastOfShowAndHideAskedDuringTheLoadHolds) {
  TrialStatusHud hud(flash_, story_);
  Load(hud);
  hud.ShowTimer(1200.0f);
  hud.Update();
  const int32_t timer = hud.GetSlot(TrialStatusHud::kTimer);
  ASSERT_GE(timer, 0);
  flash_.pending.insert(timer);
  hud.Update();
  hud.PlayElement(TrialStatusHud::kTimer, "fl_out", 1);
  hud.ShowTimer(900.0f);
  EXPECT_EQ(hud.GetTimerShown(), 1);
  flash_.pending.erase(timer);
  for (int32_t frame = 0; frame < 4; ++frame) hud.Update();
  EXPECT_EQ(flash_.LabelsOn(timer), std::vector<std::string>{"fl_in"});
  EXPECT_EQ(hud.GetState(TrialStatusHud::kTimer), 4);
  EXPECT_EQ(Texture(timer, "_a_t_time_num_002"), "t_time_num_001.png");  // 15 seconds
}
