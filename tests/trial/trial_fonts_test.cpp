// The trial fonts: package and entry names by font number, chapter and
// language, the settle before ready, a failed package left on the default
// font, and the release eight frames after the debate ends.
#include "trial/trial_fonts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class RecordingFontHost final : public TrialFontHost {
 public:
  void Request(const char* package) override {
    requested.insert(package);
    calls.push_back(std::string("Request ") + package);
  }
  Package GetState(const char* package) override {
    if (failed.count(package) != 0) return Package::kFailed;
    return loading ? Package::kLoading : Package::kLoaded;
  }
  bool IsRequested(const char* package) override { return requested.count(package) != 0; }
  void Release(const char* package) override {
    requested.erase(package);
    calls.push_back(std::string("Release ") + package);
  }
  bool SetFontTexture(int32_t slot, const char* package, const char* table, const char* image) override {
    calls.push_back("Font " + std::to_string(slot) + " " + package + " " + table + " " + image);
    return true;
  }
  void BindExtraFonts() override { calls.push_back("Bind"); }
  void ReleaseExtraFonts() override { calls.push_back("ReleaseFonts"); }
  bool loading = false;
  std::set<std::string> requested, failed;
  std::vector<std::string> calls;
};

struct FontRig {
  int32_t state = TrialFonts::kLoad;
  int32_t numbers[3] = {};
  TrialFonts fonts;
  RecordingFontHost host;
  // Steps until ready; the frames it took (-1 not within 20).
  int32_t StepToReady(int32_t chapter, const char* word) {
    for (int32_t i = 1; i <= 20; ++i) {
      fonts.Step({state, numbers}, chapter, word, host);
      if (state == TrialFonts::kReady) return i;
    }
    return -1;
  }
};

TEST(TrialFontsTest, PackagesAndEntriesByFontNumber) {
  struct Case {
    int32_t numbers[3];
    int32_t chapter;
    const char* word;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{1, 0, 0},
       3,
       "US",
       {"Request trial_font/game_font01_3_US.ktc",
        "Font 1 trial_font/game_font01_3_US.ktc q7_font01_3.stx q7_font01_3.srdv", "Bind"}},
      {{1, 4, 0},
       2,
       "JP",
       {"Request trial_font/game_font01_2_JP.ktc", "Request trial_font/game_font04_JP.ktc",
        "Font 1 trial_font/game_font01_2_JP.ktc q7_font01_2.stx q7_font01_2.srdv",
        "Font 2 trial_font/game_font04_JP.ktc q7_font04.stx q7_font04.srdv", "Bind"}},
      {{0, 0, 0}, 1, "US", {"Bind"}},
  };
  for (const Case& c : cases) {
    FontRig rig;
    for (int32_t s = 0; s < 3; ++s) rig.numbers[s] = c.numbers[s];
    // Load, loading, then settling for five frames.
    EXPECT_EQ(rig.StepToReady(c.chapter, c.word), 7);
    EXPECT_EQ(rig.host.calls, c.calls);
  }
}

TEST(TrialFontsTest, TheMachineWaitsForEveryPackage) {
  FontRig rig;
  rig.numbers[0] = 1;
  rig.host.loading = true;
  for (int32_t i = 0; i < 10; ++i) rig.fonts.Step({rig.state, rig.numbers}, 1, "US", rig.host);
  EXPECT_EQ(rig.state, TrialFonts::kLoading);
  rig.host.loading = false;
  EXPECT_EQ(rig.StepToReady(1, "US"), 6);
}

TEST(TrialFontsTest, AFailedPackageLeavesItsSlotOnTheDefaultFont) {
  FontRig rig;
  rig.numbers[0] = 1;
  rig.numbers[1] = 2;
  rig.host.failed.insert("trial_font/game_font01_1_US.ktc");
  EXPECT_EQ(rig.StepToReady(1, "US"), 7) << "the debate starts all the same";
  EXPECT_EQ(rig.host.calls[2], "Font 2 trial_font/game_font02_US.ktc q7_font02.stx q7_font02.srdv");
  EXPECT_EQ(rig.host.calls[3], "Bind");
}

TEST(TrialFontsTest, ReleaseComesEightFramesAfterTheDebate) {
  FontRig rig;
  rig.numbers[0] = 1;
  ASSERT_GT(rig.StepToReady(1, "US"), 0);
  rig.state = TrialFonts::kRelease;
  int32_t frames = 0;
  while (rig.state != TrialFonts::kIdle && frames < 20) {
    rig.fonts.Step({rig.state, rig.numbers}, 1, "US", rig.host);
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(rig.host.calls.back(), "Release trial_font/game_font01_1_US.ktc");
  EXPECT_EQ(rig.numbers[0], 0);
}

}  // namespace
