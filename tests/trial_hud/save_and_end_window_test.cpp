// The save-and-end window: the answers' paths through its two questions (no
// then no asks the first again on no, in its "no" pose; no then yes closes
// it without a save and clears the script's variable; yes saves, fades out
// at speed 2 and ends the run only once the fade is over; a failed save asks
// the first question again on yes), and a package that never loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial_hud/save_and_end_window.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace save_and_end_window_test {

namespace {

class FakeHost : public SaveAndEndHost {
 public:
  bool IsLeftRepeat() const override { return press == 'l'; }
  bool IsRightRepeat() const override { return press == 'r'; }
  bool IsDecideTrigger() const override { return press == 'd'; }
  void PlaySe(const char* cue, float volume) override { cues.push_back(cue + std::string(volume == 1.0f ? "" : "?")); }
  void BeginSave() override { ++saves; }
  bool PollSave() override { return --save_frames <= 0; }
  bool LastSaveSucceeded() const override { return save_ok; }
  void CopyLiveToSaved() override { ++copies; }
  void StartFadeOut(float speed) override { fade_speed = speed; }
  bool IsFading() const override { return fade_frames > 0; }
  void RequestEndStory() override { ended = true; }
  void SetScriptInt(int32_t index, int32_t value) override { ints.push_back({index, value}); }
  void Report(const char* line) override { reports.push_back(line); }

  char press = 0;
  int32_t saves = 0, copies = 0, save_frames = 3;
  mutable int32_t fade_frames = 0;
  bool save_ok = true, ended = false;
  float fade_speed = 0.0f;
  std::vector<std::string> cues, reports;
  std::vector<std::pair<int32_t, int32_t>> ints;
};

struct Rig {
  RecordingFlashSlots flash;
  FakeHost host;
  SaveAndEndWindow window{flash, host};

  void Open() {
    window.Start();
    for (int32_t i = 0; i < 8 && window.GetStep() != SaveAndEndWindow::kFirst; ++i) window.Update();
    ASSERT_EQ(window.GetStep(), SaveAndEndWindow::kFirst);
  }
  // Presses: l/r toggle, d decides; between presses the window runs until it
  // waits on input again (or closes).
  void Press(const std::string& presses) {
    for (char c : presses) {
      host.press = c;
      window.Update();
      host.press = 0;
      for (int32_t i = 0; i < 20; ++i) {
        const int32_t step = window.GetStep();
        if (step == SaveAndEndWindow::kFirst || step == SaveAndEndWindow::kSecond ||
            step == SaveAndEndWindow::kClosed)
          break;
        if (step == SaveAndEndWindow::kFadingOut && host.fade_frames > 0) --host.fade_frames;
        window.Update();
      }
    }
  }
  std::vector<std::string> WindowLabels() const { return flash.LabelsOn(window.GetSlot(SaveAndEndWindow::kWindow)); }
};

TEST(SaveAndEndWindow, AnswersLeadThroughTheQuestions) {
  struct Case {
    const char* name;
    const char* presses;
    int32_t step, cursor, saves;
    bool ended, cleared;
    const char* last_label;
  };
  const Case cases[] = {
      {"no, then no: the first question again on no", "rdd", SaveAndEndWindow::kFirst, 1, 0, false, false,
       "fl_no_wait_1"},
      {"no, then yes: closed without a save", "rdld", SaveAndEndWindow::kClosed, 0, 0, false, true, "fl_yes_out_2"},
      {"yes: saved and the run ends", "d", SaveAndEndWindow::kClosed, 0, 1, true, false, "fl_yes_out_1"},
      {"a toggle and back, then yes", "rld", SaveAndEndWindow::kClosed, 0, 1, true, false, "fl_yes_out_1"},
      {"no, no, then yes to the first", "rddld", SaveAndEndWindow::kClosed, 0, 1, true, false, "fl_yes_out_1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig rig;
    rig.Open();
    rig.Press(k.presses);
    EXPECT_EQ(rig.window.GetStep(), k.step);
    EXPECT_EQ(rig.window.GetCursor(), k.cursor);
    EXPECT_EQ(rig.host.saves, k.saves);
    EXPECT_EQ(rig.host.ended, k.ended);
    const bool cleared = !rig.host.ints.empty() && rig.host.ints.back() == std::make_pair(428, 0);
    EXPECT_EQ(cleared, k.cleared);
    if (k.step == SaveAndEndWindow::kClosed) {
      EXPECT_EQ(rig.flash.CountCalls("Release "), 2) << "both players released at the end";
    } else {
      const std::vector<std::string> labels = rig.WindowLabels();
      ASSERT_FALSE(labels.empty());
      EXPECT_EQ(labels.back(), k.last_label);
    }
  }
}

TEST(SaveAndEndWindow, TheRunEndsOnlyAfterTheFadeAtSpeedTwo) {
  Rig rig;
  rig.Open();
  rig.host.press = 'd';
  rig.window.Update();
  rig.host.press = 0;
  rig.host.fade_frames = 1000;  // held: the window waits on the fade
  for (int32_t i = 0; i < 50; ++i) rig.window.Update();
  EXPECT_EQ(rig.window.GetStep(), SaveAndEndWindow::kFadingOut);
  EXPECT_EQ(rig.host.fade_speed, 2.0f);
  EXPECT_EQ(rig.host.copies, 1);
  EXPECT_FALSE(rig.host.ended);
  rig.host.fade_frames = 0;
  rig.window.Update();
  EXPECT_TRUE(rig.host.ended);
  EXPECT_EQ(rig.window.GetStep(), SaveAndEndWindow::kClosed);
}

TEST(SaveAndEndWindow, AFailedSaveAsksTheFirstQuestionAgainOnYes) {
  Rig rig;
  rig.host.save_ok = false;
  rig.Open();
  rig.Press("d");
  EXPECT_EQ(rig.window.GetStep(), SaveAndEndWindow::kFirst);
  EXPECT_EQ(rig.window.GetCursor(), 0);
  EXPECT_EQ(rig.host.copies, 0);
  EXPECT_EQ(rig.host.fade_speed, 0.0f) << "no fade over a failed save";
  EXPECT_FALSE(rig.host.ended);
  EXPECT_EQ(rig.WindowLabels().back(), "fl_in");
}

TEST(SaveAndEndWindow, APackageThatNeverLoadsKeepsItLoading) {
  Rig rig;
  rig.flash.pending.insert(0);
  rig.window.Start();
  for (int32_t i = 0; i < 100; ++i) rig.window.Update();
  EXPECT_EQ(rig.window.GetStep(), SaveAndEndWindow::kLoading);
  EXPECT_TRUE(rig.flash.HasCall("Load flash/event/t_6zelk_window_US.ktc 6 -1"));
  EXPECT_TRUE(rig.flash.HasCall("Load flash/event/t_6zelk_window_bikkuri.ktc 6 -1"));
}

}  // namespace

}  // namespace save_and_end_window_test
