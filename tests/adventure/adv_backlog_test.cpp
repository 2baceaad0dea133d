// The backlog over recorded flash calls: the controller's opening (capture,
// freeze, pauses) and closing, from the story and from the handbook; the
// screen's start rows, scrolling by row and by page, the voice replay, the
// rows it draws (faces, names, voice marks, the scroll bar, the costume's
// tint), and the mended faults (an empty ring has no cursor; the row texts
// outlive the screen).
#include "adventure/adv_backlog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "adventure/adv_ui_sound.h"
#include "support/recording_flash_slots.h"

namespace {

struct BacklogSoundLog : AdvUiSound {
  void PlaySe(const char* cue, float) override { cues.push_back(cue); }
  std::vector<std::string> cues;
};

struct BacklogStoryFake : AdvBacklogStory {
  int32_t GetEntryCount() const override { return count; }
  bool GetEntry(int32_t n, AdvBacklogEntry* entry, char16_t* text, char* voice) const override {
    if (n < 0 || n >= count) return false;
    entry->speaker = n == 0 ? 150 : 3;
    entry->icon = 3;
    entry->show_icon = true;
    entry->voice_length = n % 2 == 0 ? 0 : 6;
    char line[16];
    std::snprintf(line, sizeof(line), "line %d", n);
    for (int i = 0;; ++i) {
      text[i] = static_cast<char16_t>(line[i]);
      if (line[i] == 0) break;
    }
    std::snprintf(voice, AdvBacklogEntry::kVoiceBytes, "VOICE_%02d", n);
    return true;
  }
  void SetWorldPaused(int32_t on) override { log.push_back("pause " + std::to_string(on)); }
  void PauseSoundEffects(int32_t on) override { log.push_back("se " + std::to_string(on)); }
  void SetMenuOpen(int32_t on) override { log.push_back("menu " + std::to_string(on)); }
  void RequestScreenCapture() override { log.push_back("capture"); }
  void FreezeScreen(int32_t on) override { log.push_back("freeze " + std::to_string(on)); }
  int32_t PlayVoice(const char* cue) override {
    log.push_back(std::string("voice ") + cue);
    return ++handles;
  }
  void StopVoice(int32_t handle) override { log.push_back("stop " + std::to_string(handle)); }
  uint32_t GetCostumeColor() const override { return color; }
  uint32_t color = 0xffffff;
  int32_t count = 0, handles = 0;
  mutable std::vector<std::string> log;
};

// Keeps the text pointers handed over, as the window thread would read them later.
struct BacklogTextKeeper : RecordingFlashSlots {
  void SetDictionaryText(int32_t slot, uint32_t key, const char16_t* text) override {
    texts.push_back(text);
    RecordingFlashSlots::SetDictionaryText(slot, key, text);
  }
  std::vector<const char16_t*> texts;
};

class BacklogScreenTest : public ::testing::Test {
 protected:
  // Opens and runs to the input step.
  void OpenWith(int32_t count, bool from_menu = false) {
    story.count = count;
    backlog->Open(from_menu);
    for (int i = 0; i < 8 && (backlog->GetScreen() == nullptr || backlog->GetScreen()->GetStep() != 5); ++i)
      backlog->Update({});
    ASSERT_NE(backlog->GetScreen(), nullptr);
    ASSERT_EQ(backlog->GetScreen()->GetStep(), 5);
  }
  // One frame of a key: u d l r (repeats), k decide, c cancel.
  void Press(char key) {
    AdvInput input;
    input.up_repeat = key == 'u';
    input.down_repeat = key == 'd';
    input.left_repeat = key == 'l';
    input.right_repeat = key == 'r';
    input.menu_decide = key == 'k';
    input.cancel = key == 'c';
    backlog->Update(input);
  }
  const AdvBacklogScreen& Screen() const { return *backlog->GetScreen(); }
  BacklogTextKeeper flash;
  BacklogSoundLog sound;
  BacklogStoryFake story;
  std::unique_ptr<AdvBacklog> backlog = std::make_unique<AdvBacklog>(flash, sound, story);
};

TEST_F(BacklogScreenTest, OpeningFromTheStoryCapturesAndClosingUndoesIt) {
  OpenWith(3);
  EXPECT_EQ(story.log, (std::vector<std::string>{"pause 1", "se 1", "capture", "menu 1", "freeze 1"}));
  EXPECT_TRUE(flash.HasCall("Load flash/common/common_backlog_US.ktc 9 -1"));
  EXPECT_TRUE(flash.HasCall("SetPriority 0 105500"));
  EXPECT_TRUE(flash.HasCall("SetLayer 0 -2"));
  EXPECT_EQ(sound.cues, std::vector<std::string>{"Q7_SE_015"});
  story.log.clear();
  Press('c');
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_out 1"));
  for (int i = 0; i < 6 && !backlog->IsClosed(); ++i) backlog->Update({});
  EXPECT_TRUE(backlog->IsClosed());
  EXPECT_TRUE(flash.HasCall("Release 0"));
  EXPECT_EQ(story.log, (std::vector<std::string>{"freeze 0", "menu 0", "pause 0", "se 0"}));
}

TEST_F(BacklogScreenTest, FromTheHandbookNeitherCapturesNorPausesSounds) {
  OpenWith(3, true);
  EXPECT_EQ(story.log, std::vector<std::string>{"pause 1"});
}

TEST_F(BacklogScreenTest, StartRowsAndScrolling) {
  // Keys pressed after opening on `count` lines, then the top and cursor.
  const struct {
    int32_t count;
    const char* keys;
    int32_t top, cursor;
  } cases[] = {
      {2, "", 0, 1},      {2, "u", 0, 0},   {2, "uu", 0, 0},  {2, "ud", 0, 1}, {1, "ud", 0, 0},
      {10, "", 6, 3},     {10, "l", 2, 3},  {10, "ll", 0, 3}, {10, "lll", 0, 0},
      {10, "uuu", 6, 0},  {10, "uuuu", 5, 0}, {10, "r", 6, 3}, {10, "llr", 4, 3},
      {10, "d", 6, 3},    {10, "uuuuuuuuuuu", 0, 0}, {10, "lllr", 4, 0},
      {0, "udlrk", 0, -1},  // an empty ring has no cursor
  };
  for (const auto& c : cases) {
    backlog = std::make_unique<AdvBacklog>(flash, sound, story);
    OpenWith(c.count);
    for (const char* k = c.keys; *k != 0; ++k) Press(*k);
    EXPECT_EQ(Screen().GetTop(), c.top) << c.count << " " << c.keys;
    EXPECT_EQ(Screen().GetCursor(), c.cursor) << c.count << " " << c.keys;
  }
}

TEST_F(BacklogScreenTest, DecideReplaysTheLinesVoiceAndStopsTheOneBefore) {
  OpenWith(4);  // cursor on line 3 (a voice); line 2 has none
  Press('k');
  Press('u');
  Press('k');  // no voice: nothing
  Press('u');
  Press('k');
  EXPECT_EQ(story.log.back(), "voice VOICE_01");
  EXPECT_EQ(std::vector<std::string>(story.log.end() - 3, story.log.end()),
            (std::vector<std::string>{"voice VOICE_03", "stop 1", "voice VOICE_01"}));
  Press('c');
  EXPECT_EQ(story.log.back(), "stop 2");
  EXPECT_EQ(sound.cues.back(), "Q7_SE_016");
}

TEST_F(BacklogScreenTest, RowsShowTextsFacesVoiceMarksAndTheScrollBar) {
  OpenWith(2);
  auto has = [&](const std::string& line) { return flash.HasCall(line); };
  EXPECT_TRUE(has("SetChildVisible 0 p_chara_000 0")) << "speakers 100-199 have no face";
  EXPECT_TRUE(has("SetChildTextureByName 0 p_chara_001 chara_icon_003.png"));
  EXPECT_TRUE(has("SetChildVisible 0 p_chara_001 1"));
  EXPECT_TRUE(has("SetChildTextureByName 0 p_chara_name_001 chara_name_003_US.png"));
  EXPECT_TRUE(has("SetChildVisible 0 p_vol_000 0"));
  EXPECT_TRUE(has("SetChildVisible 0 p_vol_001 1"));
  EXPECT_TRUE(has("SetChildVisible 0 p_vol_on 1"));
  EXPECT_TRUE(has("SetChildVisible 0 p_chara_002 0"));
  EXPECT_TRUE(has("SetChildVisible 0 p_scroll 0"));
  EXPECT_EQ(flash.CountCalls("SetDictionaryText 0"), 4) << "each row's text is handed over once";
  EXPECT_EQ(flash.CountCalls("SetChildScale"), 0);

  backlog = std::make_unique<AdvBacklog>(flash, sound, story);
  flash.ClearCalls();
  OpenWith(8);
  EXPECT_TRUE(flash.HasCall("SetChildScale 1 p_scroll 1 0.5"));
  // The last page: the bar (half the track) ends at the track's end.
  EXPECT_TRUE(flash.HasCall("SetChildPosition 1 p_scroll 0 200"));
}

TEST_F(BacklogScreenTest, PanelNameBaseAndScrollBarTakeTheCostumesColour) {
  story.color = 0x3366CC;
  OpenWith(8);
  for (const char* part : {"p_base_act", "p_name_base_on", "p_scroll"})
    EXPECT_TRUE(flash.HasCall(std::string("SetChildColor4 0 ") + part + " 0.2 0.4 0.8 1")) << part;
  EXPECT_EQ(flash.CountCalls("SetChildColor4 0 p_name_base_off"), 0) << "the rows' own name bases keep theirs";
  // Tinted every frame: a costume changed while open shows at once.
  story.color = 0xFF0000;
  Press('u');
  EXPECT_TRUE(flash.HasCall("SetChildColor4 0 p_base_act 1 0 0 1"));

  // A costume without a colour row: the story's default, white, leaves them as drawn.
  AdvBacklogStory plain;
  RecordingFlashSlots plain_flash;
  AdvBacklog untinted(plain_flash, sound, plain);
  untinted.Open(true);
  for (int i = 0; i < 6; ++i) untinted.Update({});
  for (const char* part : {"p_base_act", "p_name_base_on", "p_scroll"})
    EXPECT_TRUE(plain_flash.HasCall(std::string("SetChildColor4 0 ") + part + " 1 1 1 1")) << part;
}

TEST_F(BacklogScreenTest, RowTextsStayWithTheControllerAfterTheScreenIsGone) {
  OpenWith(10);
  ASSERT_EQ(flash.texts.size(), 4u);
  Press('u');
  Press('u');
  Press('u');
  Press('u');  // the top scrolls: every row takes a new line
  ASSERT_EQ(flash.texts.size(), 8u);
  for (int row = 0; row < 4; ++row) EXPECT_NE(flash.texts[row], flash.texts[row + 4]) << row;
  Press('c');
  for (int i = 0; i < 6 && !backlog->IsClosed(); ++i) backlog->Update({});
  ASSERT_TRUE(backlog->IsClosed());
  EXPECT_EQ(backlog->GetScreen(), nullptr);
  // What was handed last still reads as it did: the window thread may take it later.
  EXPECT_EQ(RecordingFlashSlots::Narrow(flash.texts[4]), "line 5");
  EXPECT_EQ(RecordingFlashSlots::Narrow(flash.texts[7]), "line 8");
}

TEST_F(BacklogScreenTest, AFlashThatCannotLoadClosesTheBacklog) {
  flash.refuse_loads = true;
  story.count = 3;
  backlog->Open(false);
  for (int i = 0; i < 8 && !backlog->IsClosed(); ++i) backlog->Update({});
  EXPECT_TRUE(backlog->IsClosed());
  EXPECT_EQ(story.log.back(), "se 0");
}

}  // namespace
