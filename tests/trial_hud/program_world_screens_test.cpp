// The program world's choice window and overlay against a recording flash
// player and a story whose input the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial_hud/program_world_story.h"
#include "trial_hud/program_world_ui.h"

namespace {

struct FakeWorldStory : ProgramWorldStory {
  TrialHudInput input;
  bool play = false;
  bool menu = false;
  bool hidden = false;
  float bgm[kBgmBands] = {};
  std::vector<std::string> jumps, sounds;
  int32_t ended = 0;
  int32_t font_flag = 0;

  TrialHudInput ReadInput() const override { return input; }
  bool ChoicesOpen() const override { return play; }
  bool IsMenuOpen() const override { return menu; }
  void JumpToLabel(const char* label) override { jumps.emplace_back(label); }
  void EndChoice() override { ++ended; }
  void PlaySe(const char* cue, float /*volume*/) override { sounds.emplace_back(cue); }
  void BgmLevels(float out[kBgmBands]) const override {
    for (int32_t i = 0; i < kBgmBands; ++i) out[i] = bgm[i];
  }
  bool IsWindowHidden() const override { return hidden; }
  void SetFontTextFlag(int32_t on) override { font_flag = on; }
  bool IsPackageLoaded(const char* /*name*/) const override { return true; }
};

std::string Hex(const char* key) {
  char out[16];
  std::snprintf(out, sizeof(out), "#%08x", KtStringHash(key));
  return out;
}

class ProgramWorldChoiceTest : public testing::Test {
 protected:
  void Press(bool TrialHudInput::*button) {
    story_.input = {};
    story_.input.*button = true;
    choice_.Update();
    story_.input = {};
  }
  void OpenLoaded(int32_t count, const char16_t* const texts[4]) {
    choice_.Update();
    choice_.Update();
    ASSERT_TRUE(choice_.IsIdle());
    choice_.Open(count, 10, texts);
    story_.play = true;
    choice_.Update();
    ASSERT_EQ(choice_.GetState(), ProgramWorldChoice::kInput);
  }

  RecordingFlashSlots flash_;
  FakeWorldStory story_;
  ProgramWorldChoice choice_{flash_, story_};
};

TEST_F(ProgramWorldChoiceTest, OptionsFillTheKeysFromTheEnd) {
  struct Case {
    int32_t count;
    std::vector<const char*> used, cleared;
    const char* in;
  };
  const Case cases[] = {
      {2, {"vodeza_sentaku_001", "vodeza_sentaku_002"}, {"adv_choices_text_003", "vodeza_sentaku_000"}, "fl_in_2"},
      {3, {"vodeza_sentaku_000", "vodeza_sentaku_001", "vodeza_sentaku_002"}, {"adv_choices_text_003"}, "fl_in"},
      {4, {"adv_choices_text_003", "vodeza_sentaku_000", "vodeza_sentaku_001", "vodeza_sentaku_002"}, {}, "fl_in_4"},
      {9, {"adv_choices_text_003", "vodeza_sentaku_000", "vodeza_sentaku_001", "vodeza_sentaku_002"}, {}, "fl_in_4"},
  };
  const char16_t* texts[4] = {u"North", u"South", u"East", u"West"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    RecordingFlashSlots flash;
    FakeWorldStory story;
    ProgramWorldChoice choice(flash, story);
    choice.Update();
    choice.Update();
    choice.Open(c.count, 5, texts);
    EXPECT_EQ(choice.GetTimeFrames(), 300);
    const int32_t slot = choice.GetSlot();
    ASSERT_EQ(flash.LabelsOn(slot), std::vector<std::string>{c.in});
    for (size_t i = 0; i < c.used.size(); ++i) {
      const std::string shown = "<CLT=09>" + std::string(i == 0 ? "North" : i == 1 ? "South" : i == 2 ? "East" : "West");
      EXPECT_TRUE(flash.HasCall("SetDictionaryText " + std::to_string(slot) + " " + Hex(c.used[i]) + " \"" + shown +
                                "\""))
          << c.used[i];
    }
    for (const char* key : c.cleared) {
      EXPECT_TRUE(flash.HasCall("RemoveDictionaryText " + std::to_string(slot) + " " + Hex(key))) << key;
    }
    EXPECT_EQ(story.font_flag, c.count == 3 ? 1 : 0);
  }
}

TEST_F(ProgramWorldChoiceTest, CursorWrapsAndDecideJumpsAfterTheTimeline) {
  const char16_t* texts[4] = {u"A", u"B", u"C", nullptr};
  OpenLoaded(3, texts);
  const int32_t slot = choice_.GetSlot();
  Press(&TrialHudInput::up_pressed);  // from the first to the last
  EXPECT_EQ(choice_.GetCursor(), 2);
  EXPECT_EQ(flash_.LabelsOn(slot).back(), "fl_wait_002");
  Press(&TrialHudInput::down_pressed);  // from the last to the first
  EXPECT_EQ(choice_.GetCursor(), 0);
  Press(&TrialHudInput::down_pressed);
  EXPECT_EQ(choice_.GetCursor(), 1);
  EXPECT_EQ(story_.sounds, (std::vector<std::string>{"Q7_SE_005", "Q7_SE_005", "Q7_SE_005"}));
  flash_.playing.insert(slot);
  Press(&TrialHudInput::decide);
  EXPECT_EQ(flash_.LabelsOn(slot).back(), "fl_ok_001");
  EXPECT_EQ(story_.sounds.back(), "Q7_SE_001");
  EXPECT_TRUE(choice_.IsChosen(ProgramWorldChoice::KeySlot(3, 1)));
  // The jump waits for the chosen label's timeline.
  choice_.Update();
  EXPECT_TRUE(story_.jumps.empty());
  flash_.playing.erase(slot);
  choice_.Update();
  EXPECT_EQ(story_.jumps, std::vector<std::string>{"Choice1"});
  EXPECT_EQ(story_.ended, 1);
  EXPECT_TRUE(choice_.IsIdle());
  EXPECT_EQ(choice_.GetCount(), 0);
}

TEST_F(ProgramWorldChoiceTest, TwoAndFourOptionLabels) {
  const char16_t* texts[4] = {u"A", u"B", u"C", u"D"};
  OpenLoaded(2, texts);
  Press(&TrialHudInput::down_pressed);
  EXPECT_EQ(flash_.LabelsOn(choice_.GetSlot()).back(), "fl_sele_2_2");
  Press(&TrialHudInput::decide);
  EXPECT_EQ(flash_.LabelsOn(choice_.GetSlot()).back(), "fl_ok_2_2");
  choice_.Update();
  choice_.Open(4, 0, texts);
  choice_.Update();
  Press(&TrialHudInput::up_pressed);
  EXPECT_EQ(flash_.LabelsOn(choice_.GetSlot()).back(), "fl_sele_4_4");
  Press(&TrialHudInput::decide);
  EXPECT_EQ(flash_.LabelsOn(choice_.GetSlot()).back(), "fl_ok_4_4");
  choice_.Update();
  EXPECT_EQ(story_.jumps, (std::vector<std::string>{"Choice1", "Choice3"}));
}

TEST_F(ProgramWorldChoiceTest, InputWaitsForThePlayFlagAndTheMenus) {
  const char16_t* texts[4] = {u"A", u"B", nullptr, nullptr};
  choice_.Update();
  choice_.Update();
  choice_.Open(2, 0, texts);
  for (int i = 0; i < 3; ++i) Press(&TrialHudInput::decide);
  EXPECT_EQ(choice_.GetState(), ProgramWorldChoice::kOpened);
  story_.play = true;
  choice_.Update();
  story_.menu = true;
  Press(&TrialHudInput::down_pressed);
  Press(&TrialHudInput::decide);
  EXPECT_EQ(choice_.GetCursor(), 0);
  EXPECT_EQ(choice_.GetState(), ProgramWorldChoice::kInput);
  story_.menu = false;
  Press(&TrialHudInput::decide);
  EXPECT_EQ(choice_.GetState(), ProgramWorldChoice::kChosen);
}

TEST_F(ProgramWorldChoiceTest, OpenedWhileLoadingOpensOnceLoaded) {
  const char16_t* texts[4] = {u"A", u"B", nullptr, nullptr};
  choice_.Update();
  flash_.pending.insert(choice_.GetSlot());
  choice_.Open(2, 0, texts);
  choice_.Update();
  EXPECT_EQ(choice_.GetState(), ProgramWorldChoice::kLoading);
  flash_.pending.clear();
  choice_.Update();
  EXPECT_EQ(choice_.GetState(), ProgramWorldChoice::kOpened);
  EXPECT_EQ(flash_.LabelsOn(choice_.GetSlot()), std::vector<std::string>{"fl_in_2"});
}

TEST_F(ProgramWorldChoiceTest, LongTextIsCutWithItsTag) {
  std::u16string longer(600, u'x');
  const char16_t* texts[4] = {longer.c_str(), u"B", nullptr, nullptr};
  choice_.Open(2, 0, texts);
  const std::u16string shown = choice_.GetText(0, true);
  EXPECT_EQ(shown.size(), size_t(ProgramWorldChoice::kTextSize - 1));
  EXPECT_EQ(shown.substr(0, 8), u"<CLT=09>");
  EXPECT_EQ(std::u16string(choice_.GetText(1, false)), u"<CLT=09>B");
}

class ProgramWorldOverlayTest : public testing::Test {
 protected:
  void Load() {
    for (int i = 0; i < 3; ++i) ui_.Update();
    ASSERT_TRUE(ui_.IsReady());
  }
  std::string BarY(int32_t bar) {
    return flash_.LastCall("SetChildPosition " + std::to_string(ui_.Overlay().GetSlot(0)) + " p_vis_0" +
                           std::to_string(bar) + " ");
  }
  RecordingFlashSlots flash_;
  FakeWorldStory story_;
  ProgramWorldUi ui_{flash_, story_};
};

TEST_F(ProgramWorldOverlayTest, LoadsThreePlayersWithTheirPriorities) {
  EXPECT_FALSE(ui_.IsReady());
  Load();
  EXPECT_TRUE(flash_.HasCall("Load flash/p_world/p_bgm_US.ktc 5 -1"));
  EXPECT_TRUE(flash_.HasCall("Load flash/p_world/p_frame.ktc 5 -1"));
  EXPECT_TRUE(flash_.HasCall("Load flash/p_world/p_zoom.ktc 5 -1"));
  EXPECT_TRUE(flash_.HasCall("SetPriority " + std::to_string(ui_.Overlay().GetSlot(0)) + " 3900"));
  EXPECT_TRUE(flash_.HasCall("SetPriority " + std::to_string(ui_.Overlay().GetSlot(2)) + " 3750"));
  EXPECT_TRUE(ui_.Overlay().IsFirstIdle());
}

TEST_F(ProgramWorldOverlayTest, BarsFollowTheMusic) {
  Load();
  ui_.Overlay().PlayLabel(0, "fl_in");
  for (float& level : story_.bgm) level = 1.0f;
  story_.bgm[1] = 0.3f;
  for (int i = 0; i < 10; ++i) ui_.Update();
  EXPECT_EQ(BarY(0), "0 0");  // a full bar sits at 0
  EXPECT_FLOAT_EQ(ui_.Overlay().GetLevel(1), 0.3f);
  EXPECT_EQ(ui_.Overlay().GetMusicStarted(), 11);
  // Without music the bars fall by a tenth of their height a frame.
  for (float& level : story_.bgm) level = 0.0f;
  ui_.Update();
  EXPECT_FLOAT_EQ(ui_.Overlay().GetLevel(0), 0.9f);
  for (int i = 0; i < 400; ++i) ui_.Update();
  EXPECT_EQ(BarY(0), "0 130");  // an empty bar at 130
  EXPECT_EQ(ui_.Overlay().GetMusicStarted(), 30);
}

TEST_F(ProgramWorldOverlayTest, OutEndsTheMusicAtOnceAndWaitsForTheOthers) {
  Load();
  ProgramWorldOverlay& overlay = ui_.Overlay();
  for (int32_t i = 0; i < 3; ++i) overlay.PlayLabel(i, "fl_in");
  ui_.Update();
  flash_.playing.insert(overlay.GetSlot(0));
  flash_.playing.insert(overlay.GetSlot(1));
  overlay.PlayLabel(0, "fl_out");
  overlay.PlayLabel(1, "fl_out");
  ui_.Update();
  EXPECT_EQ(overlay.GetState(0), ProgramWorldOverlay::kReady);
  EXPECT_TRUE(flash_.HasCall("GotoFrame " + std::to_string(overlay.GetSlot(0)) + " 0 1"));
  EXPECT_EQ(overlay.GetState(1), ProgramWorldOverlay::kClosing);
  flash_.playing.erase(overlay.GetSlot(1));
  ui_.Update();
  EXPECT_EQ(overlay.GetState(1), ProgramWorldOverlay::kReady);
  EXPECT_EQ(overlay.GetState(2), ProgramWorldOverlay::kShown);
}

TEST_F(ProgramWorldOverlayTest, HiddenWindowHidesTheShownPlayers) {
  Load();
  ProgramWorldOverlay& overlay = ui_.Overlay();
  overlay.PlayLabel(2, "fl_in");
  const std::string zoom = "SetActive " + std::to_string(overlay.GetSlot(2)) + " ";
  const std::string frame = "SetActive " + std::to_string(overlay.GetSlot(1)) + " ";
  story_.hidden = true;
  flash_.ClearCalls();
  ui_.Update();
  EXPECT_TRUE(flash_.HasCall(zoom + "0"));
  EXPECT_EQ(flash_.CountCalls(frame), 0);  // not shown: left alone
  story_.hidden = false;
  ui_.Update();
  EXPECT_TRUE(flash_.HasCall(zoom + "1"));
}

TEST_F(ProgramWorldOverlayTest, LabelsBeforeLoadingOrOutOfRangeDoNothing) {
  ui_.Overlay().PlayLabel(0, "fl_in");
  ui_.Overlay().PlayLabel(5, "fl_in");
  ui_.Overlay().PlayLabel(-1, "fl_out");
  EXPECT_EQ(flash_.CountCalls("GotoLabelName"), 0);
  EXPECT_EQ(ui_.Overlay().GetMusicStarted(), 0);
}

}  // namespace
