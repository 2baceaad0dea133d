// The controller over the debate data loader: the checked files fill the
// nonstop area, the effect slots the type file names and the refutation
// cut-in of the kind; the statement player walks the area against its timer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial/trial_controller.h"
#include "trial_debate_fakes.h"
#include "writers/debate_file_writer.h"

namespace {

class TrialDataFakePackages final : public DebateDataPackages {
 public:
  std::map<std::string, std::vector<uint8_t>> entries;
  State GetState(const char* package) override {
    return std::string(package) == "wrd_data/nonstop_01_US.KTC" ? State::kLoaded : State::kFailed;
  }
  bool GetEntry(const char*, const char* entry, const uint8_t** bytes, size_t* size) override {
    auto it = entries.find(entry);
    if (it == entries.end()) return false;
    *bytes = it->second.data();
    *size = it->second.size();
    return true;
  }
};

class UsCutinStory final : public TrialCutinStory {
 public:
  int32_t TextLanguage() override { return 2; }
};

class UsPhaseStory final : public TrialPhaseStory {
 public:
  int32_t GetTextLanguage() override { return 2; }
};

std::vector<uint8_t> BuiltDebate(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(DebateBuildFromText(text, &bytes, &error)) << error;
  return bytes;
}

// Five statements of 30, 0, 15, 45 and 7 frames; the first shows effect slot 2.
std::string NonstopText() {
  const float durations[5] = {0.5f, 0.0f, 0.25f, 0.75f, 0.125f};
  std::string text = "kind nonstop\nheader\n  time_limit 90\n";
  for (int32_t i = 0; i < 5; ++i) {
    text += "statement\n  position " + std::to_string(i % 2) + "\n  text_index " + std::to_string(i) +
            "\n  effect_slot " + (i == 0 ? "2" : "-1") + "\n  answer_bullet -1\n  speaker " + std::to_string(i % 2) +
            "\n  duration " + std::to_string(durations[i]) + "\n";
  }
  return text + "cutins\n  names \"t_vekto_cutin_%s\" \"\" \"\" \"\" \"\" \"\"\n";
}

std::string TypeText() {
  std::string text = "kind type\n";
  for (int32_t i = 0; i < 32; ++i)
    text += i == 2 ? "slot\n  names \"t_fx_flame\" \"non\" \"non\"\n" : "slot\n  names \"non\" \"non\" \"non\"\n";
  return text + "table\n";
}

class TrialControllerDataTest : public testing::Test {
 protected:
  void SetUp() override {
    packages.entries["nonstop_01_000.dat"] = BuiltDebate(NonstopText());
    packages.entries["nonstop_type.dat"] = BuiltDebate(TypeText());
    rig.trial.SetDebatePackages(packages);
    rig.trial.SetPhaseStory(story);
    rig.trial.SetFlash(flash);
    rig.trial.SetCutinStory(cutin_story);
  }
  int32_t Load() {
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t loaded = rig.trial.LoadDebateData(0, 1, 0, 0, 1);
      if (loaded != 0) return loaded;
    }
    return 0;
  }
  TrialDataFakePackages packages;
  DebateRig rig;
  UsPhaseStory story;
  UsCutinStory cutin_story;
  RecordingFlashSlots flash;
};

TEST_F(TrialControllerDataTest, TheLoadedFilesFillTheAreaSlotsAndCutins) {
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(rig.trial.mode, 0);
  const TrialDebateArea& area = rig.trial.NonstopArea();
  EXPECT_EQ(area.count, 5);
  EXPECT_EQ(area.speakers, 1) << "1 + the last statement's position byte";
  EXPECT_EQ(area.statements[2].duration, 15.0f) << "seconds read as frames";
  EXPECT_EQ(area.time_limit, 90 * 60);
  EXPECT_EQ(rig.trial.GetEffectSlots().Get(2).state, TrialEffectSlots::kLoad);
  EXPECT_STREQ(rig.trial.GetEffectSlots().Get(2).names[0], "t_fx_flame");
  EXPECT_EQ(rig.trial.GetEffectSlots().Get(3).state, TrialEffectSlots::kFree) << "no statement names it";

  rig.trial.cutin_kind = 0;
  rig.trial.SetCutinCommand(0, 0);
  EXPECT_TRUE(flash.HasCall("Load flash/event/t_vekto_cutin_US.ktc 6 -1"));
  rig.trial.SetCutinCommand(0, 1);
  EXPECT_EQ(flash.LastCall("GotoLabelName "), "0 fl_in_lang 1") << "the cut-in comes in in the language's look";
}

TEST_F(TrialControllerDataTest, AMissingEntryFailsTheLoad) {
  packages.entries.erase("nonstop_type.dat");
  EXPECT_EQ(Load(), TrialController::kDebateLoadFailed);
}

TEST_F(TrialControllerDataTest, TheNonstopPlayerWalksTheStatementsAgainstItsTimer) {
  ASSERT_EQ(Load(), 1);
  TrialDebateArea& area = rig.trial.NonstopArea();
  area.ResetStatements();
  // Frame by frame: statement 0 for 30 frames, then 1 (no duration) and 2 in one frame, ...
  struct Step {
    int32_t frames, cursor;
  };
  const Step steps[] = {{1, 0}, {29, 0}, {1, 2}, {15, 3}, {45, 4}, {6, 5}, {5, 5}};
  for (const Step& s : steps) {
    for (int32_t i = 0; i < s.frames && area.cursor < area.count; ++i) {
      do {
        rig.trial.StepNonstopStatement();
      } while (area.timer <= 0.0f && area.cursor < area.count);
    }
    EXPECT_EQ(area.cursor, s.cursor) << "after " << s.frames;
  }
  EXPECT_EQ(rig.runner.presented, (std::vector<int32_t>{0, 1, 2, 3, 4})) << "the list stops at its end";
  EXPECT_EQ(rig.trial.GetCurrentEffectSlot(), -1);
}

TEST(TrialCutinNameTest, ACutinNameIsOneStringFormat) {
  struct Case {
    const char* format;
    const char* out;  // null: refused
  };
  const Case cases[] = {{"t_vekto_%s", "t_vekto_US"},
                        {"%s_cut", "US_cut"},
                        {"t_plain", nullptr},
                        {"t_%s_%s", nullptr},
                        {"t_%n", nullptr},
                        {"t_%d", nullptr},
                        {"t_%s%", nullptr}};
  for (const Case& c : cases) {
    char out[64] = {};
    EXPECT_EQ(TrialController::FormatCutinName(c.format, "US", out, sizeof out), c.out != nullptr) << c.format;
    if (c.out != nullptr) {
      EXPECT_STREQ(out, c.out);
    }
  }
}

TEST(TrialCutinNameTest, AVariantOutsideZeroToFiveChangesNothing) {
  TrialController trial;
  RecordingFlashSlots flash;
  trial.SetFlash(flash);
  trial.SetCutinCommand(6, 0);
  trial.SetCutinCommand(-1, 0);
  EXPECT_EQ(flash.CountCalls("Load"), 0);
  trial.StartCutinCommand(-3);
  EXPECT_EQ(flash.CountCalls("Load"), 0) << "nor does a negative start type";
}

}  // namespace
