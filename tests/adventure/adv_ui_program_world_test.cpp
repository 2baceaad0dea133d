// The adventure facade of kind 2 over the program world's screens it is
// handed: the story's window, speaker, choice and display calls reach them;
// the window opens for the first line once the speaker is taken; while the
// screens load the speaker waits; another kind refuses the screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"

namespace {

// Records the facade's calls; the window opens and closes as its labels say.
class RecordingScreens final : public AdvProgramWorldScreens {
 public:
  explicit RecordingScreens(std::vector<std::string>* calls) : calls_(calls) {}
  bool IsReady() const override { return ready; }
  void Update() override { calls_->push_back("update"); }
  int32_t PlayWindowLabel(const char* label) override {
    calls_->push_back(std::string("label ") + label);
    if (!plate_loaded) return 0;
    state = std::string(label) == "fl_in" ? 2 : std::string(label) == "fl_out" ? 5 : state;
    return 1;
  }
  int32_t SetSpeaker(int32_t name, int32_t icon, int32_t variant) override {
    calls_->push_back("speaker " + std::to_string(name) + " " + std::to_string(icon) + " " + std::to_string(variant));
    return speaker_busy ? 1 : 0;
  }
  void SetText(const char16_t* /*line*/, float speed) override {
    calls_->push_back("text " + std::to_string(static_cast<int>(speed * 10)));
  }
  void ClearText() override { calls_->push_back("clear"); }
  void SetPageMarkEnabled(int32_t on) override { calls_->push_back("page " + std::to_string(on)); }
  void SetWaitRequested(int32_t on) override { calls_->push_back("wait " + std::to_string(on)); }
  int32_t GetWindowState() const override { return state; }
  bool IsRevealDone() const override { return state == 3; }
  int32_t OpenChoice(int32_t count, int32_t time, const char16_t* const /*texts*/[4]) override {
    calls_->push_back("choice " + std::to_string(count) + " " + std::to_string(time));
    choosing = true;
    return 1;
  }
  bool IsChoosing() const override { return choosing; }
  void PlayDisplayLabel(int32_t display, const char* label) override {
    calls_->push_back("display " + std::to_string(display) + " " + label);
  }

  bool ready = true, plate_loaded = true, speaker_busy = false, choosing = false;
  int32_t state = 1;

 private:
  std::vector<std::string>* calls_;
};

struct Made {
  AdvUiManager ui{AdvUiManager::kKindProgramWorld};
  std::vector<std::string> calls;
  RecordingScreens* screens = nullptr;
  Made() {
    auto owned = std::make_unique<RecordingScreens>(&calls);
    screens = owned.get();
    ui.SetProgramWorldScreens(std::move(owned));
  }
};

TEST(AdvUiProgramWorldTest, TheStorysCallsReachTheScreens) {
  Made m;
  ASSERT_EQ(m.ui.GetProgramWorldScreens(), m.screens);
  // The first line: the speaker, then the window opens; then the line and its wait.
  EXPECT_EQ(m.ui.SetNamePlate(15, 15, 2), 0);
  m.ui.SetMessageText(u"Hello", 2.0f);
  m.ui.SetAwaitButton(1);
  m.ui.SetMessageMarker(0);
  m.ui.Update();
  // A second line finds the window open.
  EXPECT_EQ(m.ui.SetNamePlate(AdvNamePlate::kNobody, 0, 0), 0);
  m.ui.ResetMessageWindow();
  const char16_t* texts[4] = {u"a", u"b", u"c", nullptr};
  EXPECT_EQ(m.ui.OpenChoice(3, -1, 0, texts, 0), 1);
  m.ui.ShowVisualiser("fl_in");
  m.ui.ShowPWorldFame("fl_in");
  m.ui.ShowPWorldZoom("fl_out");
  EXPECT_EQ(m.ui.PlayMessageWindowLabel("fl_out"), 1);
  const std::vector<std::string> expected = {
      "speaker 15 15 2", "label fl_in", "text 20", "wait 1", "page 0", "update",
      "speaker -1 0 0",  "clear",       "choice 3 0", "display 0 fl_in", "display 1 fl_in", "display 2 fl_out",
      "label fl_out",
  };
  EXPECT_EQ(m.calls, expected);
  EXPECT_EQ(m.ui.IsBusy(), 1) << "the open choice holds the screens";
  EXPECT_FALSE(m.ui.IsMessageWindowOpen());
  // The window's own state answers the story's queries; it ends the wait itself.
  m.screens->state = 3;
  EXPECT_EQ(m.ui.IsMessageComplete(), 1);
  EXPECT_EQ(m.ui.IsWaitingAdvance(), 1);
  EXPECT_FALSE(m.ui.TakeMessageDone());
}

TEST(AdvUiProgramWorldTest, TheSpeakerWaitsForTheScreensAndThePlate) {
  struct Case {
    const char* what;
    bool ready, plate_loaded, speaker_busy;
  };
  const Case cases[] = {
      {"screens still loading", false, true, false},
      {"the plate still loading", true, false, false},
      {"the speaker's plate busy", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Made m;
    m.screens->ready = c.ready;
    m.screens->plate_loaded = c.plate_loaded;
    m.screens->speaker_busy = c.speaker_busy;
    EXPECT_EQ(m.ui.SetNamePlate(15, 15, 0), 1) << "asked again next frame";
    EXPECT_EQ(m.ui.GetWindowState(), 1) << "the window stays closed";
    EXPECT_EQ(m.ui.IsReady(), c.ready ? 1 : 0);
  }
}

TEST(AdvUiProgramWorldTest, OnlyTheProgramWorldsKindTakesTheScreens) {
  std::vector<std::string> calls;
  AdvUiManager adventure(AdvUiManager::kKindAdventure);
  adventure.SetProgramWorldScreens(std::make_unique<RecordingScreens>(&calls));
  EXPECT_EQ(adventure.GetProgramWorldScreens(), nullptr);
  // Kind 2 without screens (no flash manager) keeps its own window's answers.
  AdvUiManager bare(AdvUiManager::kKindProgramWorld);
  EXPECT_EQ(bare.IsReady(), 1);
  EXPECT_EQ(bare.SetNamePlate(15, 15, 0), bare.SetNamePlate(15, 15, 0));
}

}  // namespace
