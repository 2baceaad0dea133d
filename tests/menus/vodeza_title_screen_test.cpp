// The date mode's title and its confirmation window over recorded flash
// calls: the menu with and without a saved date, cursor wrapping, the
// confirmation of a new date over a saved one, a date saved by a newer game,
// cancel, the skip of the intro, the fade-out and the answer, and a package
// that cannot load.
#include "menus/vodeza_title_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "menus/vodeza_title_host.h"
#include "menus/vodeza_window.h"
#include "support/recording_flash_slots.h"

namespace {

constexpr int32_t kWindowSlot = 0;
constexpr int32_t kMenuSlot = 2;

struct TitleTestHost : VodezaTitleHost {
  bool saved = false;
  bool too_new = false;
  bool fade_done = true;
  std::vector<std::string> events;
  bool HasDateStory() const override { return saved; }
  bool IsDateStoryTooNew() const override { return too_new; }
  const char16_t* GetMenuText(int32_t line) const override { return line == 14 ? u"Start over?" : u"Too new"; }
  void PlaySe(const char* cue) override { events.push_back(cue); }
  void PlayBgm(const char* cue) override { events.push_back(std::string("bgm ") + cue); }
  void StopBgm(int32_t frames) override { events.push_back("stop bgm " + std::to_string(frames)); }
  void StartFade(int32_t in, float) override { events.push_back(in != 0 ? "fade in" : "fade out"); }
  bool IsFadeDone() const override { return fade_done; }
};

// One frame per letter: u / d up and down pressed, k decide, c cancel, l
// left (the window), a any other button, '.' nothing.
VodezaInput TitleKey(char c) {
  VodezaInput in;
  in.up = in.up_repeat = c == 'u';
  in.down = in.down_repeat = c == 'd';
  in.decide = c == 'k';
  in.cancel = c == 'c';
  in.left = c == 'l';
  in.any_key = c != '.';
  return in;
}

struct VodezaTitleRig {
  RecordingFlashSlots flash;
  TitleTestHost host;
  VodezaWindow window{flash, host};
  VodezaTitleScreen title{flash, host, window};
  int32_t answer = 0;

  // The mode loop's order: the window loads first, the title starts once it is ready.
  void Begin() {
    window.Load();
    window.Update(VodezaInput{});
    ASSERT_TRUE(window.IsReady());
    title.Start();
    Keys("......");  // load, intro, menu in, cursor label
    ASSERT_EQ(title.state(), 7);
  }
  void Keys(const std::string& keys) {
    for (char c : keys) {
      const VodezaInput in = TitleKey(c);
      window.Update(in);
      const int32_t a = title.Update(in);
      if (a != 0) answer = a;
    }
  }
  std::vector<std::string> MenuLabels() const {
    std::vector<std::string> out;
    const std::string prefix = "GotoLabelName " + std::to_string(kMenuSlot) + " ";
    for (const std::string& line : flash.Calls())
      if (line.compare(0, prefix.size(), prefix) == 0)
        out.push_back(line.substr(prefix.size(), line.rfind(' ') - prefix.size()));
    return out;
  }
};

struct TitleCase {
  const char* name;
  bool saved;
  const char* keys;
  int32_t answer;
  std::vector<std::string> menu_labels;
};

class VodezaTitleCases : public ::testing::TestWithParam<TitleCase> {};

TEST_P(VodezaTitleCases, AnswersWithTheMenusLabels) {
  const TitleCase& c = GetParam();
  VodezaTitleRig rig;
  rig.host.saved = c.saved;
  rig.Begin();
  rig.Keys(c.keys);
  rig.Keys("....");
  EXPECT_EQ(rig.answer, c.answer);
  EXPECT_EQ(rig.MenuLabels(), c.menu_labels);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, VodezaTitleCases,
    ::testing::Values(TitleCase{"NoSavedDateNew", false, "k", 1, {"fl_in_1", "fl_wait_start_1", "fl_start_ok_1"}},
                      TitleCase{"NoSavedDateUpWrapsToBack",
                                false,
                                "uk",
                                3,
                                {"fl_in_1", "fl_wait_start_1", "fl_wait_back_1", "fl_back_ok_1"}},
                      TitleCase{"SavedDateStartsOnContinue", true, "k", 2, {"fl_in", "fl_wait_load", "fl_load_ok"}},
                      TitleCase{
                          "SavedDateBack", true, "dk", 3, {"fl_in", "fl_wait_load", "fl_wait_back", "fl_back_ok"}},
                      TitleCase{"CancelGoesBack", true, "dc", 3, {"fl_in", "fl_wait_load", "fl_wait_back", "fl_out"}},
                      // New over a saved date: the window opens with "no" first; no comes back, yes starts.
                      TitleCase{"NewDateAskedNoThenYes",
                                true,
                                "uk..k....k.lk",
                                1,
                                {"fl_in", "fl_wait_load", "fl_wait_start", "fl_start_ok"}}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(VodezaTitleScreen, ADateSavedByANewerGameCannotBeContinued) {
  VodezaTitleRig rig;
  rig.host.saved = rig.host.too_new = true;
  rig.Begin();
  rig.Keys("k..");
  EXPECT_TRUE(rig.flash.HasCall("SetDictionaryText 0 #" + std::string([] {
                                  char t[16];
                                  std::snprintf(t, sizeof(t), "%08x", KtStringHash("vodeza_window_text"));
                                  return std::string(t);
                                }()) +
                                " \"Too new\""));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 0 fl_in_ok 1"));
  rig.Keys("k....");
  EXPECT_EQ(rig.title.state(), 7);
  EXPECT_EQ(rig.answer, 0);
}

TEST(VodezaTitleScreen, AButtonDuringTheIntroSkipsToTheMenuAndTheEndFadesOut) {
  VodezaTitleRig rig;
  rig.window.Load();
  rig.window.Update(VodezaInput{});
  rig.title.Start();
  rig.Keys("...");
  rig.flash.playing.insert(1);  // the title's intro still runs
  rig.Keys("a");
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 1 fl_wait 1"));
  rig.Keys("..");
  EXPECT_EQ(rig.title.state(), 7);
  rig.host.fade_done = false;
  rig.Keys("k.....");
  EXPECT_EQ(rig.answer, 0);
  rig.host.fade_done = true;
  rig.Keys(".");
  EXPECT_EQ(rig.answer, 1);
  EXPECT_EQ(rig.host.events,
            (std::vector<std::string>{"bgm Q7_BGM_013", "fade in", "Q7_SE_001", "fade out", "stop bgm 120"}));
  EXPECT_FALSE(rig.flash.IsUsed(1));
  EXPECT_FALSE(rig.flash.IsUsed(2));
}

TEST(VodezaTitleScreen, APackageThatCannotLoadGoesBackToTheTitle) {
  VodezaTitleRig rig;
  rig.flash.failed.insert(kMenuSlot);
  rig.window.Load();
  rig.window.Update(VodezaInput{});
  rig.title.Start();
  rig.Keys("...");
  EXPECT_EQ(rig.answer, 3);
  EXPECT_FALSE(rig.flash.IsUsed(1));

  RecordingFlashSlots flash;
  flash.failed.insert(kWindowSlot);
  TitleTestHost host;
  VodezaWindow window(flash, host);
  window.Load();
  window.Update(VodezaInput{});
  EXPECT_TRUE(window.IsFailed());
  EXPECT_FALSE(window.IsReady());
}

}  // namespace
