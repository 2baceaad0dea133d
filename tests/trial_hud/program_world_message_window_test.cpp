// The program world's message window: the reveal, the auto mode's waits,
// holding advance, the speaker's base, name and face, and a change of layout.
#include "trial_hud/program_world_message_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial_hud/program_world_story.h"

namespace {

struct FakeWindowStory : ProgramWorldStory {
  TrialHudInput input;
  std::string language = "JP";
  bool auto_mode = false;
  bool voice = false;
  bool hidden = false;
  int32_t event_window = 0;
  int32_t speed_option = 6;  // 1.0 a step
  bool line_complete = false;
  int32_t status = 0;

  const char* LanguageWord() const override { return language.c_str(); }
  TrialHudInput ReadInput() const override { return input; }
  bool IsAutoMode() const override { return auto_mode; }
  void SetAutoMode(bool on) override { auto_mode = on; }
  bool IsVoicePlaying() const override { return voice; }
  bool IsWindowHidden() const override { return hidden; }
  void SetWindowHidden(bool on) override { hidden = on; }
  int32_t EventWindow() const override { return event_window; }
  int32_t TextSpeedOption() const override { return speed_option; }
  void SetLineComplete(bool on) override { line_complete = on; }
  void SetMessageStatus(int32_t s) override { status = s; }
  bool IsPackageLoaded(const char* name) const override { return loading.count(name) == 0; }
  void RequestPackage(const char* name) override { requested.push_back(name); }
  void ReleasePackage(const char* name) override { released.push_back(name); }
  // The pack's entries come out as "<entry>@<pack>"; those in `missing` are not in it.
  bool RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) override {
    if (missing.count(entry) != 0) return false;
    std::snprintf(name, size_t(size), "%s@%s", entry, pack);
    requested.push_back(name);
    return true;
  }
  std::set<std::string> loading, missing;
  std::vector<std::string> requested, released;
};

class ProgramWorldMessageWindowTest : public testing::Test {
 protected:
  void Open() {
    for (int i = 0; i < 3; ++i) window_.Update();
    ASSERT_TRUE(window_.IsReady());
    ASSERT_EQ(window_.PlayWindowLabel(0, "fl_in"), 1);
    ASSERT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kRevealing);
  }
  // Frames until the window leaves the complete state (-1: not within `most`).
  int32_t FramesToAdvance(int32_t most) {
    for (int32_t n = 1; n <= most; ++n) {
      window_.Update();
      if (window_.GetWindowState() == ProgramWorldMessageWindow::kAdvancing) return n;
    }
    return -1;
  }
  void ShowWholeLine(const char16_t* line) {
    window_.SetText(line, 1024.0f);
    window_.SetWaitRequested(1);
    window_.Update();
    ASSERT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kComplete);
  }

  RecordingFlashSlots flash_;
  FakeWindowStory story_;
  ProgramWorldMessageWindow window_{flash_, story_};
};

TEST_F(ProgramWorldMessageWindowTest, ColourTagsCostNoFrameOtherTagsOne) {
  struct Case {
    const char16_t* line;
    std::u16string frames[4];
  };
  const Case cases[] = {
      {u"<CLT=1>ab<CLT>c", {u"<CLT=1>a", u"<CLT=1>ab", u"<CLT=1>ab<CLT>c", u"<CLT=1>ab<CLT>c"}},
      {u"a<B>bc", {u"a", u"a<B>", u"a<B>b", u"a<B>bc"}},
  };
  for (const Case& c : cases) {
    FakeWindowStory story;
    RecordingFlashSlots flash;
    ProgramWorldMessageWindow window(flash, story);
    for (int i = 0; i < 3; ++i) window.Update();
    window.PlayWindowLabel(0, "fl_in");
    window.SetText(c.line, 1.0f);  // one character a frame, the first at once
    for (int32_t f = 0; f < 4; ++f) {
      EXPECT_EQ(std::u16string(window.GetText()), u"<CLT=cltNORMAL>" + c.frames[f]) << f;
      window.Update();
    }
  }
}

TEST_F(ProgramWorldMessageWindowTest, AutoWaitsByLanguageAndVoice) {
  struct Case {
    const char* language;
    bool voice;
    int32_t frames;
  };
  const Case cases[] = {
      {"JP", false, 160},  // 4 frames a character + 120
      {"US", false, 140},  // 2 frames a character + 120
      {"FR", false, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FakeWindowStory story;
    story.language = c.language;
    story.auto_mode = true;
    RecordingFlashSlots flash;
    ProgramWorldMessageWindow window(flash, story);
    for (int i = 0; i < 3; ++i) window.Update();
    window.PlayWindowLabel(0, "fl_in");
    window.SetText(u"0123456789", 1024.0f);
    window.SetWaitRequested(1);
    window.Update();
    ASSERT_EQ(window.GetWindowState(), ProgramWorldMessageWindow::kComplete);
    EXPECT_EQ(window.GetAutoWait(), c.frames);
    int32_t n = 0;
    while (window.GetWindowState() == ProgramWorldMessageWindow::kComplete && n < 1000) {
      window.Update();
      ++n;
    }
    EXPECT_EQ(n, c.frames);
  }
}

TEST_F(ProgramWorldMessageWindowTest, VoiceShrinksTheWaitToSixtyWithoutCounting) {
  story_.auto_mode = true;
  Open();
  ShowWholeLine(u"0123456789");
  story_.voice = true;
  for (int i = 0; i < 200; ++i) window_.Update();
  EXPECT_EQ(window_.GetAutoWait(), ProgramWorldMessageWindow::kLongestVoiceWait);
  EXPECT_EQ(window_.GetAutoFrames(), 0);
  EXPECT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kComplete);
  story_.voice = false;
  EXPECT_EQ(FramesToAdvance(100), 60);
}

TEST_F(ProgramWorldMessageWindowTest, HoldingRevealsThenAdvancesAfterTwelveMore) {
  story_.speed_option = 1;  // slow: the line would take long
  Open();
  window_.SetText(u"A long line that takes a while", 0.1f);
  window_.SetWaitRequested(1);
  story_.input.decide_held = true;
  int32_t frames = 0;
  while (window_.GetWindowState() == ProgramWorldMessageWindow::kRevealing && frames < 100) {
    window_.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_TRUE(window_.IsRevealDone());
  EXPECT_TRUE(story_.line_complete);
  EXPECT_EQ(FramesToAdvance(100), 12);
  EXPECT_EQ(story_.status, 4);
  EXPECT_FALSE(story_.line_complete);
  EXPECT_EQ(flash_.LabelsOn(window_.GetSlot(ProgramWorldMessageWindow::kPageMark)).back(), "fl_ok");
  // The page mark's "fl_ok" played out: the next line reveals.
  window_.Update();
  EXPECT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kRevealing);
}

TEST_F(ProgramWorldMessageWindowTest, HiddenWindowWaitsForShow) {
  Open();
  ShowWholeLine(u"Hi");
  story_.input.hide_toggle = true;
  window_.Update();
  EXPECT_TRUE(story_.hidden);
  story_.input = {};
  story_.input.decide = true;  // no advance while hidden
  window_.Update();
  EXPECT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kComplete);
  EXPECT_TRUE(flash_.HasCall("SetActive " + std::to_string(window_.GetSlot(0)) + " 0"));
  story_.input = {};
  story_.input.show = true;
  window_.Update();
  EXPECT_FALSE(story_.hidden);
  story_.input = {};
  story_.input.decide = true;
  window_.Update();
  EXPECT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kAdvancing);
}

TEST_F(ProgramWorldMessageWindowTest, NobodyHidesTheNameBase) {
  Open();
  window_.SetSpeaker(12, 12, 0);
  window_.PlayWindowLabel(0, "fl_in");
  window_.Update();
  EXPECT_EQ(window_.GetBaseState(), 2);
  // The script asks again each frame while the pictures load and swap.
  int32_t frames = 0;
  while (window_.SetSpeaker(-1, -1, 0) != 0 && frames < 10) {
    window_.Update();
    ++frames;
  }
  EXPECT_EQ(window_.GetRequestedSpeaker(), ProgramWorldMessageWindow::kNobody);
  for (int i = 0; i < 3; ++i) window_.Update();
  EXPECT_EQ(window_.GetBaseState(), 1);
  // Nobody's name and face are pictures too: the clear name and icon 998 of variant 0.
  EXPECT_TRUE(std::count(story_.requested.begin(), story_.requested.end(),
                         "chara_name_998.ktc@flash/p_world/ktcpack/chara_name_JP.ktc") == 1);
  EXPECT_TRUE(std::count(story_.requested.begin(), story_.requested.end(),
                         "flash/p_world/program/chara_icon/chara_998_000.ktc") == 1);
  const auto labels = flash_.LabelsOn(window_.GetSlot(0));
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "fl_nomal_base_in"), 1);
  EXPECT_EQ(labels.back(), "fl_nomal_base_out");
}

TEST_F(ProgramWorldMessageWindowTest, EventLayoutReplacesThePlateBeforeItsIn) {
  Open();
  const int32_t plate = window_.GetSlot(0);
  story_.event_window = 1;
  EXPECT_EQ(window_.PlayWindowLabel(0, "fl_in"), 0);  // the event plate still loads
  EXPECT_TRUE(flash_.HasCall("Release " + std::to_string(plate)));
  EXPECT_EQ(window_.GetLoadState(ProgramWorldMessageWindow::kPlate), ProgramWorldMessageWindow::kOff);
  for (int i = 0; i < 3; ++i) window_.Update();
  EXPECT_TRUE(flash_.HasCall("Load flash/adv/adv_event_window.ktc 5 -1"));
  EXPECT_EQ(window_.PlayWindowLabel(0, "fl_in"), 1);
  EXPECT_EQ(flash_.LabelsOn(window_.GetSlot(ProgramWorldMessageWindow::kEventPlate)).back(), "fl_in");
  EXPECT_TRUE(flash_.HasCall("SetPosition " + std::to_string(window_.GetSlot(2)) + " -330 0"));
}

TEST_F(ProgramWorldMessageWindowTest, OutClosesOnceThePlateHasPlayed) {
  Open();
  ShowWholeLine(u"Bye");
  flash_.playing.insert(window_.GetSlot(0));
  window_.PlayWindowLabel(0, "fl_out");
  window_.Update();
  EXPECT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kClosing);
  flash_.playing.clear();
  window_.Update();
  EXPECT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kClosed);
  EXPECT_EQ(window_.GetLoadState(0), ProgramWorldMessageWindow::kLoaded);
  EXPECT_EQ(window_.GetLoadState(ProgramWorldMessageWindow::kEventPlate), ProgramWorldMessageWindow::kOff);
}

// A speaker's name picture, cut from the language's pack, and face, a
// package of its own, load into the coming buffers; the open window's plates
// play their change with the new picture in texture 0 and the old in 1, and
// once played only the new stays and the old package goes. A busy load or
// swap holds the next speaker; closing lets every picture go.
TEST_F(ProgramWorldMessageWindowTest, SpeakersNameAndFaceSwapInAsThePlatesChange) {
  Open();
  const int32_t name_slot = window_.GetSlot(ProgramWorldMessageWindow::kNamePlate);
  const int32_t icon_slot = window_.GetSlot(ProgramWorldMessageWindow::kIcon);
  const std::string veska_name = "chara_name_015.ktc@flash/p_world/ktcpack/chara_name_JP.ktc";
  const std::string veska_face = "flash/p_world/program/chara_icon/chara_015_000.ktc";
  story_.loading = {veska_name, veska_face};
  ASSERT_EQ(window_.SetSpeaker(15, 15, 0), 0);
  window_.Update();
  EXPECT_EQ(window_.SetSpeaker(0, 0, 0), 1);  // still loading: asked again
  EXPECT_EQ(story_.status, 1);
  window_.Update();
  EXPECT_EQ(window_.GetShownSpeaker(), -1);  // the plate shows the one before until the change
  story_.loading.clear();
  flash_.playing.insert(name_slot);  // the change plays for a while
  window_.Update();
  window_.Update();
  EXPECT_TRUE(flash_.HasCall("SetPackageTexture " + std::to_string(name_slot) + " 0 " + veska_name + " 0"));
  EXPECT_TRUE(flash_.HasCall("SetPackageTexture " + std::to_string(icon_slot) + " 0 " + veska_face + " 0"));
  EXPECT_EQ(flash_.LabelsOn(name_slot).back(), "fl_change");
  EXPECT_EQ(flash_.LabelsOn(icon_slot).back(), "fl_change");
  EXPECT_EQ(window_.GetShownSpeaker(), 15);
  EXPECT_EQ(window_.SetSpeaker(0, 0, 0), 1);  // the name's swap is pending

  flash_.playing.clear();
  window_.Update();
  ASSERT_EQ(window_.SetSpeaker(0, 0, 0), 0);
  flash_.ClearCalls();
  for (int i = 0; i < 4; ++i) window_.Update();
  // Talvi's picture goes on with Veska's as the one before; after the change
  // only Talvi's stays, and Veska's packages are let go.
  const std::string talvi_name = "chara_name_000.ktc@flash/p_world/ktcpack/chara_name_JP.ktc";
  EXPECT_TRUE(flash_.HasCall("SetPackageTexture " + std::to_string(name_slot) + " 1 " + veska_name + " 0"));
  EXPECT_TRUE(flash_.HasCall("RebindTextures " + std::to_string(name_slot)));
  EXPECT_EQ(window_.GetNameBuffer(window_.GetCurrentName()).id, 0);
  EXPECT_EQ(window_.GetNameBuffer(window_.GetCurrentName() ^ 1).id, -1);
  EXPECT_TRUE(flash_.HasCall("SetPackageTexture " + std::to_string(name_slot) + " 0 " + talvi_name + " 0"));
  EXPECT_EQ(std::count(story_.released.begin(), story_.released.end(), veska_name), 1);
  EXPECT_EQ(std::count(story_.released.begin(), story_.released.end(), veska_face), 1);

  // The same speaker again loads nothing.
  const size_t requests = story_.requested.size();
  EXPECT_EQ(window_.SetSpeaker(0, 0, 0), 0);
  window_.Update();
  EXPECT_EQ(story_.requested.size(), requests);

  // Closing lets Talvi's pictures go and gives the plates their own textures back.
  ShowWholeLine(u"Bye");
  window_.PlayWindowLabel(0, "fl_out");
  window_.Update();
  window_.Update();
  ASSERT_EQ(window_.GetWindowState(), ProgramWorldMessageWindow::kClosed);
  EXPECT_EQ(std::count(story_.released.begin(), story_.released.end(), talvi_name), 1);
  EXPECT_EQ(window_.GetNameBuffer(0).id, -1);
  EXPECT_EQ(window_.GetIconBuffer(0).id, -1);
  EXPECT_EQ(window_.GetIconBuffer(1).id, -1);
}

// A name the pack lacks shows none, and the line goes on.
TEST_F(ProgramWorldMessageWindowTest, ANameMissingFromThePackShowsNone) {
  Open();
  story_.missing = {"chara_name_042.ktc"};
  ASSERT_EQ(window_.SetSpeaker(42, 42, 0), 0);
  for (int i = 0; i < 4; ++i) window_.Update();
  EXPECT_EQ(window_.GetShownSpeaker(), 42);
  EXPECT_EQ(window_.SetSpeaker(0, 0, 0), 0);  // nothing holds the next speaker
  const std::string name_slot = std::to_string(window_.GetSlot(ProgramWorldMessageWindow::kNamePlate));
  EXPECT_EQ(flash_.CountCalls("SetPackageTexture " + name_slot + " 0"), 0);
  EXPECT_TRUE(flash_.HasCall("RebindTextures " + name_slot));  // its own clear name
}

}  // namespace
