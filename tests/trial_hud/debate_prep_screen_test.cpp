// The debate preparation screen over recorded flash slots: the seven players
// and the chapter's background loaded before anything shows (and the screen
// held while one is missing); the menu's paths to the end (begin's yes on a
// first briefing and on a rebriefing, no, cancel, the three items and the
// handbook's way out of the story); the texts and pictures of the two
// briefings; the title's "_lang" labels outside Japanese; the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial_hud/debate_prep_screen.h"

namespace {

class FakeHost : public DebatePrepHost {
 public:
  explicit FakeHost(int32_t chapter_number = 1) : chapter(chapter_number) {}
  int32_t TextLanguage() const override { return language; }
  const char* LanguageWord() const override { return language == 1 ? "JP" : "US"; }
  int32_t ChapterNumber() const override { return chapter; }
  const char16_t* Text(const char* table, int32_t line) const override {
    const std::string key = std::string(table) + " " + std::to_string(line);
    auto [it, made] = texts.try_emplace(key);
    if (made) it->second = std::u16string(key.begin(), key.end());
    return it->second.c_str();
  }
  DebatePrepInput ReadInput() const override {
    DebatePrepInput in;
    in.up = in.up_pressed = key == 'U';
    in.down = in.down_pressed = key == 'D';
    in.right = key == 'r';
    in.decide = key == 'x';
    in.cancel = key == 'c';
    return in;
  }
  bool IsShoulderHeld() const override { return shoulder; }
  void PlaySe(const char* cue) override { cues.push_back(cue); }
  void ClearTrialResults() override { ++clears; }
  void SetWorldPaused(bool on) override { paused.push_back(on); }
  void RequestPackage(const char* path) override { requested.push_back(path); }
  bool IsPackageLoaded(const char* /*path*/) override { return background_loads; }
  void ReleasePackage(const char* path) override { released.push_back(path); }
  void OpenSkillScreen() override { events.push_back("skills"); }
  void OpenHandbook() override { events.push_back("handbook"); }
  bool IsHandbookOpen() override { return false; }
  bool HandbookLeftStory() const override { return leave_from_handbook; }
  void OpenDifficultyPanel() override { events.push_back("difficulty"); }
  void CloseDifficultyPanel() override { events.push_back("difficulty closed"); }
  void Report(const char* line) override { reports.push_back(line); }

  int32_t language = 2, chapter = 1, clears = 0;
  char key = 0;
  bool shoulder = false, background_loads = true, leave_from_handbook = false;
  mutable std::map<std::string, std::u16string> texts;
  std::vector<std::string> cues, requested, released, events, reports;
  std::vector<bool> paused;
};

struct Rig {
  // The screen takes its chapter when it is made.
  explicit Rig(int32_t chapter = 1) : host(chapter), screen(flash, host) {}
  RecordingFlashSlots flash;
  FakeHost host;
  DebatePrepScreen screen;
  bool ended = false;

  // Runs frames until the screen waits on a key (menu or question) or ends.
  void Settle() {
    for (int32_t i = 0; i < 60 && !ended; ++i) {
      const int32_t state = screen.GetState();
      if (state == DebatePrepScreen::kMenuInput || state == DebatePrepScreen::kConfirm) return;
      ended = screen.Step() == -1;
    }
  }
  void Open(int32_t rebriefing) {
    screen.Start(rebriefing);
    Settle();
  }
  void Press(const std::string& keys) {
    for (char k : keys) {
      host.key = k;
      ended = screen.Step() == -1;
      host.key = 0;
      Settle();
    }
  }
  std::vector<std::string> Labels(int32_t player) const {
    return flash.LabelsOn(screen.GetSlot(player) >= 0 ? screen.GetSlot(player) : last_slot[player]);
  }
  bool Played(int32_t player, const std::string& label) const {
    for (const std::string& l : Labels(player))
      if (l == label) return true;
    return false;
  }
  // The players' slots, kept for the checks after the screen released them.
  void KeepSlots() {
    for (int32_t p = 0; p < DebatePrepScreen::kPlayers; ++p) last_slot[p] = screen.GetSlot(p);
  }
  int32_t last_slot[DebatePrepScreen::kPlayers] = {-1, -1, -1, -1, -1, -1, -1};
};

TEST(DebatePrepScreen, LoadsItsSevenPlayersAndTheChapterBackgroundBeforeItShows) {
  Rig rig(3);
  rig.Open(0);
  ASSERT_EQ(rig.screen.GetState(), DebatePrepScreen::kMenuInput);
  const char* paths[DebatePrepScreen::kPlayers] = {
      "flash/briefing/br_bg.ktc",      "flash/briefing/br_sele_US.ktc",   "flash/briefing/br_title_US.ktc",
      "flash/briefing/br_sele_setumei.ktc", "flash/briefing/br_window.ktc", "flash/briefing/br_window_sele.ktc",
      "flash/briefing/br_black.ktc"};
  const int32_t priorities[DebatePrepScreen::kPlayers] = {50, 51, 52, 53, 54, 55, 60};
  for (int32_t p = 0; p < DebatePrepScreen::kPlayers; ++p) {
    SCOPED_TRACE(p);
    const int32_t slot = rig.screen.GetSlot(p);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(rig.flash.HasCall("Load " + std::string(paths[p]) + " 6 -1"));
    EXPECT_TRUE(rig.flash.HasCall("SetLayer " + std::to_string(slot) + " -2"));
    EXPECT_TRUE(rig.flash.HasCall("SetPriority " + std::to_string(slot) + " " + std::to_string(priorities[p])));
  }
  EXPECT_EQ(rig.host.requested, std::vector<std::string>{"flash/common/program/br_bg/bg_03.ktc"});
  EXPECT_EQ(rig.Labels(DebatePrepPlayers::kBackground), std::vector<std::string>{"fl_in"});
  EXPECT_EQ(rig.Labels(DebatePrepPlayers::kTitle), std::vector<std::string>{"fl_benron_in_lang"});
  EXPECT_EQ(rig.Labels(DebatePrepPlayers::kMenu), (std::vector<std::string>{"fl_in", "fl_wait_sele_000"}));

  // A background that does not come keeps everything hidden; so does a player still loading.
  Rig waiting;
  waiting.host.background_loads = false;
  waiting.Open(0);
  EXPECT_EQ(waiting.screen.GetState(), DebatePrepScreen::kLoadBackground);
  Rig slow;
  slow.flash.pending.insert(4);  // the confirmation window
  slow.Open(0);
  EXPECT_EQ(slow.screen.GetState(), DebatePrepScreen::kWaitLoads);
  EXPECT_TRUE(slow.Labels(DebatePrepPlayers::kMenu).empty());
  slow.flash.pending.clear();
  slow.Settle();
  EXPECT_EQ(slow.screen.GetState(), DebatePrepScreen::kMenuInput);
}

TEST(DebatePrepScreen, TheMenusPathsLeadToTheirEnds) {
  struct Case {
    const char* name;
    int32_t rebriefing;
    const char* keys;
    int32_t state;  // 0: ended
    int32_t started, clears, cursor;
    std::vector<std::pair<int32_t, const char*>> played;  // (player, label) among the labels played
    std::vector<std::string> events;
  };
  using P = DebatePrepPlayers;
  const Case cases[] = {
      {"begin, yes: the opening animation, the results cleared", 0, "Uxx", 0, 1, 1, 3,
       {{P::kWindow, "fl_ok_2_1"}, {P::kMenu, "fl_ok_sele_start"}, {P::kTitle, "fl_kaitei_in_lang"},
        {P::kBackground, "fl_kaitei_in"}},
       {"difficulty closed"}},
      {"a rebriefing's yes: a fade to black, the results kept", 1, "Uxx", 0, 1, 0, 3,
       {{P::kBlack, "fl_in"}, {P::kMenu, "fl_ok_sele_start"}},
       {"difficulty closed"}},
      {"begin, no: back to the menu on begin", 0, "Uxrx", DebatePrepScreen::kMenuInput, 0, 0, 3,
       {{P::kChoices, "fl_wait_2_2"}, {P::kWindow, "fl_ok_2_2"}, {P::kMenu, "fl_wait_sele_start"}},
       {}},
      {"begin, cancel: back to the menu on begin", 0, "Uxc", DebatePrepScreen::kMenuInput, 0, 0, 3,
       {{P::kWindow, "fl_out"}, {P::kChoices, "fl_out"}, {P::kMenu, "fl_wait_sele_start"}},
       {}},
      {"skills and back", 0, "x", DebatePrepScreen::kMenuInput, 0, 0, 0,
       {{P::kMenu, "fl_ok_sele_000"}, {P::kTitle, "fl_benron_skill_lang"}, {P::kTitle, "fl_skill_benron_lang"}},
       {"skills"}},
      {"the handbook and back", 0, "Dx", DebatePrepScreen::kMenuInput, 0, 0, 1,
       {{P::kMenu, "fl_ok_sele_001"}, {P::kTitle, "fl_out_lang"}, {P::kExplanation, "fl_out"}},
       {"handbook"}},
      {"the difficulty and back", 0, "DDx", DebatePrepScreen::kMenuInput, 0, 0, 2,
       {{P::kTitle, "fl_benron_nanido_lang"}, {P::kTitle, "fl_nanido_benron_lang"}},
       {"difficulty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Open(c.rebriefing);
    rig.KeepSlots();
    rig.Press(c.keys);
    EXPECT_EQ(rig.ended ? 0 : rig.screen.GetState(), c.state);
    EXPECT_EQ(rig.screen.IsStarted(), c.started);
    EXPECT_EQ(rig.host.clears, c.clears);
    EXPECT_EQ(rig.screen.GetMenuCursor(), c.cursor);
    for (const auto& [player, label] : c.played) EXPECT_TRUE(rig.Played(player, label)) << player << " " << label;
    EXPECT_EQ(rig.host.events, c.events);
    if (c.state == 0) {
      for (int32_t p = 0; p < DebatePrepScreen::kPlayers; ++p) EXPECT_EQ(rig.screen.GetSlot(p), -1);
      EXPECT_EQ(rig.host.released, std::vector<std::string>{"flash/common/program/br_bg/bg_01.ktc"});
      const bool kaitei = c.rebriefing == 0;
      EXPECT_EQ(rig.Played(P::kBackground, "fl_kaitei_in"), kaitei);
      EXPECT_EQ(rig.Played(P::kBlack, "fl_in"), !kaitei);
      EXPECT_EQ(std::count(rig.host.cues.begin(), rig.host.cues.end(), "Q7_SE_305"), kaitei ? 1 : 0);
    }
  }
}

TEST(DebatePrepScreen, TheHandbooksWayOutEndsItWithoutStartingTheTrial) {
  Rig rig;
  rig.host.leave_from_handbook = true;
  rig.Open(0);
  rig.KeepSlots();
  rig.Press("Dx");
  EXPECT_TRUE(rig.ended);
  EXPECT_EQ(rig.screen.IsStarted(), 0);
  for (int32_t p : {int32_t{DebatePrepPlayers::kBackground}, int32_t{DebatePrepPlayers::kTitle},
                    int32_t{DebatePrepPlayers::kMenu}, int32_t{DebatePrepPlayers::kExplanation}})
    EXPECT_EQ(rig.Labels(p).back(), "fl_stop") << p;
  EXPECT_EQ(rig.host.clears, 0);
}

TEST(DebatePrepScreen, TheBriefingsTextsAndPictures) {
  struct Case {
    const char* name;
    int32_t rebriefing, language;
    std::vector<std::pair<const char*, const char*>> menu_texts, window_texts;
    std::vector<std::pair<const char*, const char*>> title_pictures;
    const char* title_in;
  };
  const Case cases[] = {
      {"a first briefing", 0, 2,
       {{"br_sele_000", "Briefing 0"}, {"br_sele_002", "Briefing 2"}, {"br_start", "Briefing 3"}},
       {{"benron_window", "Briefing 12"}},
       {{"p_benronzyunbi_000", "benronzyunbi_000_US.png"}, {"p_benronzyunbi_001", "benronzyunbi_001_US.png"},
        {"p_benronzyunbi_lang", "benronzyunbi_lang_US.png"}},
       "fl_benron_in_lang"},
      {"a rebriefing", 1, 2,
       {{"br_start", "Briefing 4"}},
       {{"benron_window", "Briefing 13"}},
       {{"p_benronzyunbi_000", "benronzyunbi_re_000_US.png"}, {"p_benronzyunbi_001", "benronzyunbi_re_001_US.png"},
        {"p_benronzyunbi_lang", "benronzyunbi_lang_re_US.png"}},
       "fl_benron_in_lang"},
      {"in Japanese: the title's plain labels", 0, 1, {{"br_start", "Briefing 3"}}, {}, {}, "fl_benron_in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(2);
    rig.host.language = c.language;
    rig.Open(c.rebriefing);
    ASSERT_EQ(rig.screen.GetState(), DebatePrepScreen::kMenuInput);
    auto has_text = [&](int32_t player, const char* key, const char* text) {
      char line[160];
      std::snprintf(line, sizeof(line), "SetDictionaryText %d #%08x \"%s\"", rig.screen.GetSlot(player),
                    KtStringHash(key), text);
      return rig.flash.HasCall(line);
    };
    auto has_picture = [&](int32_t player, const char* child, const char* picture) {
      return rig.flash.HasCall("SetChildTextureByName " + std::to_string(rig.screen.GetSlot(player)) + " " + child +
                               " " + picture);
    };
    for (const auto& [key, text] : c.menu_texts) EXPECT_TRUE(has_text(DebatePrepPlayers::kMenu, key, text)) << key;
    for (const auto& [key, text] : c.window_texts)
      EXPECT_TRUE(has_text(DebatePrepPlayers::kWindow, key, text)) << key;
    EXPECT_TRUE(has_text(DebatePrepPlayers::kExplanation, "br_text", "Briefing 6")) << "line chapter + 4";
    EXPECT_TRUE(has_text(DebatePrepPlayers::kChoices, "benron_sele_l", "Techou 0"));
    EXPECT_TRUE(has_text(DebatePrepPlayers::kChoices, "benron_sele_r", "Techou 1"));
    for (const auto& [child, picture] : c.title_pictures)
      EXPECT_TRUE(has_picture(DebatePrepPlayers::kTitle, child, picture)) << child;
    EXPECT_TRUE(has_picture(DebatePrepPlayers::kMenu, "p_image", "image_02.png"));
    EXPECT_TRUE(has_picture(DebatePrepPlayers::kMenu, "p_titile",
                            c.language == 1 ? "titile_02_JP.png" : "titile_02_US.png"));
    EXPECT_TRUE(rig.flash.HasCall("SetChildPackageTextureByName " +
                                  std::to_string(rig.screen.GetSlot(DebatePrepPlayers::kBackground)) +
                                  " p_bg flash/common/program/br_bg/bg_02.ktc bg_02.png"));
    EXPECT_EQ(rig.Labels(DebatePrepPlayers::kTitle).front(), c.title_in);
  }
}

TEST(DebatePrepScreen, TheShouldersSpeedTheExplanationWhileTheMenuWaits) {
  Rig rig;
  rig.Open(0);
  const std::string slot = std::to_string(rig.screen.GetSlot(DebatePrepPlayers::kExplanation));
  rig.host.shoulder = true;
  rig.Press("0");
  EXPECT_EQ(rig.flash.LastCall("SetPlaySpeed " + slot + " "), "6");
  rig.host.shoulder = false;
  rig.Press("0");
  EXPECT_EQ(rig.flash.LastCall("SetPlaySpeed " + slot + " "), "1");
}

TEST(DebatePrepRunner, PausesTheWorldStartsOnYesAndIsIdleAtTheEnd) {
  RecordingFlashSlots flash;
  auto owned = std::make_unique<FakeHost>();
  FakeHost& host = *owned;
  DebatePrepRunner runner(flash, std::move(owned));
  EXPECT_EQ(runner.IsIdle(), 1);
  runner.Open(0);
  EXPECT_EQ(runner.IsIdle(), 0);
  EXPECT_EQ(host.paused, std::vector<bool>{true});
  for (int32_t i = 0; i < 30 && runner.Screen().GetState() != DebatePrepScreen::kMenuInput; ++i) runner.Update();
  for (char k : std::string("Uxx")) {
    host.key = k;
    runner.Update();
    host.key = 0;
    for (int32_t i = 0; i < 5; ++i) runner.Update();
  }
  EXPECT_EQ(runner.IsStarted(), 1);
  for (int32_t i = 0; i < 30 && runner.IsIdle() == 0; ++i) runner.Update();
  EXPECT_EQ(runner.IsIdle(), 1);
  EXPECT_EQ(host.paused, (std::vector<bool>{true, false}));
}

}  // namespace
