// Chapter 6's argument battle played whole over the test host, the way the
// trial drives it (load, model slot, intro camera, play): a player who hits
// every note answers three interim questions and the final one and wins; a
// wrong interim answer costs voice, gives the opponent its recovery and
// replays the section; an idle player loses on the voice or the clock (the
// clock's end is a loss, never a third result); the question's end waits
// for the voices, but not for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_chain_game.h"

namespace {

using q7test::PerfectPress;
using q7test::TheoryBattleHost;
using q7test::TheoryRecordingLqView;
using q7test::TheoryRecordingNotes;
using q7test::TheoryRecordingScreen;

// The courtroom: stage objects, the resident package, the fade and the voice as lines.
class RecordingCourt : public TheoryArmingCourt {
 public:
  void SetStageObjectShown(int32_t object, bool shown) override {
    lines.push_back("object " + std::to_string(object) + (shown ? " shown" : " hidden"));
  }
  void PlayStageObject(int32_t object) override { lines.push_back("object " + std::to_string(object) + " played"); }
  void RequestModeResident(int32_t mode) override { lines.push_back("resident " + std::to_string(mode)); }
  void FadeOutBlack() override { lines.push_back("fade out"); }
  bool IsVoicePlaying() override { return voice_forever; }
  bool voice_forever = false;
  std::vector<std::string> lines;
};

// Appends the row "theory_stage6" (ID 5) in place of the sample's: four
// sections of 240 each, a chart on each, and the three interim questions with
// their own text ids.
void AddStage6(TheoryBattleHost& host, int32_t play_seconds) {
  std::string& text = host.texts["theory_stage"];
  std::istringstream in(text);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  std::vector<std::string> cells;
  std::stringstream split(row);
  for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
  while (cells.size() < 63) cells.push_back("");
  cells[0] = "theory_stage6";
  cells[1] = "5";
  cells[2] = std::to_string(play_seconds);
  for (int i = 3; i <= 6; ++i) cells[i] = "240";
  const char* charts[4] = {"chart_level1_a", "chart_level2", "chart_level1_b", "chart_level2"};
  for (int level = 0; level < 4; ++level) {
    for (int v = 0; v < 5; ++v) cells[17 + 5 * level + v] = v == 0 ? charts[level] : "";
  }
  for (int q = 0; q < 3; ++q) {
    cells[45 + 6 * q] = std::to_string(10 + q);
    cells[46 + 6 * q] = "vic_question_" + std::to_string(q);
    for (int k = 0; k < 4; ++k) cells[47 + 6 * q + k] = std::to_string(20 + 4 * q + k);
  }
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i != 0 ? "\t" : "") + cells[i];
  // The sample's own row of the stage gives way to this one.
  const size_t own = text.find("\ntheory_stage6\t");
  if (own != std::string::npos) {
    const size_t end = text.find('\n', own + 1);
    text.erase(own + 1, end == std::string::npos ? std::string::npos : end - own);
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += line + "\n";
}

struct ChainBattle {
  explicit ChainBattle(int32_t play_seconds = 600)
      : game((AddStage6(host, play_seconds), host), screen, notes, question, chains, court) {}
  ~ChainBattle() { game.Destroy(); }

  // As the trial does: load, the intro, then the play until it ends.
  int32_t Run(int32_t frames = 30000) {
    game.StartLoad();
    game.SetModelSlot(3);
    for (int32_t i = 0; i < 4000 && !game.IsLoaded(); ++i) {
      host.WaitNextFrame();
      game.UpdateLoad();
    }
    EXPECT_TRUE(game.IsLoaded());
    game.StartIntroCamera(350);
    for (int32_t i = 0; i < 5; ++i) game.UpdateOpponent();
    game.StartPlay();
    int32_t step = TheoryArmingChainGame::kRunning;
    for (int32_t i = 0; i < frames && step == TheoryArmingChainGame::kRunning; ++i) {
      host.WaitNextFrame();
      step = game.Step();
      EXPECT_TRUE(step >= 0 && step <= 2) << step;
      if (game.IsInputActive()) ++input_frames;
    }
    return step;
  }
  // Every note at its impact; questions answered from `answers` in turn
  // (right: the fragments in their order; wrong: reversed).
  void PlayPerfectly() {
    host.pad = [this](int32_t frame) {
      const TheoryArmingLq& lq = game.GetQuestion();
      if (game.GetSectionState() == 8) {
        TheoryArmingPad pad;
        if (game.GetQuestionState() != 5 || lq.GetState() != TheoryArmingLq::kAnswering || (frame & 1) != 0) {
          return pad;
        }
        const int32_t picks = lq.GetPicks();
        if (picks == 0 && !answering) {
          answering = true;
          right = asked < answers.size() ? answers[asked] : true;
          ++asked;
        }
        if (picks == 3) answering = false;
        pad.pressed = 1u << lq.GetButton(right ? picks : TheoryArmingLq::kAnswers - 1 - picks);
        return pad;
      }
      return PerfectPress(game.GetMusic());
    };
  }
  int32_t Count(const std::vector<std::string>& lines, const std::string& line) const {
    return static_cast<int32_t>(std::count(lines.begin(), lines.end(), line));
  }

  TheoryBattleHost host;
  TheoryRecordingScreen screen;
  TheoryRecordingNotes notes;
  TheoryRecordingLqView question;
  TheoryArmingChainView chains;
  RecordingCourt court;
  std::vector<bool> answers;
  size_t asked = 0;
  bool answering = false, right = true;
  int32_t input_frames = 0;
  TheoryArmingChainGame game;
};

TEST(TheoryArmingChainGame, APerfectPlayerBreaksEverySectionAndWins) {
  ChainBattle b;
  b.PlayPerfectly();
  ASSERT_EQ(b.Run(), TheoryArmingChainGame::kWon) << b.game.GetError();
  EXPECT_EQ(b.asked, 4u) << "three interim questions and the final one";
  // Each section with its music and its chain sound; the answer voices of the interim questions.
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 4);
  for (const char* line : {"se Q7_SE_552", "se Q7_SE_551_2", "se Q7_SE_551_3", "se Q7_SE_551_4",
                           "voice vic_Dorva_99_104", "voice vic_Dorva_99_105", "voice vic_Dorva_99_106",
                           "se Q7_SE_555", "se Q7_SE_376"}) {
    EXPECT_EQ(b.host.Count(line), 1) << line;
  }
  EXPECT_EQ(b.host.Count("se Q7_SE_554"), 3) << "the panels break at each interim question";
  // The final question alone has the finishing cut-in; the win ends with the break cut-in, no fade.
  EXPECT_EQ(b.Count(b.screen.lines, "cutin 0"), 1);
  EXPECT_EQ(b.Count(b.screen.lines, "cutin 1"), 1);
  EXPECT_EQ(b.Count(b.screen.lines, "cutin 2"), 1);
  EXPECT_EQ(b.Count(b.screen.lines, "cutin 4"), 0);
  EXPECT_EQ(b.Count(b.court.lines, "fade out"), 0);
  // The stage objects: all hidden at the start, then one per section in turn.
  const std::vector<std::string> objects = {"object 18 hidden", "object 18 hidden", "object 20 hidden",
                                            "object 22 hidden", "object 18 shown",  "object 18 played"};
  ASSERT_GE(b.court.lines.size(), objects.size());
  EXPECT_TRUE(std::equal(objects.begin(), objects.end(), b.court.lines.begin()));
  EXPECT_EQ(b.Count(b.court.lines, "object 20 shown"), 1);
  EXPECT_EQ(b.Count(b.court.lines, "object 22 shown"), 1);
  EXPECT_EQ(b.Count(b.court.lines, "resident 5"), 1);
  EXPECT_EQ(b.Count(b.court.lines, "resident 2"), 1);
  // The chain of section 1 broke after the second question and stays so.
  EXPECT_GE(b.game.GetChains().GetChain(0).state, TheoryArmingChain::kLoaded);
  ASSERT_EQ(b.host.records.size(), 1u);
  ASSERT_EQ(b.host.voice_written.size(), 1u);
  EXPECT_EQ(b.host.voice_written[0], 10000);
  EXPECT_GT(b.input_frames, 0);
  EXPECT_FALSE(b.game.IsInputActive());
}

TEST(TheoryArmingChainGame, AWrongInterimAnswerCostsVoiceAndReplaysTheSection) {
  ChainBattle b;
  b.PlayPerfectly();
  b.answers = {false, true, true, true, true};
  ASSERT_EQ(b.Run(), TheoryArmingChainGame::kWon) << b.game.GetError();
  EXPECT_EQ(b.asked, 5u) << "the first question asked twice";
  // Section 0's music twice; the wrong answer's damage (2000) shown once, no answer voice for it.
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 5);
  EXPECT_EQ(b.host.Count("se Q7_SE_552"), 2);
  EXPECT_EQ(b.Count(b.screen.lines, "damage 10000 8000"), 1);
  EXPECT_EQ(b.host.Count("voice vic_Dorva_99_104"), 1);
  ASSERT_EQ(b.host.voice_written.size(), 1u);
  EXPECT_EQ(b.host.voice_written[0], 8000);
}

TEST(TheoryArmingChainGame, AnIdlePlayerLosesAndTimeOverIsALoss) {
  struct Case {
    int32_t voice, seconds;
    bool time_over;
    std::vector<std::string> cutins;
  };
  const Case cases[] = {
      {3000, 600, false, {"cutin 4"}},
      {10000, 2, true, {"cutin 3", "cutin 4"}},
  };
  for (const Case& c : cases) {
    ChainBattle b(c.seconds);
    b.host.voice = c.voice;
    ASSERT_EQ(b.Run(), TheoryArmingChainGame::kLost) << c.seconds;
    EXPECT_EQ(b.game.IsTimeOver(), c.time_over);
    std::vector<std::string> cutins;
    for (const std::string& l : b.screen.lines) {
      if (l.rfind("cutin", 0) == 0) cutins.push_back(l);
    }
    EXPECT_EQ(cutins, c.cutins) << c.seconds;
    EXPECT_EQ(b.Count(b.court.lines, "fade out"), 1);
    EXPECT_GE(b.host.Count("stop bgm 0"), 1);
    EXPECT_TRUE(b.host.records.empty()) << "no phase record for a loss";
    EXPECT_EQ(b.host.voice_written.size(), 1u);
  }
}

TEST(TheoryArmingChainGame, TimeOverDuringAnInterimQuestionEndsTheBattle) {
  // A first run finds how much of the clock section 0 takes; the second
  // gives the battle 5 s more than that, so the clock ends while the
  // question (10 s to answer) waits for picks.
  int32_t used = 0;
  {
    ChainBattle probe;
    probe.host.pad = [&probe, &used](int32_t) {
      if (probe.game.GetSectionState() == 8 && used == 0) used = 36000 - TheoryArmingStatus::Get()->time_left;
      return PerfectPress(probe.game.GetMusic());
    };
    probe.Run();
    ASSERT_GT(used, 0);
  }
  ChainBattle b(used / 60 + 5);
  b.host.pad = [&b](int32_t) {
    return b.game.GetSectionState() == 8 ? TheoryArmingPad{} : PerfectPress(b.game.GetMusic());
  };
  ASSERT_EQ(b.Run(), TheoryArmingChainGame::kLost);
  EXPECT_TRUE(b.game.IsTimeOver());
  EXPECT_EQ(b.Count(b.screen.lines, "cutin 3"), 1);
  EXPECT_EQ(b.Count(b.screen.lines, "cutin 4"), 1);
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 1) << "no section's music starts after the question";
  EXPECT_EQ(b.Count(b.court.lines, "fade out"), 1);
}

TEST(TheoryArmingChainGame, AVoiceThatNeverEndsHoldsTheQuestionTenSecondsAtMost) {
  ChainBattle b;
  b.PlayPerfectly();
  b.court.voice_forever = true;
  int32_t step = -1;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { step = b.Run(); });
  ASSERT_EQ(step, TheoryArmingChainGame::kWon) << b.game.GetError();
  EXPECT_NE(log.find("a voice still plays after 10 s"), std::string::npos) << log;
}

TEST(TheoryArmingChainGame, DataItCannotRunOnEndsItLost) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* error;
  };
  const Case cases[] = {
      {"theory_stage", "theory_stage6\t5", "theory_stage6\t9", "theory_stage10"},
      {"theory_stage", "theory_stage6", "theory_stage7", "theory_stage6"},
  };
  for (const Case& c : cases) {
    ChainBattle b;
    b.host.Replace(c.file, c.from, c.to);
    int32_t step = -1;
    q7test::CaptureLog(KtLogLevel::kError, [&] { step = b.Run(100); });
    EXPECT_EQ(step, TheoryArmingChainGame::kLost) << c.to;
    EXPECT_TRUE(b.game.HasFailed());
    EXPECT_NE(std::string(b.game.GetError()).find(c.error), std::string::npos) << b.game.GetError();
  }
  // A package that never loads ends the load after 30 s.
  ChainBattle b;
  b.host.failing = TheoryArmingChain::kPackage;
  b.game.StartLoad();
  int32_t frames = 0;
  q7test::CaptureLog(KtLogLevel::kError, [&] {
    while (!b.game.IsLoaded() && frames < 4000) {
      b.game.UpdateLoad();
      ++frames;
    }
  });
  EXPECT_TRUE(b.game.IsLoaded());
  EXPECT_NEAR(frames, TheoryArmingChainGame::kLoadLimitFrames, 10);
  EXPECT_EQ(b.game.Step(), TheoryArmingChainGame::kLost);
}

}  // namespace

namespace {

// Loads the battle until it is loaded or `limit` frames have passed; the frames taken.
int32_t LoadFor(ChainBattle& b, int32_t limit) {
  b.game.StartLoad();
  int32_t frames = 0;
  q7test::CaptureLog(KtLogLevel::kError, [&] {
    while (!b.game.IsLoaded() && frames < limit) {
      b.game.UpdateLoad();
      ++frames;
    }
  });
  return frames;
}

// The load limit counts only frames in which the loads could move on, from
// the last part of the battle that became ready: a slow machine (the window
// thread finishing one frame in four) or parts that arrive far apart are not
// a package that never loads; one that never loads still ends the load.
TEST(TheoryArmingChainGame, TheLoadLimitCountsOnlyFramesInWhichTheLoadsMoveOn) {
  {
    ChainBattle b;
    b.host.failing = TheoryArmingChain::kPackage;
    b.host.loads_run_every = 4;
    const int32_t frames = LoadFor(b, 20000);
    EXPECT_TRUE(b.game.HasFailed());
    EXPECT_NEAR(frames, 4 * TheoryArmingChainGame::kLoadLimitFrames, 40);
    EXPECT_NE(std::string(b.game.GetError()).find("not ready in 30 s (chains)"), std::string::npos)
        << b.game.GetError();
  }
  {
    // The chains arrive after 1,500 frames of loading, font 29 1,500 later:
    // 3,000 frames in all, never 1,800 without a part becoming ready.
    ChainBattle b;
    b.host.held[TheoryArmingChain::kPackage] = 1500;
    b.host.held["trial_font/game_font29_JP.ktc"] = 3000;
    const int32_t frames = LoadFor(b, 20000);
    EXPECT_FALSE(b.game.HasFailed()) << b.game.GetError();
    EXPECT_TRUE(b.game.IsLoaded());
    EXPECT_GE(frames, 3000);
  }
}

}  // namespace
