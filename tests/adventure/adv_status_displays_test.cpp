// The adventure status displays against recorded flash calls: loading and
// copying the bars, the music display with its visualiser, the level gauge,
// the coins, the themes, the level-up banner and the reaction ring.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "adventure/adv_status_displays.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"

namespace {

class StatusStoryFake : public AdvStatusStory {
 public:
  int32_t time = 0, variant = 0, chapter = 1, title = -1;
  int32_t shown_level = 1, saved_level = 1, experience = 0;
  int32_t level_experience[101] = {};
  int64_t coins = 0;
  bool hidden = false;
  int32_t wait = 0, last_speaker = 3, speaker = 3, player = 0;
  std::string se, voice;

  int32_t TimeOfDay() const override { return time; }
  int32_t DisplayVariant() const override { return variant; }
  int32_t Chapter() const override { return chapter; }
  int32_t MusicTitleId() const override { return title; }
  int32_t ShownLevel() const override { return shown_level; }
  void SetShownLevel(int32_t level) override { shown_level = level; }
  int32_t SavedLevel() const override { return saved_level; }
  int32_t Experience() const override { return experience; }
  int32_t LevelExperience(int32_t level) const override { return level >= 0 && level <= 100 ? level_experience[level] : 0; }
  int64_t CasinoCoins() const override { return coins; }
  bool IsUiHidden() const override { return hidden; }
  void AddWait(int32_t frames) override { wait += frames; }
  const char16_t* Text(const char* table, int32_t line) const override {
    if (std::string(table) == "Bgm" && line == 2) return u"Harbour Song";
    if (std::string(table) == "Adventure" && line == 0) return u"LV \u25CF";
    if (std::string(table) == "ReactionVoice" && line >= 0) return u"answer";
    return nullptr;
  }
  int32_t LastNamedSpeaker() const override { return last_speaker; }
  int32_t CurrentSpeaker() const override { return speaker; }
  int32_t PlayerCharacter() const override { return player; }
  int32_t ReactionLine(int32_t answer) const override { return answer; }
  const char* ReactionVoice(int32_t /*answer*/) const override { return "V_REACT"; }
  void PlaySe(const char* cue, float /*volume*/) override { se += std::string(cue) + " "; }
  void PlayVoice(const char* cue, float /*volume*/) override { voice += std::string(cue) + " "; }
};

class StatusMusicFake : public BgmVisualizerSource {
 public:
  float level = 0.0f;
  void GetBgmVisualizer(float levels[kLevelCount]) override {
    for (int32_t i = 0; i < kLevelCount; ++i) levels[i] = level;
  }
};

// The recorded line of a dictionary text.
std::string KeyLine(int32_t slot, const char* key, const char* text) {
  char line[128];
  std::snprintf(line, sizeof(line), "SetDictionaryText %d #%08x \"%s\"", slot, KtStringHash(key), text);
  return line;
}

// Slots as the recording double gives them out: the packages in slot order,
// then the seven bar copies.
enum : int32_t { kBase = 0, kTitle = 1, kLevel = 2, kBar1 = 3, kRing = 4, kIcon = 5, kBanner = 6, kCoin = 7 };

class StatusDisplaysTest : public ::testing::Test {
 protected:
  void Frames(int32_t n, AdvStatusInput input = {}, bool waiting = false) {
    for (int32_t i = 0; i < n; ++i) displays.Update(input, waiting);
  }
  void Loaded() {
    Frames(3);
    ASSERT_TRUE(displays.IsAllLoaded());
    flash.ClearCalls();
  }
  RecordingFlashSlots flash;
  StatusStoryFake story;
  StatusMusicFake music;
  AdvStatusDisplays displays{flash, story, music};
};

TEST_F(StatusDisplaysTest, LoadsItsPackagesCopiesTheBarsAndPlacesThem) {
  Frames(3);
  EXPECT_TRUE(displays.IsAllLoaded());
  const char* loads[] = {
      "Load flash/adv/adv_bgm_base.ktc 5 -1",         "Load flash/adv/adv_bgm_US.ktc 5 -1",
      "Load flash/adv/adv_chapter_level_US.ktc 5 -1", "Load flash/adv/adv_visualiser.ktc 5 -1",
      "Load flash/adv/adv_reaction_voice_US.ktc 5 -1", "Load flash/adv/adv_reaction_voice_icon.ktc 5 -1",
      "Load flash/adv/adv_levelup_US.ktc 5 -1",       "Load flash/adv/adv_casino_coin.ktc 5 -1",
  };
  for (const char* line : loads) EXPECT_TRUE(flash.HasCall(line)) << line;
  EXPECT_EQ(flash.CountCalls("CreateInstance 3 VISUALISER0_COPY -1"), 7);
  const char* setup[] = {
      "SetPriority 0 4000", "SetPriority 1 4100", "SetPriority 2 4100", "SetPriority 3 4050",
      "SetPriority 4 4500", "SetPriority 5 4510", "SetPriority 6 4100", "SetPriority 7 4000",
      "SetPosition 3 139 195", "SetRotation 3 -30", "SetPosition 14 270 185", "SetRotation 14 30",
      "SetPlaySpeed 14 0", "SetPosition 5 1580 510", "SetClipMaskMode 2 1", "ReserveSpriteLabels 7 9",
      "SetActive 0 0",
  };
  for (const char* line : setup) EXPECT_TRUE(flash.HasCall(line)) << line;
}

TEST_F(StatusDisplaysTest, PackagesThatCannotBeHadLeaveTheirSlotsOutAndHoldNothing) {
  flash.failed = {0, 3};
  Frames(3);
  EXPECT_TRUE(displays.IsAllLoaded());
  EXPECT_EQ(displays.GetSlot(AdvStatusDisplays::kBgmBase), -1);
  EXPECT_EQ(displays.GetSlot(AdvStatusDisplays::kBarLast), -1);  // no bar to copy
  EXPECT_EQ(flash.CountCalls("CreateInstance"), 0);
  displays.ShowDisplay(0, "fl_in");
  Frames(40);
  EXPECT_EQ(flash.CountCalls("GotoFrame 3"), 0);
}

TEST_F(StatusDisplaysTest, TheMusicDisplayShowsItsTitleAndTheBarsFollowTheLevels) {
  Loaded();
  story.title = 2;
  displays.ShowDisplay(0, "fl_in");
  for (const char* line : {"GotoLabelName 0 fl_in 1", "GotoLabelName 1 fl_in 1", "GotoLabelName 2 fl_in 1",
                           "SetVisible 14 1", "SetActive 14 1"})
    EXPECT_TRUE(flash.HasCall(line)) << line;
  music.level = 1.0f;
  Frames(1);
  EXPECT_TRUE(flash.HasCall(KeyLine(1, "ADV_BGMtitle", "Harbour Song")));
  // Up by 0.15 a frame (at most 1) while the counter runs to 30; the bars restart meanwhile.
  struct Step {
    int32_t frames;
    float level;
  } const steps[] = {{0, 0.15f}, {1, 0.30f}, {4, 0.90f}, {1, 1.0f}};
  for (const Step& step : steps) {
    Frames(step.frames);
    EXPECT_NEAR(displays.GetBarLevel(7), step.level, 1e-5);
  }
  EXPECT_TRUE(flash.HasCall("GotoFrame 3 0 1"));
  Frames(30);
  EXPECT_EQ(displays.GetVisualiserCounter(), 30);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 3 fl_in 1"));
  EXPECT_TRUE(flash.HasCall("GotoFrame 10 60 0"));
  // Down by a tenth of itself.
  music.level = 0.0f;
  Frames(1);
  EXPECT_NEAR(displays.GetBarLevel(0), 0.9f, 1e-5);
  flash.ClearCalls();
  displays.ShowDisplay(0, "fl_out");
  EXPECT_EQ(displays.GetVisualiserCounter(), 0);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_out 1"));
  EXPECT_EQ(displays.GetTitleText()[0], 0);
  Frames(1);
  EXPECT_TRUE(flash.HasCall("GotoFrame 3 0 0"));
  EXPECT_EQ(displays.GetState(AdvStatusDisplays::kBar0), AdvStatusDisplays::kReady);
}

TEST_F(StatusDisplaysTest, TheMusicDisplayAskedForWhileLoadingShowsOnceItsPackagesAreIn) {
  flash.pending = {0};  // the panel's package still loading
  displays.ShowDisplay(0, "fl_in");
  Frames(3);
  EXPECT_EQ(flash.CountCalls("GotoLabelName 1 fl_in"), 0);
  flash.pending.clear();
  Frames(1);
  for (const char* line : {"GotoLabelName 0 fl_in 1", "GotoLabelName 1 fl_in 1", "SetActive 14 1"})
    EXPECT_TRUE(flash.HasCall(line)) << line;
  EXPECT_EQ(displays.GetState(AdvStatusDisplays::kBar0), AdvStatusDisplays::kShown);
}

TEST_F(StatusDisplaysTest, TheGaugeFillsByExperienceAndIsFullWhenItCannotBeMeasured) {
  struct Case {
    int32_t level, experience, from, to;
    float x;
  } const cases[] = {
      {1, 50, 0, 100, 64.0f},    // half of 136, less 4
      {1, 0, 0, 100, -4.0f},     // empty
      {1, 80, 80, 80, 132.0f},   // both levels at the same experience: full
      {1, 120, 100, 60, 132.0f}, // the next level below the current: full
      {99, 0, 0, 100, 132.0f},   // level 99 whatever the experience
  };
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    StatusStoryFake s;
    s.shown_level = s.saved_level = c.level;
    s.experience = c.experience;
    s.level_experience[c.level] = c.from;
    s.level_experience[c.level + 1 <= 100 ? c.level + 1 : 100] = c.to;
    AdvStatusDisplays d(slots, s, music);
    for (int32_t i = 0; i < 3; ++i) d.Update({}, false);
    d.ShowDisplay(0, "fl_in");
    d.Update({}, false);
    char line[64];
    std::snprintf(line, sizeof(line), "SetChildPosition 2 p_guage %g 0", c.x);
    EXPECT_TRUE(slots.HasCall(line)) << "level " << c.level << " experience " << c.experience;
  }
}

TEST_F(StatusDisplaysTest, CoinsShowOneDigitPictureAPart) {
  struct Case {
    int64_t coins;
    const char* units;
    const char* highest;
  } const cases[] = {
      {5, "SetChildTextureItem 7 p_coin_no_0 7 7", "SetChildTextureItem 7 p_coin_no_8 7 2"},
      {123456789, "SetChildTextureItem 7 p_coin_no_0 7 11", "SetChildTextureItem 7 p_coin_no_8 7 3"},
  };
  Loaded();
  for (const Case& c : cases) {
    story.coins = c.coins;
    flash.ClearCalls();
    Frames(1);
    EXPECT_TRUE(flash.HasCall(c.units)) << c.coins;
    EXPECT_TRUE(flash.HasCall(c.highest)) << c.coins;
  }
}

TEST_F(StatusDisplaysTest, ThemesSwapTexturesByTimeVariantChapterAndObservation) {
  struct Case {
    int32_t time, variant, chapter;
    bool observe;
    const char* lines[3];
  } const cases[] = {
      {0, 0, 1, false, {"SetTextureItem 0 6 6", "SetTextureItem 1 28 28", "SetTextureItem 2 19 19"}},
      {1, 1, 4, false, {"SetTextureItem 0 6 7", "SetTextureItem 1 28 31", "SetTextureItem 2 19 23"}},
      {2, 0, 10, false, {"SetTextureItem 2 29 31", "SetChildVisible 1 p_time 0", "SetChildVisible 2 p_ep_no 0"}},
      {0, 0, 2, true, {"SetTextureItem 1 28 1", "SetTextureItem 2 27 13", "SetTextureItem 9 2 0"}},
  };
  Loaded();
  for (const Case& c : cases) {
    story.time = c.time;
    story.variant = c.variant;
    story.chapter = c.chapter;
    flash.ClearCalls();
    displays.ShowObservationFrame(c.observe ? 0 : 1);
    Frames(1);
    for (const char* line : c.lines) EXPECT_TRUE(flash.HasCall(line)) << line;
  }
  // Entered once: a second call plays nothing more.
  flash.ClearCalls();
  displays.ShowObservationFrame(0);
  EXPECT_EQ(flash.CountCalls("GotoLabelName"), 0);
}

TEST_F(StatusDisplaysTest, ALevelGainPlaysTheBannerAndTheGaugeStaysFullMeanwhile) {
  story.level_experience[2] = 100;
  story.level_experience[3] = 200;
  story.experience = 150;
  Loaded();
  displays.ShowDisplay(0, "fl_in");
  story.saved_level = 2;
  flash.playing = {kBanner};
  Frames(3);
  EXPECT_EQ(story.shown_level, 2);
  EXPECT_EQ(story.se, "Q7_SE_048 ");
  EXPECT_TRUE(flash.HasCall("GotoLabelName 6 fl_in 1"));
  EXPECT_EQ(displays.GetGaugeWidth(), 136.0f);
  Frames(100);
  EXPECT_EQ(displays.GetLevelUpState(), 2);  // the banner still plays
  flash.playing.clear();
  Frames(59);
  EXPECT_FALSE(flash.HasCall("GotoLabelName 6 fl_out 1"));
  Frames(1);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 6 fl_out 1"));
  Frames(2);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 6 fl_stop 1"));
  EXPECT_EQ(displays.GetLevelUpState(), 0);
  Frames(1);
  EXPECT_EQ(displays.GetGaugeWidth(), 68.0f);  // half way from level 2 to 3
}

TEST_F(StatusDisplaysTest, TheReactionRingPicksTheAnswerThePointerPointsAt) {
  struct Case {
    float x, y;
    int32_t frames;
    int32_t answer;
  } const cases[] = {
      {0, -1, 40, 2},  // up, outer ring
      {0, -1, 5, 3},   // up, inner ring
      {1, 0, 40, 10},  // right, outer
      {1, 0, 5, 11},   // right, inner
      {0, 1, 40, 12},  // down, outer
      {-1, 0, 5, 5},   // left, inner
  };
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    StatusStoryFake s;
    AdvStatusDisplays d(slots, s, music);
    for (int32_t i = 0; i < 3; ++i) d.Update({}, false);
    AdvStatusInput push;
    push.stick_x = c.x;
    push.stick_y = c.y;
    d.Update(push, true);  // opens
    ASSERT_EQ(d.GetState(AdvStatusDisplays::kReaction), AdvStatusDisplays::kShown);
    for (int32_t i = 0; i < 16; ++i) d.Update({}, true);  // the lead-in
    for (int32_t i = 0; i < c.frames; ++i) d.Update(push, true);
    EXPECT_EQ(d.GetReactionAnswer(), c.answer) << c.x << " " << c.y << " x" << c.frames;
    EXPECT_TRUE(d.IsReactionVoiceBusy());
  }
}

TEST_F(StatusDisplaysTest, TheRingOpensOnlyWhileSomeoneElseTalks) {
  struct Case {
    bool waiting, hidden;
    int32_t last, current;
    bool opens;
  } const cases[] = {
      {true, false, 3, 3, true},   {false, false, 3, 3, false}, {true, true, 3, 3, false},
      {true, false, 0, 3, false},  // the player spoke last
      {true, false, 3, 998, false},
  };
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    StatusStoryFake s;
    s.hidden = c.hidden;
    s.last_speaker = c.last;
    s.speaker = c.current;
    AdvStatusDisplays d(slots, s, music);
    for (int32_t i = 0; i < 3; ++i) d.Update({}, false);
    d.Update({1.0f, 0.0f}, c.waiting);
    EXPECT_EQ(d.GetState(AdvStatusDisplays::kReaction) == AdvStatusDisplays::kShown, c.opens);
  }
}

TEST_F(StatusDisplaysTest, ConfirmingPlaysTheVoiceAndRunningOutPicksNothing) {
  struct Case {
    bool confirm;
    int32_t wait;
    const char* voice;
    const char* label;
  } const cases[] = {
      {true, 20, "V_REACT ", "GotoLabelName 4 fl_hitei_ok 1"},
      {false, 10, "", "GotoLabelName 4 fl_out 1"},
  };
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    StatusStoryFake s;
    AdvStatusDisplays d(slots, s, music);
    for (int32_t i = 0; i < 3; ++i) d.Update({}, false);
    d.Update({1.0f, 0.0f}, true);
    for (int32_t i = 0; i < 16; ++i) d.Update({}, true);
    d.Update({1.0f, 0.0f}, true);  // answer 11: deny
    AdvStatusInput decide;
    decide.reaction_decide = c.confirm;
    for (int32_t i = 0; i < 130 && d.GetState(AdvStatusDisplays::kReaction) == AdvStatusDisplays::kShown; ++i)
      d.Update(decide, true);
    EXPECT_EQ(s.wait, c.wait);
    EXPECT_EQ(s.voice, c.voice);
    EXPECT_TRUE(slots.HasCall(c.label)) << c.label;
    EXPECT_EQ(d.IsReactionVoiceBusy(), false);
  }
}

TEST(StatusDisplaysFacadeTest, TheAdventureFacadeDrivesTheDisplaysOnceItsOwnerLinksThem) {
  StatusStoryFake story;
  StatusMusicFake music;
  struct Case {
    int32_t kind;
    bool made;
  } const cases[] = {{AdvUiManager::kKindAdventure, true}, {AdvUiManager::kKindSubManager, false}};
  for (const Case& c : cases) {
    RecordingFlashSlots flash;
    AdvUiManager ui(c.kind);
    ui.ShowVisualiser("fl_in");  // before the links: kept only
    EXPECT_EQ(ui.GetStatusDisplays(), nullptr);
    ui.SetStatusLinks(flash, story, music);
    EXPECT_EQ(ui.GetStatusDisplays() != nullptr, c.made);
    for (int32_t i = 0; i < 3; ++i) ui.Update();
    ui.ShowVisualiser("fl_in");
    ui.ShowCasinoCoin("fl_in");
    EXPECT_EQ(flash.HasCall("GotoLabelName 0 fl_in 1"), c.made);
    EXPECT_EQ(flash.HasCall("GotoLabelName 7 fl_in 1"), c.made);
    EXPECT_EQ(ui.GetStatusValue(), 0);
    EXPECT_EQ(ui.IsReactionVoiceBusy(), 0);
  }
}

}  // namespace
