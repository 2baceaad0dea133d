// The argument battle's tables, their holder and the entry, on the sample
// game's parameter package (its tables read from the source tree, built in
// memory) with cases changed cell by cell: the base row by difficulty, the
// chart and voice picks, text scales by language, NaN move steps, the result,
// and the data a battle cannot run on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "support/log_capture.h"
#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_game.h"
#include "trial_minigames/theory_arming_param.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace theory_arming_param_test {

namespace {

std::vector<uint8_t> BuildParams(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

// The package as texts by file (without ".dat"), built when the battle asks.
class TheoryPackageHost final : public TheoryArmingHost {
 public:
  TheoryPackageHost() {
    for (const char* file : q7test::kTheoryFiles) texts[file] = q7test::ReadTheorySample(file);
  }
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string& text = texts[file];
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
  }
  void RequestPackage(const char* path) override { requested = path; }
  bool IsPackageLoaded(const char*) override { return !requested.empty() && !fails; }
  bool IsPackageFailed(const char*) override { return fails; }
  void ReleasePackage(const char*) override { ++releases; }
  const void* GetPackageFile(const char*, const char* name, size_t* size) override {
    *size = 0;
    std::string key = name;
    if (key.size() > 4) key.resize(key.size() - 4);
    auto it = texts.find(key);
    if (it == texts.end()) return nullptr;
    // Built once: the texts are changed only before the first load.
    if (images.count(key) == 0) images[key] = BuildParams(it->second);
    *size = images[key].size();
    return images[key].data();
  }
  int32_t GetSecondDifficulty() override { return difficulty; }
  void WaitNextFrame() override { results.push_back(GetTheoryArmingResult()); }

  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<uint8_t>> images;
  std::string requested;
  bool fails = false;
  int32_t difficulty = 0, releases = 0;
  std::vector<int32_t> results;  // the entry's result at each frame wait
};

// Loads the package and the stage's charts; the holder's error line when it could not.
std::string LoadStage(TheoryArmingParam& param, const char* stage = "theory_stage1") {
  param.StartLoad();
  for (int32_t frame = 0; frame < 5 && !param.IsReady() && !param.HasFailed(); ++frame) param.Update();
  if (param.IsReady()) param.LoadStageCharts(stage);
  return param.GetError();
}

TEST(TheoryArmingParam, TheBaseRowFollowsTheSecondDifficulty) {
  struct Case {
    int32_t difficulty;
    int16_t just_frames;  // 9 easy, 7 normal, 5 hard in the sample
  };
  for (const Case& c : {Case{0, 9}, Case{1, 7}, Case{2, 5}, Case{3, 9}, Case{-1, 9}}) {
    TheoryPackageHost host;
    host.difficulty = c.difficulty;
    TheoryArmingParam param(host);
    ASSERT_EQ(LoadStage(param), "") << c.difficulty;
    EXPECT_EQ(param.GetBaseRow().GetS16(TheoryBaseTable::kJustFrames), c.just_frames) << c.difficulty;
  }
}

TEST(TheoryArmingParam, ChartsArePickedEvenlyAmongTheNamesALevelGives) {
  struct Case {
    const char* names;  // level 1's five columns
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"\t\t\t\tchart_level1_b", {"chart_level1_b.dat"}},
      {"chart_level1_a\t\tchart_level1_b\t\tchart_level2",
       {"chart_level1_a.dat", "chart_level1_b.dat", "chart_level2.dat"}},
  };
  for (const Case& c : cases) {
    TheoryPackageHost host;
    host.Replace("theory_stage", "chart_level1_a\tchart_level1_b\t\t\t", c.names);
    SeedRandomState(&host.GetRandom(), 7);
    std::map<std::string, int32_t> picks;
    constexpr int32_t kRuns = 300;
    for (int32_t run = 0; run < kRuns; ++run) {
      TheoryArmingParam param(host);
      ASSERT_EQ(LoadStage(param), "") << c.names;
      ++picks[param.GetChartName(0)];
      // Level 2's only chart stands in its fifth column; levels 3 and 4 are not in the stage.
      EXPECT_STREQ(param.GetChartName(1), "chart_level2.dat");
      EXPECT_STREQ(param.GetChartName(2), "");
      EXPECT_FALSE(param.GetMusicTable(2).IsLoaded());
    }
    ASSERT_EQ(picks.size(), c.expected.size()) << c.names;
    const int32_t even = kRuns / static_cast<int32_t>(c.expected.size());
    for (const std::string& name : c.expected) {
      EXPECT_GT(picks[name], even * 7 / 10) << name;
      EXPECT_LT(picks[name], even * 13 / 10) << name;
    }
  }
}

TEST(TheoryArmingParam, AWordsVoiceIsPickedAmongItsFirstFilledCount) {
  TheoryPackageHost host;
  // Voices in the first and third columns: the pick is between the first two (the second empty).
  host.Replace("theory_word", "word_rope\t1\t\t\t\t", "word_rope\t1\tv_rope\t\tv_rope_3\t");
  TheoryArmingParam param(host);
  ASSERT_EQ(LoadStage(param), "");
  const TheoryWordTable& words = param.GetWordTable();
  struct Case {
    const char* word;
    int32_t count;
    std::vector<std::string> voices;
  };
  const Case cases[] = {
      {"word_harbour", 1, {"v_harbour"}},
      {"word_rope", 2, {"", "v_rope"}},
      {"word_tide", 2, {"v_tide_a", "v_tide_b"}},
  };
  KtRandom random;
  SeedRandomState(&random, 3);
  for (const Case& c : cases) {
    const DataTableRow row = words.FindRow(c.word);
    EXPECT_EQ(TheoryWordTable::CountVoices(row), c.count) << c.word;
    std::map<std::string, int32_t> picks;
    for (int32_t i = 0; i < 100; ++i) {
      const char* voice = TheoryWordTable::PickVoice(row, random);
      ++picks[voice != nullptr ? voice : "(null)"];
    }
    std::vector<std::string> seen;
    for (const auto& [voice, n] : picks) seen.push_back(voice);
    EXPECT_EQ(seen, c.voices) << c.word;
  }
  EXPECT_EQ(TheoryWordTable::PickVoice(words.FindRow("no_such_word"), random), nullptr);
}

TEST(TheoryArmingParam, TextScalesFollowTheTextLanguage) {
  TheoryPackageHost host;
  // Beat 0's six pairs made apart: the pair of column group k is (k + 0.1, k + 0.2).
  host.Replace("chart_level2", "0.8\t1.0\t0.8\t1.0\t0.8\t1.0\t0.8\t1.0\t0.8\t1.0\t0.8\t1.0",
               "0.1\t0.2\t1.1\t1.2\t2.1\t2.2\t3.1\t3.2\t4.1\t4.2\t5.1\t5.2");
  TheoryArmingParam param(host);
  ASSERT_EQ(LoadStage(param), "");
  const DataTableRow beat = param.GetMusicTable(1).FindRow("BPM000");
  ASSERT_TRUE(beat.IsValid());
  struct Case {
    int32_t language;
    float start, end;
  };
  for (const Case& c : {Case{1, 0.1f, 0.2f}, Case{0, 0.1f, 0.2f}, Case{7, 0.1f, 0.2f}, Case{2, 1.1f, 1.2f},
                        Case{3, 2.1f, 2.2f}, Case{4, 3.1f, 3.2f}, Case{5, 4.1f, 4.2f}, Case{6, 5.1f, 5.2f}}) {
    EXPECT_FLOAT_EQ(TheoryMusicTable::GetTextScaleStart(beat, c.language), c.start) << c.language;
    EXPECT_FLOAT_EQ(TheoryMusicTable::GetTextScaleEnd(beat, c.language), c.end) << c.language;
  }
  EXPECT_STREQ(TheoryMusicTable::GetWordLabel(beat, 0), "word_tide");
  EXPECT_EQ(TheoryMusicTable::GetWordLabel(beat, 6), nullptr);
  EXPECT_EQ(TheoryMusicTable::GetSightType(param.GetMusicTable(1).FindRow("BPM001")), -1);
}

TEST(TheoryArmingParam, MoveStepsWithANaNAreSkippedAndIndexesAreChecked) {
  TheoryPackageHost host;
  TheoryArmingParam param(host);
  ASSERT_EQ(LoadStage(param), "");
  const TheoryMovePatternTable& moves = param.GetMovePatternTable();
  const DataTableRow shift = moves.FindRow("MOVE000");
  const DataTableRow grow = moves.FindRow("MOVE001");
  EXPECT_EQ(TheoryMovePatternTable::GetKind(shift), 1);
  EXPECT_FLOAT_EQ(TheoryMovePatternTable::GetStepX(shift, 0) - 448.0f, 0.0f);  // kind 1 moves to (X - 448, Y - 32)
  struct Case {
    const DataTableRow* row;
    int32_t step;
    bool used;
  };
  const Case cases[] = {{&shift, 0, true}, {&shift, 1, true}, {&shift, 2, false}, {&shift, 4, false},
                        {&grow, 0, true},  {&grow, 1, false}, {&grow, -1, false}, {&grow, 5, false}};
  for (const Case& c : cases) EXPECT_EQ(TheoryMovePatternTable::IsStepUsed(*c.row, c.step), c.used) << c.step;
  EXPECT_TRUE(std::isnan(TheoryMovePatternTable::GetStepTime(grow, 9)));

  const DataTableRow stage = param.GetStageRow();
  EXPECT_EQ(TheoryStageTable::GetLevelCount(stage), 2);
  EXPECT_EQ(TheoryStageTable::GetLevelHp(stage, 7), TheoryStageTable::GetLevelHp(stage, 0));
  EXPECT_EQ(TheoryStageTable::GetChartName(stage, 4, 0), nullptr);
  EXPECT_EQ(TheoryStageTable::GetChartName(stage, 0, 5), nullptr);
  EXPECT_EQ(TheoryStageTable::GetAnswerId(stage, 9), TheoryStageTable::GetAnswerId(stage, 3));
  EXPECT_EQ(TheoryStageTable::GetNthQuestionId(stage, 3), 0);
  EXPECT_EQ(&param.GetMusicTable(9), &param.GetMusicTable(0));
  EXPECT_EQ(&param.GetChainAnimationEp6Table(-2), &param.GetChainAnimationEp6Table(0));
}

TEST(TheoryArmingParam, DataABattleCannotRunOnNamesWhatIsWrong) {
  struct Case {
    const char* file;
    std::string from, to;
    int32_t difficulty;
    const char* stage;
    const char* error;
  };
  const Case cases[] = {
      {"", "", "", 0, "theory_stage1", "could not be loaded"},
      {"theory_base", "HIT(D):s16", "HIT_D:s16", 0, "theory_stage1", "lacks the column \"HIT(D)\""},
      {"theory_base", "theory_base_hard", "theory_base_tough", 2, "theory_stage1", "no row \"theory_base_hard\""},
      {"", "", "", 0, "theory_stage9", "no stage \"theory_stage9\""},
      {"theory_stage", "\t\t\t\tchart_level2", "\t\t\t\t", 0, "theory_stage1", "names no chart"},
      {"theory_chain_anm_break_ep6", "\n2\t0", "\n1\t0", 0, "theory_stage1", "theory_chain_anm_break_ep6.dat\" has no row"},
      {"chart_level2", "", "", 0, "theory_stage1", "no \"chart_level2.dat\""},
  };
  for (const Case& c : cases) {
    TheoryPackageHost host;
    host.difficulty = c.difficulty;
    if (c.file[0] != '\0' && c.from.empty()) host.texts.erase(c.file);
    if (c.file[0] != '\0' && !c.from.empty()) host.Replace(c.file, c.from, c.to);
    host.fails = c.file[0] == '\0' && std::strcmp(c.stage, "theory_stage1") == 0;
    TheoryArmingParam param(host);
    std::string error;
    q7test::CaptureLog(KtLogLevel::kError, [&] { error = LoadStage(param, c.stage); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(TheoryArmingEntry, TheResultIsZeroBeforeAnyRunMinusOneWhileItRunsThenTheOutcome) {
  EXPECT_EQ(GetTheoryArmingResult(), 0);
  TheoryPackageHost host;
  SetTheoryArmingStage("theory_stage1");
  q7test::CaptureLog(KtLogLevel::kError, [&] { RunTheoryArming(host); });
  ASSERT_GE(host.results.size(), 4u);
  EXPECT_EQ(host.results.front(), -1) << "while it runs";
  EXPECT_EQ(host.results.back(), 1) << "its closing frames";
  // The base host's save has no gauges: a concentration maximum of 0 gives a
  // fever of 0 frames, which the set-up refuses (lost, with its line).
  EXPECT_EQ(GetTheoryArmingResult(), 1);
  EXPECT_NE(std::string(GetTheoryArmingError()).find("a fever of 0 frames"), std::string::npos);
  EXPECT_GE(host.releases, 1);
  // Data it cannot run on: lost, with the line the story ends on.
  SetTheoryArmingStage("theory_stage9");
  q7test::CaptureLog(KtLogLevel::kError, [&] { RunTheoryArming(host); });
  EXPECT_EQ(GetTheoryArmingResult(), 1);
  EXPECT_NE(std::string(GetTheoryArmingError()).find("theory_stage9"), std::string::npos);
}

}  // namespace

}  // namespace theory_arming_param_test
