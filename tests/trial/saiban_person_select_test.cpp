#include "trial/saiban_person_select.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "saiban_test_tables.h"
#include "support/recording_flash_slots.h"
#include "trial/person_select_world.h"
#include "trial/saiban_camera_controller.h"
#include "trial/saiban_camera_director.h"
#include "trial/saiban_court_world.h"
#include "trial/saiban_dof_request.h"
#include "trial/saiban_manager.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace saiban_person_select_test {

namespace {

// Reads of the recorded flash calls. Slots are numbered by the loads since
// the recording was last restarted (Restart); packages load at once.
std::string Key(uint32_t hash) {
  char text[16];
  std::snprintf(text, sizeof(text), "#%08x", hash);
  return text;
}

void Restart(RecordingFlashSlots& flash) {
  flash.ClearCalls();
  flash.next_slot = 0;
}

std::vector<std::string> LoadedPaths(const RecordingFlashSlots& flash) {
  std::vector<std::string> paths;
  for (const std::string& line : flash.Calls())
    if (line.rfind("Load ", 0) == 0) paths.push_back(line.substr(5, line.find(' ', 5) - 5));
  return paths;
}

// The slot the path was loaded into last, -1 when never.
int32_t SlotOf(const RecordingFlashSlots& flash, const std::string& path) {
  const std::vector<std::string> paths = LoadedPaths(flash);
  for (int32_t i = static_cast<int32_t>(paths.size()) - 1; i >= 0; --i)
    if (paths[size_t(i)] == path) return i;
  return -1;
}

bool PersonPlayed(const RecordingFlashSlots& flash, int32_t slot, const char* label) {
  return flash.CountCalls("GotoLabel " + std::to_string(slot) + " " + Key(KtStringHash(label)) + " ") != 0;
}

std::string Text(const RecordingFlashSlots& flash, int32_t slot, const char* key) {
  return flash.LastCall("SetDictionaryText " + std::to_string(slot) + " " + Key(KtStringHash(key)) + " ");
}

// The list entry texture `index` shows, -1 when never set.
int32_t Item(const RecordingFlashSlots& flash, int32_t slot, int32_t index) {
  return std::stoi(flash.LastCall("SetTextureItem " + std::to_string(slot) + " " + std::to_string(index) + " ", "-1"));
}

int32_t ChildVisible(const RecordingFlashSlots& flash, int32_t slot, const std::string& name) {
  return std::stoi(flash.LastCall("SetChildVisible " + std::to_string(slot) + " " + name + " ", "0"));
}

// Sixteen seats: seat s holds character 100 + s, but seat 5 is empty and the
// character on seat 7 is dead.
class FakeWorld : public PersonSelectWorld {
 public:
  PersonSelectInput ReadInput() override {
    PersonSelectInput keys = next;
    next = {};
    return keys;
  }
  PersonSelectSeat GetSeat(int32_t seat) override {
    PersonSelectSeat out;
    if (seat < 0 || seat >= 16 || seat == 5) return out;
    out.character = 100 + seat;
    out.dead = seat == 7 ? 1 : 0;
    out.position[0] = static_cast<float>(seat);
    out.height = 2.0f;
    return out;
  }
  int32_t FindSeatOfCharacter(int32_t character) override {
    const int32_t seat = character - 100;
    return seat >= 0 && seat < 16 && seat != 5 ? seat : -1;
  }
  const char16_t* GetAdventureLine(int32_t line) override { return line == 2 ? u"closed" : u"open"; }
  int32_t GetChapterSaveNumber() override { return 3; }
  const char* GetLanguageWord() override { return "US"; }
  void PrepareVoice(const char* cue) override { prepared.push_back(cue); }
  void PlayVoice(const char* cue) override { played.push_back(cue); }
  void FadeIn(float speed) override { fades.push_back("in " + std::to_string(static_cast<int32_t>(speed))); }
  void StartFade(int32_t direction, int32_t kind, float speed) override {
    fades.push_back("start " + std::to_string(direction) + " " + std::to_string(kind) + " " +
                    std::to_string(static_cast<int32_t>(speed)));
    fading = 3;
  }
  bool IsFading() override { return fading > 0 && fading-- > 0; }

  PersonSelectInput next;
  std::vector<std::string> prepared, played, fades;
  int32_t fading = 0;
};

class RecordingSound : public TrialSoundCalls {
 public:
  void PlaySe(const char* cue) override { cues.push_back(cue); }
  std::vector<std::string> cues;
};

class RecordingHud : public TrialHudLink {
 public:
  void ShowTimer(int32_t frames) override { calls.push_back("show " + std::to_string(frames)); }
  void SetTimerValue(int32_t frames) override { last_value = frames; }
  void HideTimer() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
  int32_t last_value = -1;
};

class RecordingCutins : public TrialCutinLink {
 public:
  void StartCutinCommand(int32_t type) override { commands.push_back(type); }
  std::vector<int32_t> commands;
};

class SaibanPersonSelectTest : public ::testing::Test {
 protected:
  static constexpr const char16_t* kQuestion = u"Who did it?";

  void SetUp() override {
    flash_.texture_count = 200;
    files_.camera = q7test::CameraTable({{.id = 1078}, {.id = 1079}, {.id = 1080}});
    tables_.Load(files_.Images());
    director_.SetEnabled(1);
    select_.SetLinks(hud_, cutins_);
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) select_.Update();
  }
  // Frames until the condition holds (at most `limit`); false when it never did.
  bool FramesUntil(const std::function<bool()>& done, int32_t limit = 1000) {
    for (int32_t i = 0; i < limit; ++i) {
      if (done()) return true;
      select_.Update();
    }
    return done();
  }
  void StartAndChoose(int32_t initial, int32_t answer, float time = 3600.0f, int32_t mode = 0) {
    select_.Start(mode, initial, answer, time, kQuestion);
    ASSERT_TRUE(FramesUntil([&] { return select_.GetState() == SaibanPersonSelect::kChoosing; }, 20));
  }
  void Press(PersonSelectInput keys) {
    world_.next = keys;
    select_.Update();
  }
  int32_t Panel(const char* file) const { return SlotOf(flash_, std::string("flash/trial/") + file + ".ktc"); }
  SaibanCameraController& Camera() { return director_.GetController(0); }

  q7test::CourtTables files_;
  SaibanDataTables tables_;
  SaibanDofRequest dof_;
  SaibanCourtWorld court_;
  SaibanCameraDirector director_{tables_, dof_, court_};
  RecordingFlashSlots flash_;
  FakeWorld world_;
  RecordingSound sound_;
  RecordingHud hud_;
  RecordingCutins cutins_;
  SaibanPersonSelect select_{flash_, world_, sound_, director_};
};

TEST_F(SaibanPersonSelectTest, TheIntroLoadsTheSetShowsItOnTheStartSeatAndStartsTheTimer) {
  // The title shows entry 17 in the ordinary set and keeps its own in the
  // "kuro" set; the chapter's picture is entry 15 - 3 in both.
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<std::string> files;
    int32_t title_item;  // -1: not set
  };
  const Case cases[] = {
      {"ordinary set",
       0,
       {"t_sub_jinbutu_focus", "t_sub_jinbutu_pl", "t_sub_jinbutu_zaseki_US", "t_sub_jinbutu_arrow", "t_sub_mondai",
        "t_sub_title_US"},
       17},
      {"kuro set",
       1,
       {"t_sub_kuro_focus", "t_sub_kuro_pl", "t_sub_kuro_zaseki_US", "t_sub_kuro_arrow", "t_sub_mondai",
        "t_sub_kuro_title_US"},
       -1},
  };
  for (const Case& c : cases) {
    // Slots are numbered by the loads: each set starts afresh.
    Restart(flash_);
    select_.Start(c.mode, 102, 104, 600.0f, kQuestion);
    select_.Update();
    EXPECT_EQ(director_.look_around, 0) << c.name;
    EXPECT_EQ(Camera().GetChain(0), 1078) << c.name;
    EXPECT_EQ(Camera().GetCharacter(), 102) << c.name;
    ASSERT_TRUE(FramesUntil([&] { return select_.GetState() == SaibanPersonSelect::kChoosing; }, 20)) << c.name;
    std::vector<std::string> expected;
    for (const std::string& f : c.files) expected.push_back("flash/trial/" + f + ".ktc");
    EXPECT_EQ(LoadedPaths(flash_), expected) << c.name;
    EXPECT_EQ(flash_.LastCall("Load " + expected.back() + " "), "6 -1") << c.name;
    EXPECT_EQ(Camera().GetChain(0), 1079) << c.name;
    EXPECT_EQ(select_.GetCursor(), 2) << c.name;
    const int32_t question = Panel("t_sub_mondai");
    EXPECT_EQ(Text(flash_, question, "t_sub_mondai"), "\"Who did it?\"") << c.name;
    EXPECT_EQ(Text(flash_, question, "t_sub_mondai_guide"), "\"closed\"") << c.name;
    EXPECT_TRUE(PersonPlayed(flash_, question, "fl_in")) << c.name;
    const int32_t title = SlotOf(flash_, expected.back());
    EXPECT_EQ(Item(flash_, title, 15), c.title_item) << c.name;
    EXPECT_EQ(Item(flash_, title, 10), 12) << c.name;
  }
  EXPECT_EQ(world_.fades, (std::vector<std::string>{"in 60", "in 60"}));
  EXPECT_EQ(hud_.calls, (std::vector<std::string>{"show 600", "show 600"}));
  Frames(1);
  EXPECT_EQ(hud_.last_value, 599);
}

TEST_F(SaibanPersonSelectTest, TheCursorWrapsOverTheSixteenSeatsAndTheCameraFollows) {
  StartAndChoose(100, 104);
  const int32_t arrow = Panel("t_sub_jinbutu_arrow");
  const int32_t seat_panel = Panel("t_sub_jinbutu_zaseki_US");
  struct Step {
    PersonSelectInput keys;
    int32_t cursor;
    const char* arrow_label;
  };
  const Step steps[] = {
      {{.left = 1}, 15, "fl_left"}, {{.right = 1}, 0, "fl_right"}, {{.right = 1}, 1, "fl_right"},
      {{.left = 1}, 0, "fl_left"},
  };
  for (const Step& s : steps) {
    flash_.ClearCalls();
    Press(s.keys);
    EXPECT_EQ(select_.GetCursor(), s.cursor);
    EXPECT_EQ(Camera().GetChain(0), 1079);
    EXPECT_EQ(Camera().GetCharacter(), 100 + s.cursor);
    EXPECT_TRUE(PersonPlayed(flash_, arrow, s.arrow_label));
    EXPECT_EQ(Item(flash_, seat_panel, 0), s.cursor);
    EXPECT_EQ(Item(flash_, seat_panel, 23), 100 + s.cursor + 23);
  }
  EXPECT_EQ(sound_.cues, std::vector<std::string>(4, "Q7_SE_005"));
}

TEST_F(SaibanPersonSelectTest, EmptyAndDeadSeatsShowTheirMarkAndCanBeChosen) {
  StartAndChoose(106, 104);
  const int32_t seat_panel = Panel("t_sub_jinbutu_zaseki_US");
  for (int32_t seat = 0; seat < 16; ++seat) {
    char dead[16];
    std::snprintf(dead, sizeof(dead), "_a_dead_%03d", seat);
    EXPECT_EQ(ChildVisible(flash_, seat_panel, dead), seat == 5 || seat == 7 ? 1 : 0) << seat;
    char line[16];
    std::snprintf(line, sizeof(line), "p_line_%03d", seat);
    EXPECT_EQ(ChildVisible(flash_, seat_panel, line), seat == 6 ? 1 : 0) << seat;
  }
  Press({.right = 1});
  Frames(1);
  EXPECT_EQ(ChildVisible(flash_, seat_panel, "p_line_007"), 1);
  EXPECT_EQ(ChildVisible(flash_, seat_panel, "p_line_006"), 0);
  Press({.decide = 1});
  ASSERT_TRUE(FramesUntil([&] { return select_.GetResult() != 0; }));
  EXPECT_EQ(select_.GetResult(), 1);
  EXPECT_EQ(select_.GetChosenCharacter(), 107);
}

TEST_F(SaibanPersonSelectTest, TheRightSeatPlaysTheVoiceShowsTheConfirmationAndFades) {
  PersonSelectVoice voice;
  std::memcpy(voice.name, "VOICE_0123456789", 16);  // all sixteen bytes, no terminator
  select_.SetVoice(&voice);
  StartAndChoose(103, 104);
  Press({.right = 1});
  Press({.decide = 1});
  EXPECT_EQ(select_.GetState(), SaibanPersonSelect::kConfirming);
  EXPECT_EQ(sound_.cues.back(), "Q7_SE_305");
  Frames(1);
  EXPECT_EQ(Camera().GetChain(0), 1080);
  EXPECT_EQ(world_.prepared, std::vector<std::string>{"VOICE_0123456789"});
  EXPECT_EQ(hud_.calls.back(), "hide");
  // The voice waits for the screens to leave and 120 frames.
  Frames(SaibanPersonSelect::kHideFrames - 2);
  EXPECT_TRUE(world_.played.empty());
  ASSERT_TRUE(FramesUntil([&] { return !world_.played.empty(); }, 5));
  EXPECT_EQ(world_.played, std::vector<std::string>{"VOICE_0123456789"});
  EXPECT_EQ(select_.HasVoice(), 0);
  ASSERT_TRUE(FramesUntil([&] { return select_.GetResult() != 0; }, 200));
  const int32_t confirmation = Panel("t_sub_jinbutu_kettei_US");
  ASSERT_GE(confirmation, 0);
  EXPECT_TRUE(PersonPlayed(flash_, confirmation, "fl_in"));
  EXPECT_EQ(world_.fades.back(), "start 1 4 1");
  EXPECT_EQ(select_.GetResult(), 1);
  EXPECT_EQ(select_.GetChosenCharacter(), 104);
  EXPECT_EQ(select_.GetScreens(), nullptr);
  EXPECT_EQ(director_.look_around, 1);
  EXPECT_EQ(select_.IsRunning(), 0);
}

TEST_F(SaibanPersonSelectTest, AWrongSeatEndsWithoutConfirmationVoiceOrFade) {
  PersonSelectVoice voice;
  std::memcpy(voice.name, "VOICE_A", 8);
  select_.SetVoice(&voice);
  StartAndChoose(103, 104);
  Press({.decide = 1});
  int32_t frames = 0;
  ASSERT_TRUE(FramesUntil([&] { return ++frames, select_.GetResult() != 0; }, 200));
  EXPECT_GE(frames, SaibanPersonSelect::kHideFrames);
  EXPECT_EQ(select_.GetResult(), 1);
  EXPECT_EQ(select_.GetChosenCharacter(), 103);
  EXPECT_EQ(Panel("t_sub_jinbutu_kettei_US"), -1);
  EXPECT_TRUE(world_.prepared.empty());
  EXPECT_TRUE(world_.played.empty());
  EXPECT_EQ(world_.fades, std::vector<std::string>{"in 60"});
}

TEST_F(SaibanPersonSelectTest, TimeRunningOutShowsTheTimeUpScreenAndEndsTimedOut) {
  StartAndChoose(103, 104, 30.0f);
  Press({.right = 1});  // a camera move still running when the time ends
  ASSERT_TRUE(FramesUntil([&] { return select_.GetResult() != 0; }, 100));
  EXPECT_EQ(select_.GetResult(), 2);
  EXPECT_EQ(select_.GetState(), SaibanPersonSelect::kTimedOut);
  EXPECT_EQ(cutins_.commands, (std::vector<int32_t>{12, 13, 14}));
  EXPECT_EQ(hud_.calls.back(), "hide");
  EXPECT_FLOAT_EQ(select_.GetTimeLeft(), 0.0f);
  EXPECT_EQ(select_.GetScreens(), nullptr);
  EXPECT_EQ(director_.look_around, 1);
}

TEST_F(SaibanPersonSelectTest, TheQuestionLeavesWithTheGuidesLabelOnlyWhileTheGuideIsOpen) {
  for (const bool open : {true, false}) {
    Restart(flash_);
    StartAndChoose(103, 104);
    const int32_t question = Panel("t_sub_mondai");
    if (open) {
      Press({.guide = 1});
      EXPECT_TRUE(PersonPlayed(flash_, question, "fl_open"));
      EXPECT_EQ(Text(flash_, question, "t_sub_mondai_guide"), "\"open\"");
      Press({.guide = 1});
      EXPECT_TRUE(PersonPlayed(flash_, question, "fl_close"));
      Press({.guide = 1});
    }
    Press({.decide = 1});
    Frames(1);
    EXPECT_EQ(PersonPlayed(flash_, question, "fl_open_out "), open) << open;
    EXPECT_EQ(PersonPlayed(flash_, question, "fl_out"), !open) << open;
    ASSERT_TRUE(FramesUntil([&] { return select_.GetResult() != 0; }, 200));
  }
}

TEST_F(SaibanPersonSelectTest, AStartCharacterWithoutASeatStartsOnSeatZero) {
  StartAndChoose(105, 104);  // seat 5 is nobody's
  EXPECT_EQ(select_.GetCursor(), 0);
  EXPECT_EQ(Camera().GetCharacter(), 100);
}

TEST_F(SaibanPersonSelectTest, SeatPicturesPastThePackagesListAreSkipped) {
  flash_.texture_count = 20;
  StartAndChoose(103, 104);
  const int32_t seat_panel = Panel("t_sub_jinbutu_zaseki_US");
  EXPECT_EQ(Item(flash_, seat_panel, 0), 3);
  EXPECT_EQ(Item(flash_, seat_panel, 23), -1);  // item 126 is past the list
}

TEST(SaibanPersonSelectWithoutPackagesTest, ASelectionWhosePanelsCannotLoadStillRunsToItsEnd) {
  q7test::CourtTables files;
  SaibanDataTables tables;
  tables.Load(files.Images());
  SaibanDofRequest dof;
  SaibanCourtWorld court;
  SaibanCameraDirector director(tables, dof, court);
  FlashSlots flash;  // refuses every package
  FakeWorld world;
  TrialSoundCalls sound;
  SaibanPersonSelect select(flash, world, sound, director);
  select.Start(0, 101, 101, 600.0f, u"?");
  for (int32_t i = 0; i < 10 && select.GetState() != SaibanPersonSelect::kChoosing; ++i) select.Update();
  ASSERT_EQ(select.GetState(), SaibanPersonSelect::kChoosing);
  world.next.decide = 1;
  for (int32_t i = 0; i < 300 && select.GetResult() == 0; ++i) select.Update();
  EXPECT_EQ(select.GetResult(), 1);
  EXPECT_EQ(select.GetChosenCharacter(), 101);
}

TEST(SaibanPersonSelectInCourtTest, TheStorysCriminalVoiceIsTheVoiceOfARightAnswer) {
  q7test::CourtTables files;
  SaibanCourtWorld court;
  SaibanManager* manager = SaibanManager::Create(files.Images(), court);
  ASSERT_NE(manager, nullptr);
  FlashSlots flash;
  FakeWorld world;
  TrialSoundCalls sound;
  manager->SetPersonSelect(
      std::make_unique<SaibanPersonSelect>(flash, world, sound, manager->GetCameraDirector()));
  SaibanPersonSelect* select = manager->GetPersonSelect();
  struct Case {
    const char* name;
    int32_t has_voice;
  };
  const Case cases[] = {{"VOICE_0123456789", 1}, {nullptr, 0}, {"VOICE_B", 1}, {"VOICE_0123456789X", 0}};
  for (const Case& c : cases) {
    manager->SetCriminalVoice(c.name);
    EXPECT_EQ(select->HasVoice(), c.has_voice) << (c.name != nullptr ? c.name : "none");
    if (c.has_voice != 0) {
      EXPECT_STREQ(select->GetVoiceName(), c.name);
    }
  }
  SaibanManager::Destroy();
}

}  // namespace

}  // namespace saiban_person_select_test
